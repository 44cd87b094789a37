# Release files of a native build (make dist, which builds quillane_dist):
#   dist/quillane-VERSION-windows-x86.zip      the 32-bit Windows module and
#                                              packaging/windows-install.txt
#   dist/quillane-VERSION-linux-ARCH.tar.gz    the command with the module
#                                              beside it, README, man page,
#                                              INSTALL, and Inkscape's effect
#                                              in inkscape/
#   dist/quillane_VERSION_DEBARCH.deb          made by CPack: the command in
#                                              /usr/bin, the module in
#                                              /usr/lib/quillane, the man page,
#                                              Inkscape's effect in
#                                              /usr/share/inkscape/extensions
#   dist/quillane-VERSION-web.zip              the static dialog page (make
#                                              web) in quillane-VERSION-web/,
#                                              when QUILLANE_WEB_DIR is given
# VERSION is the project version. The Windows module comes from the build
# folder QUILLANE_WIN32_DIR.
if(CMAKE_CROSSCOMPILING OR QUILLANE_SANITIZE OR NOT QUILLANE_STAND_IN_HOST)
  return()
endif()

set(QUILLANE_DIST_DIR ${PROJECT_SOURCE_DIR}/dist CACHE PATH "Folder of the release files (make dist)")

# The man page, from the command's own help (see man_page.cmake). Without
# help2man (the demo's packages) there is none, and no release.
find_program(QUILLANE_HELP2MAN NAMES help2man)
set(QUILLANE_MAN_PAGE ${CMAKE_BINARY_DIR}/man/quillane.1)
if(QUILLANE_HELP2MAN)
  add_custom_command(OUTPUT ${QUILLANE_MAN_PAGE} ${QUILLANE_MAN_PAGE}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${CMAKE_COMMAND} -DQUILLANE=$<TARGET_FILE:quillane> -DHELP2MAN=${QUILLANE_HELP2MAN}
            -DOUTPUT=${QUILLANE_MAN_PAGE} -P ${CMAKE_CURRENT_LIST_DIR}/man_page.cmake
    DEPENDS quillane ${CMAKE_CURRENT_LIST_DIR}/man_page.cmake
    COMMENT "Writing the man page from quillane --help"
    VERBATIM)
  add_custom_target(quillane_man ALL DEPENDS ${QUILLANE_MAN_PAGE})
endif()

# What the Debian package installs, under /usr: the module where the command
# looks for it when it is not beside it (../lib/quillane from the command's
# folder).
install(TARGETS quillane RUNTIME DESTINATION bin)
install(TARGETS Quillane LIBRARY DESTINATION lib/quillane)
install(FILES ${QUILLANE_MAN_PAGE}.gz DESTINATION share/man/man1 OPTIONAL)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION share/doc/quillane)
# Inkscape's effect, in Inkscape's own extensions folder: the .inx and the
# program it names, which runs the command three folders up
# (share/inkscape/extensions -> bin), wherever the package is unpacked.
if(TARGET quillane_inkscape)
  set(QUILLANE_INKSCAPE_PACKAGE_DIR ${CMAKE_BINARY_DIR}/inkscape-package)
  add_custom_command(OUTPUT ${QUILLANE_INKSCAPE_PACKAGE_DIR}/quillane.inx
                            ${QUILLANE_INKSCAPE_PACKAGE_DIR}/quillane-inkscape
    COMMAND $<TARGET_FILE:quillane> inkscape --write-extension=${QUILLANE_INKSCAPE_PACKAGE_DIR}
            "--launch=$(dirname \"$0\")/../../../bin/quillane"
    DEPENDS quillane
    COMMENT "Writing Inkscape's effect for the package"
    VERBATIM)
  add_custom_target(quillane_inkscape_package ALL
    DEPENDS ${QUILLANE_INKSCAPE_PACKAGE_DIR}/quillane.inx ${QUILLANE_INKSCAPE_PACKAGE_DIR}/quillane-inkscape)
  install(FILES ${QUILLANE_INKSCAPE_PACKAGE_DIR}/quillane.inx DESTINATION share/inkscape/extensions)
  install(PROGRAMS ${QUILLANE_INKSCAPE_PACKAGE_DIR}/quillane-inkscape DESTINATION share/inkscape/extensions)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quillane maintainers <maintainers@quillane.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "symbol arrangements from the Quillane plug-in, run in a stand-in host")
set(CPACK_PACKAGE_DESCRIPTION "The quillane command loads the Quillane filter plug-in module and answers \
every host call it makes: it renders arrangements of symbols as SVG, JSON and PNG files, plays session \
scripts against the plug-in, and lists its presets and parameters.")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The dependencies are read off the command and the module (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Without debugging information (the module keeps its resources section).
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/cpack)
set(CPACK_OUTPUT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackConfig.cmake)
include(CPack)

add_custom_target(quillane_dist
  COMMAND ${CMAKE_COMMAND} -DVERSION=${PROJECT_VERSION} -DDIST_DIR=${QUILLANE_DIST_DIR}
          -DBINARY_DIR=${CMAKE_BINARY_DIR} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
          -DCOMMAND=$<TARGET_FILE:quillane> -DMODULE=$<TARGET_FILE:Quillane>
          -DMAN_PAGE=${QUILLANE_MAN_PAGE} -DWIN32_DIR=${QUILLANE_WIN32_DIR}
          -DARCH=${CMAKE_SYSTEM_PROCESSOR} -DCPACK=${CMAKE_CPACK_COMMAND} -DSTRIP=${CMAKE_STRIP}
          -DINKSCAPE=$<TARGET_EXISTS:quillane_inkscape> -DWEB_DIR=${QUILLANE_WEB_DIR}
          -P ${CMAKE_CURRENT_LIST_DIR}/dist.cmake
  COMMENT "Writing the release files into ${QUILLANE_DIST_DIR}"
  VERBATIM)
add_dependencies(quillane_dist quillane Quillane)
if(TARGET quillane_inkscape_package)
  add_dependencies(quillane_dist quillane_inkscape_package)
endif()
if(TARGET quillane_man)
  add_dependencies(quillane_dist quillane_man)
endif()

# make test builds the release files too when it builds the Windows files,
# and checks them.
if(QUILLANE_TESTS AND QUILLANE_WIN32_DIR AND QUILLANE_HELP2MAN)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tests/dist ${CMAKE_BINARY_DIR}/tests/dist)
endif()
