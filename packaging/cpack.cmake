# Read by cpack for each generator. The Debian package installs the
# program's component and the Debian documents (see CMakeLists.txt), not the
# plain ones that `cmake --install` puts beside the program; and its
# changelog must begin with the entry of the version being packaged.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_INSTALL_CMAKE_PROJECTS ${CPACK_MORKATEL_DEB_PROJECTS})
  file(STRINGS "${CPACK_MORKATEL_CHANGELOG}" top LIMIT_COUNT 1)
  string(REPLACE "." "\\." version "${CPACK_PACKAGE_VERSION}")
  if(NOT top MATCHES "^morkatel \\(${version}\\) ")
    message(FATAL_ERROR "${CPACK_MORKATEL_CHANGELOG} begins with '${top}', "
      "not with an entry for version ${CPACK_PACKAGE_VERSION}: add one")
  endif()
endif()
