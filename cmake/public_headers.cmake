# tovan_public_headers(TARGET SCOPE FOLDER...): TARGET's include path holds
# only these folders of the source tree, each as a link of the same name in a
# folder of the build tree, so that "platform/serial_line.h" still names the
# header while a library's users see no folder of a library they do not link.
function(tovan_public_headers target scope)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  foreach(folder ${ARGN})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} ${root})
endfunction()
