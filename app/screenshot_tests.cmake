# Screenshots end to end: the real program on a private Xvfb, its shots checked against the X
# server's own picture of the screen and against zoomscape-render's pictures of the same seed.
set(script ${PROJECT_SOURCE_DIR}/app/tests/screenshots/screenshots.sh)
set(xvfb ${PROJECT_SOURCE_DIR}/platform/tests/with_xvfb.sh)
set(programs $<TARGET_FILE:zoomscape> $<TARGET_FILE:zoomscape-render>)
# No window manager here: openbox takes PrintScreen for a screenshot of its own.
add_test(NAME zoomscape_screenshots_window COMMAND ${xvfb} ${script} ${programs} window)
foreach(scenario fullscreen unwritable user-dirs)
  add_test(NAME zoomscape_screenshots_${scenario}
           COMMAND ${CMAKE_COMMAND} -E env WITH_XVFB_WM=1 ${xvfb} ${script} ${programs} ${scenario})
endforeach()
set_tests_properties(zoomscape_screenshots_window zoomscape_screenshots_fullscreen
                     zoomscape_screenshots_unwritable zoomscape_screenshots_user-dirs
                     PROPERTIES TIMEOUT 240 LABELS "e2e" SKIP_RETURN_CODE 77)
