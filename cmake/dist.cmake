# Writes the release files into DIST_DIR (cmake -P, run by the target
# quillane_dist; see packaging.cmake for what each file holds). DIST_DIR
# is emptied first, so it holds the files of this version only.
cmake_minimum_required(VERSION 3.25)

foreach(variable VERSION DIST_DIR BINARY_DIR SOURCE_DIR COMMAND MODULE MAN_PAGE ARCH CPACK STRIP)
  if(NOT ${variable})
    message(FATAL_ERROR "dist.cmake: ${variable} is not set")
  endif()
endforeach()
if(NOT EXISTS ${MAN_PAGE}.gz)
  message(FATAL_ERROR "No man page (${MAN_PAGE}): help2man is needed (scripts/setup test)")
endif()
if(NOT WIN32_DIR OR NOT EXISTS ${WIN32_DIR}/Quillane.aip)
  message(FATAL_ERROR "No 32-bit Windows module in '${WIN32_DIR}': make dist builds it (make windows)")
endif()

set(stage ${BINARY_DIR}/dist-stage)
file(REMOVE_RECURSE ${stage} ${DIST_DIR})
file(MAKE_DIRECTORY ${stage} ${DIST_DIR})

# The Windows module with its install text, and nothing else.
set(windows ${stage}/windows)
file(MAKE_DIRECTORY ${windows})
file(COPY_FILE ${WIN32_DIR}/Quillane.aip ${windows}/Quillane.aip)
file(READ ${SOURCE_DIR}/packaging/windows-install.txt text)
string(REPLACE "@VERSION@" "${VERSION}" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${windows}/INSTALL.txt "${text}")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${DIST_DIR}/quillane-${VERSION}-windows-x86.zip --format=zip
                        Quillane.aip INSTALL.txt
                WORKING_DIRECTORY ${windows} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the Windows zip failed: ${result}")
endif()

# The Linux command in a folder of its own, the module beside it.
set(name quillane-${VERSION}-linux-${ARCH})
file(MAKE_DIRECTORY ${stage}/${name})
file(COPY ${COMMAND} ${MODULE} ${SOURCE_DIR}/README.md ${MAN_PAGE} DESTINATION ${stage}/${name})
# Without debugging information, as in the Debian package (strip keeps the
# module's resources section).
# INSTALL, and Inkscape's effect in inkscape/, its program running the
# command one folder up (quillane inkscape --install copies it into the
# user's extensions folder, naming the command where it is).
file(COPY_FILE ${SOURCE_DIR}/packaging/linux-install.txt ${stage}/${name}/INSTALL)
if(INKSCAPE)
  execute_process(COMMAND ${COMMAND} inkscape --write-extension=${stage}/${name}/inkscape
                          "--launch=$(dirname \"$0\")/../quillane" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "writing Inkscape's effect failed: ${result}")
  endif()
endif()
get_filename_component(command_name ${COMMAND} NAME)
get_filename_component(module_name ${MODULE} NAME)
execute_process(COMMAND ${STRIP} ${stage}/${name}/${command_name} ${stage}/${name}/${module_name} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "strip failed: ${result}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar czf ${DIST_DIR}/${name}.tar.gz ${name}
                WORKING_DIRECTORY ${stage} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the Linux archive failed: ${result}")
endif()

# The Debian package, by CPack from the install rules.
file(REMOVE_RECURSE ${BINARY_DIR}/cpack)
execute_process(COMMAND ${CPACK} --config ${BINARY_DIR}/CPackConfig.cmake -G DEB
                WORKING_DIRECTORY ${BINARY_DIR} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cpack failed: ${result}")
endif()
file(GLOB packages ${BINARY_DIR}/cpack/quillane_${VERSION}_*.deb)
list(LENGTH packages count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "cpack made ${count} Debian packages: ${packages}")
endif()
file(COPY ${packages} DESTINATION ${DIST_DIR})

# The static dialog page, when make web wrote it: every file of its folder
# in a folder of the zip's own, to be served as it is.
if(WEB_DIR)
  if(NOT EXISTS ${WEB_DIR}/index.html OR NOT EXISTS ${WEB_DIR}/quillane.wasm)
    message(FATAL_ERROR "No static page in '${WEB_DIR}': make dist builds it (make web)")
  endif()
  set(web_name quillane-${VERSION}-web)
  file(MAKE_DIRECTORY ${stage}/${web_name})
  file(GLOB web_files ${WEB_DIR}/*)
  file(COPY ${web_files} DESTINATION ${stage}/${web_name})
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${DIST_DIR}/${web_name}.zip --format=zip ${web_name}
                  WORKING_DIRECTORY ${stage} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the web zip failed: ${result}")
  endif()
endif()

file(GLOB written RELATIVE ${DIST_DIR} ${DIST_DIR}/*)
message(STATUS "Release files in ${DIST_DIR}: ${written}")
