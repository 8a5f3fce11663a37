# F11's fullscreen at the desktop's own mode and the window's frame after the ways out of a
# fullscreen, end to end with the real program on a private Xvfb with openbox and extra
# display modes, so that a mode change would show.
add_test(NAME zoomscape_desktop_fullscreen
         COMMAND ${CMAKE_COMMAND} -E env WITH_XVFB_WM=1 WITH_XVFB_MODES=1
                 ${PROJECT_SOURCE_DIR}/platform/tests/with_xvfb.sh
                 ${CMAKE_CURRENT_SOURCE_DIR}/tests/fullscreen/desktop_fullscreen.sh $<TARGET_FILE:zoomscape>)
set_tests_properties(zoomscape_desktop_fullscreen PROPERTIES TIMEOUT 180 LABELS "e2e")
# The frame after each way out of a fullscreen, and a fullscreen mode the screen lacks,
# on a 1920 x 1080 screen; without the extra modes there, 1920 x 1080 replaces 1024 x 768.
add_test(NAME zoomscape_window_frame
         COMMAND ${CMAKE_COMMAND} -E env WITH_XVFB_WM=1 WITH_XVFB_MODES=1 WITH_XVFB_SCREEN=1920x1080x24
                 ${PROJECT_SOURCE_DIR}/platform/tests/with_xvfb.sh
                 ${CMAKE_CURRENT_SOURCE_DIR}/tests/fullscreen/window_frame.sh $<TARGET_FILE:zoomscape> frame)
add_test(NAME zoomscape_lacking_fullscreen_mode
         COMMAND ${CMAKE_COMMAND} -E env WITH_XVFB_WM=1 WITH_XVFB_SCREEN=1920x1080x24
                 ${PROJECT_SOURCE_DIR}/platform/tests/with_xvfb.sh
                 ${CMAKE_CURRENT_SOURCE_DIR}/tests/fullscreen/window_frame.sh $<TARGET_FILE:zoomscape> lacking)
set_tests_properties(zoomscape_window_frame zoomscape_lacking_fullscreen_mode PROPERTIES TIMEOUT 240 LABELS "e2e")
