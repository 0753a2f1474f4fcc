# The manual page, the bash completion, and the Debian package that
# `cpack -G DEB` builds from the install rules (korvide_<version>-1_<arch>.deb).
#
# `cmake --install` installs the program, the manual page as it is and the
# completion. The package holds the same files, except that its manual page is
# gzipped, plus what Debian asks of a package: the copyright file, the
# changelog and the lintian overrides (component `debian`, which a plain
# install leaves out).
set(KORVIDE_MAINTAINER "The KORVIDE authors <maintainers@users.noreply.c-seed-ad893404.example>"
  CACHE STRING "Maintainer of the Debian package, with an e-mail address")
set(KORVIDE_DEB_RELEASE 1)

install(FILES ${PROJECT_SOURCE_DIR}/docs/korvide.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT manual)
install(FILES ${PROJECT_SOURCE_DIR}/completion/korvide
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

find_program(KORVIDE_GZIP gzip REQUIRED)
set(korvide_deb_dir ${PROJECT_BINARY_DIR}/debian)
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${korvide_deb_dir}/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.Debian.in
  ${korvide_deb_dir}/changelog.Debian @ONLY)
# gzip -n leaves out the name and time, so that the same sources give the same package.
add_custom_command(
  OUTPUT ${korvide_deb_dir}/korvide.1.gz ${korvide_deb_dir}/changelog.Debian.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/docs/korvide.1 korvide.1
  COMMAND ${KORVIDE_GZIP} -9nf korvide.1
  COMMAND ${KORVIDE_GZIP} -9nkf changelog.Debian
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/korvide.1 ${korvide_deb_dir}/changelog.Debian
  WORKING_DIRECTORY ${korvide_deb_dir}
  VERBATIM)
add_custom_target(korvide_debian_files ALL
  DEPENDS ${korvide_deb_dir}/korvide.1.gz ${korvide_deb_dir}/changelog.Debian.gz)

install(FILES ${korvide_deb_dir}/korvide.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${korvide_deb_dir}/copyright ${korvide_deb_dir}/changelog.Debian.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/korvide COMPONENT debian EXCLUDE_FROM_ALL)
# The overrides, each with its reason; the static program's only when it is static.
set(korvide_overrides ${korvide_deb_dir}/lintian-overrides)
file(READ ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides korvide_text)
if(KORVIDE_STATIC)
  file(READ ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides-static korvide_static_text)
  string(APPEND korvide_text "${korvide_static_text}")
endif()
file(CONFIGURE OUTPUT ${korvide_overrides} CONTENT "${korvide_text}" @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
  ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides-static)
install(FILES ${korvide_overrides}
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME korvide
  COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvide)
set(CPACK_PACKAGE_VENDOR "The KORVIDE authors")
set(CPACK_PACKAGE_CONTACT "${KORVIDE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "list the structure of a DBF table")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "korvide writes a framed, paginated, 80-column listing of the structure of\n"
  "a DBF table: its record count, header and record size, every field, and\n"
  "the orders of its CDX, IDX or NTX index files with their key expressions.\n"
  "The listing goes to a file, a printer device or standard output.")
set(CPACK_STRIP_FILES ON)
# One package of the program's files and the Debian ones, without the
# uncompressed manual page.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified debian)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${KORVIDE_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KORVIDE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# A dynamically linked program (a build without KORVIDE_STATIC) needs the
# library versions it was really linked against named; they are read off the
# binary.
find_program(KORVIDE_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(KORVIDE_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
elseif(NOT KORVIDE_STATIC)
  message(WARNING "dpkg-shlibdeps (package dpkg-dev) not found: the Debian "
                  "package will name no library dependencies")
endif()

include(CPack)
