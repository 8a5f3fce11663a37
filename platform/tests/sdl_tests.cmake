# The SDL backend's tests: real contexts with the offscreen driver, clear failures with no
# display, and a real X server (a private Xvfb) for sizes and typed keys.
add_executable(platform_sdl_offscreen_tests ${CMAKE_CURRENT_LIST_DIR}/sdl_offscreen_test.cpp)
target_link_libraries(platform_sdl_offscreen_tests PRIVATE zs_platform_sdl OpenGL::GL GTest::gtest_main)
zs_discover_tests(platform_sdl_offscreen_tests ENVIRONMENT "SDL_VIDEODRIVER=offscreen")

add_executable(platform_sdl_no_display_tests ${CMAKE_CURRENT_LIST_DIR}/sdl_no_display_test.cpp)
target_link_libraries(platform_sdl_no_display_tests PRIVATE zs_platform_sdl GTest::gtest_main)
# Once with the X11 driver asked for by name, once with SDL left to find a driver itself.
zs_discover_tests(platform_sdl_no_display_tests TEST_PREFIX "x11." ENVIRONMENT "SDL_VIDEODRIVER=x11")
zs_discover_tests(platform_sdl_no_display_tests TEST_PREFIX "any."
                  ENVIRONMENT_MODIFICATION "SDL_VIDEODRIVER=unset:")

# The X server is also asked directly, below the layer.
pkg_check_modules(TEST_X11 REQUIRED IMPORTED_TARGET x11)
add_executable(platform_sdl_xvfb_tests ${CMAKE_CURRENT_LIST_DIR}/sdl_xvfb_test.cpp)
target_link_libraries(platform_sdl_xvfb_tests PRIVATE zs_platform_sdl PkgConfig::TEST_X11 OpenGL::GL GTest::gtest_main)
add_test(NAME platform_sdl_xvfb_tests
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/with_xvfb.sh $<TARGET_FILE:platform_sdl_xvfb_tests> --gtest_shuffle)
set_tests_properties(platform_sdl_xvfb_tests PROPERTIES TIMEOUT 120 LABELS "xvfb")

add_executable(platform_sdl_xvfb_wm_tests ${CMAKE_CURRENT_LIST_DIR}/sdl_xvfb_wm_test.cpp)
target_link_libraries(platform_sdl_xvfb_wm_tests PRIVATE zs_platform_sdl GTest::gtest_main)
add_test(NAME platform_sdl_xvfb_wm_tests
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/with_xvfb.sh $<TARGET_FILE:platform_sdl_xvfb_wm_tests> --gtest_shuffle)
set_tests_properties(platform_sdl_xvfb_wm_tests PROPERTIES TIMEOUT 120 LABELS "xvfb"
                     ENVIRONMENT "WITH_XVFB_MODES=1;WITH_XVFB_WM=1")

# The offscreen driver where a display is at hand (a private one here, the user's desktop
# elsewhere): a message box still goes to standard error instead of waiting for a click on
# that display, which would hold the test until its timeout.
add_test(NAME platform_sdl_offscreen_box_beside_a_display
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/with_xvfb.sh env SDL_VIDEODRIVER=offscreen
                 $<TARGET_FILE:platform_sdl_offscreen_tests> --gtest_filter=Offscreen.AMessageBox*)
set_tests_properties(platform_sdl_offscreen_box_beside_a_display PROPERTIES TIMEOUT 30 LABELS "xvfb")
