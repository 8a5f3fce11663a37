# The settings record and its file: plain C and POSIX file calls, no platform, no GL.
add_library(zs_settings STATIC ${CMAKE_CURRENT_SOURCE_DIR}/settings.cpp
                               ${CMAKE_CURRENT_SOURCE_DIR}/settings_save.cpp)

if(ZOOMSCAPE_TESTS)
add_executable(settings_tests ${CMAKE_CURRENT_SOURCE_DIR}/tests/settings_test.cpp)
target_link_libraries(settings_tests PRIVATE zs_settings GTest::gtest_main)
zs_discover_tests(settings_tests)

# The config reader under libFuzzer, built by its own script with clang so that it does
# not depend on this build's compiler. The fuzzer carries its own sanitizers, so the
# sanitizer build leaves it out.
find_program(ZOOMSCAPE_CLANGXX NAMES clang++ clang++-14)
if(ZOOMSCAPE_CLANGXX)
  add_test(NAME fuzz_read_config_short
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/run_fuzz.sh
                   ${CMAKE_CURRENT_BINARY_DIR}/fuzz-read-config -max_total_time=60)
  set_tests_properties(fuzz_read_config_short PROPERTIES
                       ENVIRONMENT "CXX_FUZZ=${ZOOMSCAPE_CLANGXX}"
                       LABELS "fuzz;no-sanitize" TIMEOUT 300)
  zs_no_display(fuzz_read_config_short)
endif()
endif()
