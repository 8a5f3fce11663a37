# Zoomscape as a screen-saver hack: in a window the test makes, on the root window, and
# under the real xscreensaver daemon.
find_package(PkgConfig REQUIRED)
pkg_check_modules(HACK_X11 REQUIRED IMPORTED_TARGET x11)
add_executable(zoomscape_test_host_window ${CMAKE_CURRENT_SOURCE_DIR}/tests/hack/host_window.cpp)
target_link_libraries(zoomscape_test_host_window PRIVATE PkgConfig::HACK_X11)
set(hack_dir ${CMAKE_CURRENT_SOURCE_DIR}/tests/hack)
# The driver's look at a window's size failing as for a window just gone, preloaded into the
# real program (tests/hack/gone_geometry.c); without the sanitizers, which it must not need.
add_library(zs_gone_geometry SHARED ${hack_dir}/gone_geometry.c)
target_compile_options(zs_gone_geometry PRIVATE -fno-sanitize=all)
target_link_options(zs_gone_geometry PRIVATE -fno-sanitize=all)
target_link_libraries(zs_gone_geometry PRIVATE PkgConfig::HACK_X11 ${CMAKE_DL_LIBS})
# The window destroyed by the screen saver just as the program makes its record of it, or
# its OpenGL context on it (tests/hack/gone_at_start.c); the same build rules.
find_package(Threads REQUIRED)
add_library(zs_gone_at_start SHARED ${hack_dir}/gone_at_start.c)
target_compile_options(zs_gone_at_start PRIVATE -fno-sanitize=all)
target_link_options(zs_gone_at_start PRIVATE -fno-sanitize=all)
target_link_libraries(zs_gone_at_start PRIVATE PkgConfig::HACK_X11 Threads::Threads ${CMAKE_DL_LIBS})
foreach(scenario window-id root window-gone root-ended-at-start window-unanswered window-gone-in-making)
  add_test(NAME zoomscape_hack_${scenario}
           COMMAND ${PROJECT_SOURCE_DIR}/platform/tests/with_xvfb.sh ${hack_dir}/hack.sh
                   $<TARGET_FILE:zoomscape> $<TARGET_FILE:zoomscape_test_host_window> ${scenario}
                   $<TARGET_FILE:zs_gone_geometry> $<TARGET_FILE:zs_gone_at_start>)
  set_tests_properties(zoomscape_hack_${scenario} PROPERTIES TIMEOUT 180 LABELS "e2e")
endforeach()
add_test(NAME zoomscape_hack_xscreensaver
         COMMAND ${CMAKE_COMMAND} -E env WITH_XVFB_WM=1 ${PROJECT_SOURCE_DIR}/platform/tests/with_xvfb.sh
                 ${hack_dir}/xscreensaver.sh $<TARGET_FILE:zoomscape>)
set_tests_properties(zoomscape_hack_xscreensaver PROPERTIES TIMEOUT 180 LABELS "e2e"
                     SKIP_RETURN_CODE 77)
