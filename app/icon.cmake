# The window's icon: pictures kept as data, and their registration as the platform
# layer's icon resource.
add_library(zs_icon STATIC ${CMAKE_CURRENT_SOURCE_DIR}/icon_data.cpp
                           ${CMAKE_CURRENT_SOURCE_DIR}/icon_resource.cpp)
target_link_libraries(zs_icon PUBLIC zs_platform_api)

if(ZOOMSCAPE_TESTS)
add_executable(icon_tests ${CMAKE_CURRENT_SOURCE_DIR}/tests/icon_test.cpp)
target_link_libraries(icon_tests PRIVATE zs_icon GTest::gtest_main)
zs_discover_tests(icon_tests)
endif()

if(ZOOMSCAPE_TESTS)
  add_executable(icon_resource_tests ${CMAKE_CURRENT_SOURCE_DIR}/tests/icon_resource_test.cpp)
  target_link_libraries(icon_resource_tests PRIVATE zs_icon zs_platform_fake GTest::gtest_main)
  zs_discover_tests(icon_resource_tests)
endif()

# The program that made icon_data.cpp from the synthesis; run it by hand to make it again:
#   zoomscape-iconmake app/icon_data.cpp preview.ppm
add_executable(zoomscape-iconmake ${CMAKE_CURRENT_SOURCE_DIR}/tools/iconmake.cpp
                                  ${CMAKE_CURRENT_SOURCE_DIR}/tools/icon_source_synthesis.cpp
                                  ${CMAKE_CURRENT_SOURCE_DIR}/tools/icon_shrink.cpp)
target_link_libraries(zoomscape-iconmake PRIVATE zs_image)
