# The manual page, and the Debian package that `cpack -G DEB` builds from the
# install rules (korvide_<version>_<arch>.deb).
install(FILES ${PROJECT_SOURCE_DIR}/docs/korvide.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvide)
set(CPACK_PACKAGE_VENDOR "The KORVIDE authors")
set(CPACK_PACKAGE_CONTACT "The KORVIDE authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "list the structure of a DBF table")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "korvide writes a framed, paginated, 80-column listing of the structure of\n"
  "a DBF table: its record count, header and record size, every field, and\n"
  "the orders of its CDX, IDX or NTX index files with their key expressions.\n"
  "The listing goes to a file, a printer device or standard output.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The KORVIDE authors")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies on the C and C++ runtimes are read off the binary, so the
# package asks for the library versions it was really linked against.
find_program(KORVIDE_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(KORVIDE_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
elseif(NOT KORVIDE_STATIC)
  message(WARNING "dpkg-shlibdeps (package dpkg-dev) not found: the Debian "
                  "package will name no library dependencies")
endif()

include(CPack)
