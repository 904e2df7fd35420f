# tovan_add_windows_resources(TARGET): gives a Windows executable the desktop
# program's version block (version 1.0.0.3, shown as "1, 0, 0, 3"; product
# name from res/texts.h) and its manifest, an empty assembly element that
# asks for no side-by-side dependency.
function(tovan_add_windows_resources target)
  set(res ${PROJECT_SOURCE_DIR}/res)
  # The product name is the main window's caption: taken from texts.h, so
  # that the text lives in one place.
  file(STRINGS ${res}/texts.h caption ENCODING UTF-8 REGEX "kMainCaption\\[\\] = \"")
  string(REGEX REPLACE ".*kMainCaption\\[\\] = \"([^\"]*)\".*" "\\1" TOVAN_PRODUCT_NAME "${caption}")
  if(TOVAN_PRODUCT_NAME STREQUAL "" OR TOVAN_PRODUCT_NAME STREQUAL "${caption}")
    message(FATAL_ERROR "res/texts.h: kMainCaption not found")
  endif()
  string(REPLACE "." ", " TOVAN_VERSION_TEXT "${PROJECT_VERSION}")
  string(REPLACE "." "," TOVAN_VERSION_COMMAS "${PROJECT_VERSION}")
  set(TOVAN_MANIFEST ${res}/tovan.manifest)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.rc)
  configure_file(${res}/tovan.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
