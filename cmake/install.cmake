# Installation, which the packages are made from: the programs, their manual pages, the
# README with its pictures and the LICENSE in the GNUInstallDirs places; on Windows the
# programs, README.txt, LICENSE.txt and the command file mqo2srf-whole.cmd side by side in one
# folder, as a zip user expects them.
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
  # configure_file's NEWLINE_STYLE leaves the line ends inside a substituted paragraph as
  # they were, so every line end is made CR LF here, after the substitution.
  foreach(pair "doc/README-windows.txt;README.txt" "LICENSE;LICENSE.txt")
    list(GET pair 0 source)
    list(GET pair 1 target)
    configure_file(${source} ${MQO2SRF_WINDOWS_DOCS}/lf/${target} @ONLY)
    file(READ ${MQO2SRF_WINDOWS_DOCS}/lf/${target} text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${MQO2SRF_WINDOWS_DOCS}/${target} "${text}")
  endforeach()
  install(FILES ${MQO2SRF_WINDOWS_DOCS}/README.txt ${MQO2SRF_WINDOWS_DOCS}/LICENSE.txt
    DESTINATION .)
  # The command file that converts the models dropped on it with the options that make a
  # model whole, beside the program it starts (in the build too, for the tests), with the
  # CR LF line ends that Command Prompt reads a batch file by.
  file(READ doc/mqo2srf-whole.cmd text)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS doc/mqo2srf-whole.cmd)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${PROJECT_BINARY_DIR}/mqo2srf-whole.cmd "${text}")
  install(FILES ${PROJECT_BINARY_DIR}/mqo2srf-whole.cmd DESTINATION .)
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
  # The pictures the README shows, where its links find them.
  install(FILES doc/box.png doc/plane-stored.png doc/plane-whole.png
    DESTINATION ${CMAKE_INSTALL_DOCDIR}/doc)
endif()
