# Tests of the console and the system report, run against the scripted platform backend.
add_executable(diag_console_report_tests
  ${CMAKE_CURRENT_LIST_DIR}/debug_console_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system_report_test.cpp)
target_link_libraries(diag_console_report_tests PRIVATE zs_diag zs_platform_fake GTest::gtest_main)
zs_discover_tests(diag_console_report_tests TEST_PREFIX "diag." TIMEOUT 60)

# The log stream alone: files only, no platform.
add_executable(diag_log_tests ${CMAKE_CURRENT_LIST_DIR}/log_test.cpp)
target_link_libraries(diag_log_tests PRIVATE zs_diag zs_platform_fake GTest::gtest_main)
zs_discover_tests(diag_log_tests TEST_PREFIX "diag." TIMEOUT 60)
