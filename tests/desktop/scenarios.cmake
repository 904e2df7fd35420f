# The desktop scenarios, written once against the kit's test driver: built
# into ui_tests with the Qt backend and into windows_tests with the Win32 one.
set(TOVAN_DESKTOP_SCENARIOS
  ${CMAKE_CURRENT_LIST_DIR}/app_scenarios.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_dialog_scenarios.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transfer_scenarios.cpp
  ${CMAKE_CURRENT_LIST_DIR}/test_device_${TOVAN_PLATFORM}.cpp)
