# Each library of the tree is included by its path from the top of the tree
# ("api/types.h", "plugin/params/presets.h", "sim/host.h"), but a target sees
# only the folders of the libraries it links: every library gets an include
# folder of its own in the build tree that holds a link to its source folder
# and nothing else. An include of a library that a target does not link
# fails to compile, so the build keeps the layering.
#
#   quillane_include_root(TARGET FOLDER [INTERFACE])
#
# FOLDER is the library's folder, relative to the top of the tree.
function(quillane_include_root target folder)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT EXISTS ${root}/${folder})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  if(ARGV2 STREQUAL "INTERFACE")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
