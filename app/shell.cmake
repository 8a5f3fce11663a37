# The application shell: start-up, main loop, window procedure, commands and the menu
# resource (zs_app); the program itself, linked with the real platform; and its tests:
# the shell logic against the fake platform, and the real program under Xvfb.
set(shell_dir ${CMAKE_CURRENT_SOURCE_DIR})

add_library(zs_app STATIC
  ${shell_dir}/window_proc.cpp
  ${shell_dir}/startup.cpp
  ${shell_dir}/screenshot.cpp
  ${shell_dir}/flight_recorder.cpp
  ${shell_dir}/flight_queue.cpp
  ${shell_dir}/program_objects.cpp
  ${shell_dir}/menu_resource.cpp
  ${shell_dir}/menu_table.cpp
  ${shell_dir}/window_replay.cpp
  ${shell_dir}/autopilot_switch.cpp
  ${shell_dir}/screen_notices.cpp)
target_link_libraries(zs_app PUBLIC zs_command_line zs_settings zs_icon zs_glwindow zs_zoom zs_flight
                      zs_flight_player zs_osd_gl zs_image zs_image_out zs_diag zs_platform_api)

add_executable(zoomscape ${shell_dir}/main.cpp ${shell_dir}/command_line_gate.cpp)
target_link_libraries(zoomscape PRIVATE zs_app zs_platform_sdl)

if(ZOOMSCAPE_TESTS)
  add_executable(shell_tests ${shell_dir}/tests/shell_test.cpp ${shell_dir}/tests/lively_start_test.cpp)
  target_link_libraries(shell_tests PRIVATE zs_app zs_platform_fake zs_test_gl GTest::gtest_main)
  zs_discover_tests(shell_tests TIMEOUT 120)
  add_executable(screenshot_tests ${shell_dir}/tests/screenshot_test.cpp)
  target_link_libraries(screenshot_tests PRIVATE zs_app zs_platform_fake zs_test_gl GTest::gtest_main)
  zs_discover_tests(screenshot_tests TIMEOUT 120)
endif()

# The real program on an X server of its own, driven like a user would: one test per
# scenario, each with its own Xvfb, so that they can run side by side.
if(ZOOMSCAPE_TESTS)
  # The command line's answers need no display at all.
  add_test(NAME zoomscape_command_line_answers
           COMMAND ${shell_dir}/tests/command_line/answers.sh $<TARGET_FILE:zoomscape> ${PROJECT_VERSION})
  set_tests_properties(zoomscape_command_line_answers PROPERTIES TIMEOUT 120)
  zs_no_display(zoomscape_command_line_answers)
  add_test(NAME zoomscape_user_dirs
           COMMAND ${CMAKE_COMMAND} -E env WITH_XVFB_WM=1 ${PROJECT_SOURCE_DIR}/platform/tests/with_xvfb.sh
                   ${shell_dir}/tests/command_line/user_dirs.sh $<TARGET_FILE:zoomscape>)
  set_tests_properties(zoomscape_user_dirs PROPERTIES TIMEOUT 180 LABELS "e2e")

  # The first minute as the application menu's entry starts it, on a 1920 x 1080 desktop:
  # no black round a speck, and a notice after each key. It is measured against the wall
  # clock; the sanitizers' several times slower program is not what a user sees, so their
  # suite leaves it out.
  add_test(NAME zoomscape_launcher_first_minute
           COMMAND ${CMAKE_COMMAND} -E env WITH_XVFB_SCREEN=1920x1080x24 WITH_XVFB_WM=1
                   ${PROJECT_SOURCE_DIR}/platform/tests/with_xvfb.sh ${shell_dir}/tests/launcher/first_minute.sh
                   $<TARGET_FILE:zoomscape> ${PROJECT_SOURCE_DIR}/desktop/org.zoomscape.Zoomscape.desktop)
  set_tests_properties(zoomscape_launcher_first_minute PROPERTIES TIMEOUT 400 LABELS "e2e;no-sanitize")

  # The real program's OpenGL calls frame by frame, counted by libzs_gl_calls preloaded into
  # it, single- and double-buffered.
  foreach(buffering single double)
    add_test(NAME zoomscape_gl_calls_${buffering}
             COMMAND ${CMAKE_COMMAND} -E env WITH_XVFB_WM=1
                     ${PROJECT_SOURCE_DIR}/platform/tests/with_xvfb.sh
                     ${shell_dir}/tests/gl_calls/gl_calls.sh $<TARGET_FILE:zoomscape>
                     $<TARGET_FILE:zs_gl_calls> ${buffering})
    set_tests_properties(zoomscape_gl_calls_${buffering} PROPERTIES TIMEOUT 180 LABELS "e2e")
  endforeach()

  set(e2e_dir ${shell_dir}/tests/e2e)
  foreach(scenario session packed-pixels packed-pixels-text no-log submenu-switch)
    add_test(NAME zoomscape_e2e_${scenario}
             COMMAND ${CMAKE_COMMAND} -E env WITH_XVFB_SCREEN=1280x1024x24 WITH_XVFB_WM=1
                     ${PROJECT_SOURCE_DIR}/platform/tests/with_xvfb.sh ${e2e_dir}/zoomscape_e2e.sh
                     $<TARGET_FILE:zoomscape> ${CMAKE_CURRENT_BINARY_DIR}/e2e-${scenario} ${scenario})
    set_tests_properties(zoomscape_e2e_${scenario} PROPERTIES TIMEOUT 240 LABELS "e2e")
  endforeach()
endif()
