# The command line and the files it chooses: plain C++ over the settings record, no
# platform, no GL, so that its table of cases runs on its own.
add_library(zs_command_line STATIC ${CMAKE_CURRENT_SOURCE_DIR}/command_line.cpp
                                   ${CMAKE_CURRENT_SOURCE_DIR}/file_paths.cpp
                                   ${CMAKE_CURRENT_SOURCE_DIR}/hack_options.cpp)
target_link_libraries(zs_command_line PUBLIC zs_settings)

if(ZOOMSCAPE_TESTS)
add_executable(command_line_tests ${CMAKE_CURRENT_SOURCE_DIR}/tests/command_line_test.cpp)
target_link_libraries(command_line_tests PRIVATE zs_command_line GTest::gtest_main)
target_compile_definitions(command_line_tests PRIVATE
                           ZOOMSCAPE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                           ZOOMSCAPE_PROJECT_VERSION="${PROJECT_VERSION}")
zs_discover_tests(command_line_tests)
endif()
