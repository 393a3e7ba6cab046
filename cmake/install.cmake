# Installation, which the packages are made from: the programs, their manual pages, the
# README and the LICENSE in the GNUInstallDirs places; on Windows the programs, README.txt
# and LICENSE.txt side by side in one folder, as a zip user expects them.
set(MQO2SRF_PROGRAMS mqo2srf)
if(TARGET srfview)
  list(APPEND MQO2SRF_PROGRAMS srfview)
endif()

if(WIN32)
  install(TARGETS ${MQO2SRF_PROGRAMS} RUNTIME DESTINATION .)
  # README.txt and LICENSE.txt with CR LF line ends, for the editors every Windows has, made
  # at configure time from doc/README-windows.txt (with the paragraph on srfview when it is
  # built) and LICENSE.
  set(MQO2SRF_WINDOWS_README_SRFVIEW "")
  if(TARGET srfview)
    file(READ doc/README-windows-srfview.txt MQO2SRF_WINDOWS_README_SRFVIEW)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS doc/README-windows-srfview.txt)
  endif()
  set(MQO2SRF_WINDOWS_DOCS ${PROJECT_BINARY_DIR}/windows)
  configure_file(doc/README-windows.txt ${MQO2SRF_WINDOWS_DOCS}/README.txt @ONLY
    NEWLINE_STYLE CRLF)
  configure_file(LICENSE ${MQO2SRF_WINDOWS_DOCS}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${MQO2SRF_WINDOWS_DOCS}/README.txt ${MQO2SRF_WINDOWS_DOCS}/LICENSE.txt
    DESTINATION .)
else()
  install(TARGETS ${MQO2SRF_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The manual pages carry the version and are installed compressed, as Debian has them.
  foreach(program IN LISTS MQO2SRF_PROGRAMS)
    set(page ${PROJECT_BINARY_DIR}/man/${program}.1)
    configure_file(doc/${program}.1.in ${page} @ONLY)
    file(ARCHIVE_CREATE OUTPUT ${page}.gz PATHS ${page} FORMAT raw COMPRESSION GZip
      COMPRESSION_LEVEL 9 MTIME 0)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()
  install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
