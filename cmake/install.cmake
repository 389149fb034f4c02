# The suite as a Linux user installs it: every built program, signsim, signctl, the fonts and
# ColorDef.INI in one program folder (lib/signsuite), relative links in bin, desktop entries
# and icons for the programs a user opens, the document types, the manual pages and the
# package documents. Programs that are not part of this build are left out, so the rules
# hold while the suite grows.
#
# The program folder and the build tree keep the programs' own names (the Tools menu and
# stored settings find them there); the links in bin carry the suite's prefix, so that the
# package installs beside others that have a "trans" or a "reelo": signsuite-trans, ...,
# and the launcher also as signsuite. signctl and signsim keep their names.

# Who answers for the package (Maintainer, and the changelog's signature).
set(SIGNSUITE_MAINTAINER "Sign Suite developers <signsuite@example.org>" CACHE STRING
    "Maintainer of the Debian package: name <address>")

# The suite's executables in install order; SIGNSUITE_INSTALLED_PROGRAMS lists those built.
set(SIGNSUITE_PROGRAMS gatex trans mendo framix reelo linex tallo cuedeck pixlet signsim signctl)
set(SIGNSUITE_PROGRAM_DIR lib/signsuite)
# Installing builds nothing: scripts/package and scripts/run build only what they ship.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(_links ${CMAKE_BINARY_DIR}/install-links)
file(MAKE_DIRECTORY ${_links})
set(SIGNSUITE_INSTALLED_PROGRAMS "")
set(_man_pages "")
foreach(_p IN LISTS SIGNSUITE_PROGRAMS)
  if(NOT TARGET ${_p})
    continue()
  endif()
  list(APPEND SIGNSUITE_INSTALLED_PROGRAMS ${_p})
  install(TARGETS ${_p} RUNTIME DESTINATION ${SIGNSUITE_PROGRAM_DIR})
  # bin/<command> -> ../lib/signsuite/<program>: the program folder stays the real one.
  if(_p STREQUAL "signsim" OR _p STREQUAL "signctl")
    set(_commands ${_p})
  elseif(_p STREQUAL "gatex")
    set(_commands signsuite signsuite-gatex)
  else()
    set(_commands signsuite-${_p})
  endif()
  foreach(_c IN LISTS _commands)
    file(CREATE_LINK ../${SIGNSUITE_PROGRAM_DIR}/${_p} ${_links}/${_c} SYMBOLIC)
    install(FILES ${_links}/${_c} DESTINATION bin)
  endforeach()
  list(GET _commands 0 _page)
  list(APPEND _man_pages ${_page})
  set(_entry ${CMAKE_SOURCE_DIR}/desktop/applications/signsuite-${_p}.desktop)
  if(EXISTS ${_entry})
    install(FILES ${_entry} DESTINATION share/applications)
    install(FILES ${CMAKE_SOURCE_DIR}/desktop/icons/signsuite-${_p}.svg
            DESTINATION share/icons/hicolor/scalable/apps)
  endif()
endforeach()

file(GLOB _fonts ${CMAKE_SOURCE_DIR}/fonts/*.PTN ${CMAKE_SOURCE_DIR}/fonts/*.FNT)
install(FILES ${_fonts} DESTINATION ${SIGNSUITE_PROGRAM_DIR})
if(TARGET pixlet)
  install(FILES ${CMAKE_BINARY_DIR}/bin/ColorDef.INI DESTINATION ${SIGNSUITE_PROGRAM_DIR}
          OPTIONAL)
endif()

install(FILES ${CMAKE_SOURCE_DIR}/desktop/mime/signsuite.xml DESTINATION share/mime/packages)
file(GLOB _type_icons ${CMAKE_SOURCE_DIR}/desktop/icons/application-x-signsuite-*.svg)
install(FILES ${_type_icons} DESTINATION share/icons/hicolor/scalable/mimetypes)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/cmake/debian/copyright
        DESTINATION share/doc/signsuite)
file(GLOB _font_licenses ${CMAKE_SOURCE_DIR}/fonts/licenses/*)
install(FILES ${_font_licenses} DESTINATION share/doc/signsuite/fonts)

# Manual pages (desktop/man, checked against each program's --help by a test) and the
# changelog, compressed as Debian keeps them. "gzip -n" leaves out names and times, so the
# same sources give the same package.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(_gz_dir ${CMAKE_BINARY_DIR}/install-gz)
set(_gz_jobs "")
foreach(_page IN LISTS _man_pages)
  list(APPEND _gz_jobs ${CMAKE_SOURCE_DIR}/desktop/man/${_page}.1 man1/${_page}.1.gz)
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/cmake/debian/changelog.in ${_gz_dir}/changelog @ONLY)
list(APPEND _gz_jobs ${_gz_dir}/changelog doc/changelog.gz)
install(CODE "
  set(_jobs \"${_gz_jobs}\")
  while(_jobs)
    list(POP_FRONT _jobs _from _to)
    get_filename_component(_dir \"${_gz_dir}/\${_to}\" DIRECTORY)
    file(MAKE_DIRECTORY \"\${_dir}\")
    execute_process(COMMAND \"${GZIP_PROGRAM}\" -9nc \"\${_from}\"
                    OUTPUT_FILE \"${_gz_dir}/\${_to}\" COMMAND_ERROR_IS_FATAL ANY)
  endwhile()
")
foreach(_page IN LISTS _man_pages)
  install(FILES ${_gz_dir}/man1/${_page}.1.gz DESTINATION share/man/man1)
endforeach()
if(TARGET gatex)
  # The launcher's second name has the same page.
  file(CREATE_LINK signsuite.1.gz ${_links}/signsuite-gatex.1.gz SYMBOLIC)
  install(FILES ${_links}/signsuite-gatex.1.gz DESTINATION share/man/man1)
endif()
install(FILES ${_gz_dir}/doc/changelog.gz DESTINATION share/doc/signsuite)

# The Debian package (scripts/package): signsuite_VERSION_ARCH.deb in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME signsuite)
set(CPACK_PACKAGE_VERSION 4.3)
set(CPACK_PACKAGE_VENDOR "Sign Suite developers")
set(CPACK_PACKAGE_CONTACT "${SIGNSUITE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "prepare content for LED message signs and send it to them")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Desktop programs with which an operator draws pictures, composes animated\n"
  "messages, writes text pages and score boards, builds play lists and\n"
  "schedules, and sends them to programmable LED message signs over a serial\n"
  "line, a modem or TCP/IP. Includes a virtual sign (signsim) and a headless\n"
  "console (signctl).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads the SVG icon engine as a plug-in, which the shared-library scan cannot see.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils, hicolor-icon-theme")
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR})
include(CPack)
