# tovan_add_windows_resources(TARGET): gives a Windows executable the desktop
# program's version block (version 1.0.0.3, shown as "1, 0, 0, 3"; product
# name from res/texts.h), its icon 128 (from res/tovan_icon.xpm, so that
# Explorer and the windows show it) and its manifest.
# tovan_add_windows_manifest(TARGET): the manifest alone, for the command
# line: common controls 6, DPI awareness and paths past 260 characters. The
# process code page stays the system's (see settings_io_win32.cpp).
include(${CMAKE_CURRENT_LIST_DIR}/xpm_icon.cmake)

function(tovan_add_windows_manifest target)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_manifest.rc)
  file(WRITE ${rc} "1 24 \"${PROJECT_SOURCE_DIR}/res/tovan.manifest\"\n")
  target_sources(${target} PRIVATE ${rc})
  set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS ${PROJECT_SOURCE_DIR}/res/tovan.manifest)
endfunction()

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
  file(STRINGS ${res}/dialog_templates.h icon_line ENCODING UTF-8 REGEX "kAppIcon = [0-9]+")
  string(REGEX REPLACE ".*kAppIcon = ([0-9]+).*" "\\1" icon_id "${icon_line}")
  if(NOT icon_id MATCHES "^[0-9]+$")
    message(FATAL_ERROR "res/dialog_templates.h: kAppIcon not found")
  endif()
  tovan_icon_resources(${res}/tovan_icon.xpm ${icon_id} TOVAN_ICON_RESOURCES)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${res}/tovan_icon.xpm ${res}/dialog_templates.h)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.rc)
  configure_file(${res}/tovan.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  tovan_add_windows_manifest(${target})
endfunction()
