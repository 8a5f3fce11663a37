# The program on Wayland, with Debian's weston as the compositor: its headless backend (no
# display server at all) and its X11 backend inside a private Xvfb.
set(wayland_script ${CMAKE_CURRENT_SOURCE_DIR}/tests/wayland/wayland.sh)
add_test(NAME zoomscape_wayland_headless
         COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                 ${wayland_script} $<TARGET_FILE:zoomscape> headless)
add_test(NAME zoomscape_wayland_native
         COMMAND ${PROJECT_SOURCE_DIR}/platform/tests/with_xvfb.sh
                 ${wayland_script} $<TARGET_FILE:zoomscape> native)
set_tests_properties(zoomscape_wayland_headless zoomscape_wayland_native PROPERTIES
                     TIMEOUT 180 LABELS "e2e;wayland" SKIP_RETURN_CODE 77)
