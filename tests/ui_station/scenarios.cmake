# The station window's scenarios, written once against the kit's test driver:
# built into ui_station_tests with the Qt backend and into windows_tests with
# the Win32 one, each with the bench of its platform.
set(TOVAN_STATION_SCENARIOS
  ${CMAKE_CURRENT_LIST_DIR}/station_setup_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tile_advice_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tile_look_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tile_grid_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/station_scenarios.cpp
  ${CMAKE_CURRENT_LIST_DIR}/station_bench_${TOVAN_PLATFORM}.cpp)
