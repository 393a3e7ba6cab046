# Packages of what install.cmake installs, made by CPack (make package): a Debian package
# and a .tar.gz on Linux, a .zip on Windows. The programs in them are stripped.
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "the mqo2srf authors")
set(CPACK_PACKAGE_CONTACT "the mqo2srf authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION "mqo2srf converts MQO model documents into SURF files. Started
without arguments, it asks in a console dialogue for the model and the SURF file's name;
started with models, it converts each into the SURF file beside it and asks nothing, for
scripts and batches, with options that convert mirrored objects whole and leave hidden ones
out. srfview draws a SURF file as a PNG picture of four views.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_VERBATIM_VARIABLES TRUE)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows-x86_64)
else()
  set(CPACK_GENERATOR DEB TGZ)
  set(CPACK_SYSTEM_NAME linux-${CMAKE_SYSTEM_PROCESSOR})
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  # The Depends line comes from the libraries the programs link (dpkg-shlibdeps).
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS TRUE)
endif()
include(CPack)
