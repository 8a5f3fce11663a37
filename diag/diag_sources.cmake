# The log stream, the console and the system report stand on the platform layer; the
# backend is chosen by whoever links the final program (zs_platform_sdl or zs_platform_fake).
add_library(zs_diag STATIC log.cpp debug_console.cpp system_report.cpp)
target_link_libraries(zs_diag PUBLIC zs_error zs_platform_api)

if(ZOOMSCAPE_TESTS)
  include(${CMAKE_CURRENT_SOURCE_DIR}/tests/diag_tests.cmake)
endif()
