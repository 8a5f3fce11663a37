# The window as a user handles it, end to end with the real program on a private Xvfb with
# openbox: the pointer during the first cycles, resizing and maximising, the screen saver,
# fullscreen sizes the display does not offer, minimising from a fullscreen mode.
set(window_dir ${CMAKE_CURRENT_SOURCE_DIR}/tests/window)
set(window_tests)
set(scenarios pointer-on-centre resized)
# The screen saver's state is read from the X server with the extension's own library.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(XSCRNSAVER QUIET IMPORTED_TARGET xscrnsaver x11)
endif()
set(saver_state "")
if(XSCRNSAVER_FOUND)
  add_executable(screen_saver_state ${window_dir}/screen_saver_state.cpp)
  target_link_libraries(screen_saver_state PRIVATE PkgConfig::XSCRNSAVER)
  list(APPEND scenarios screen-saver)
  set(saver_state ZS_SCREEN_SAVER_STATE=$<TARGET_FILE:screen_saver_state>)
endif()
list(APPEND scenarios fullscreen-modes fullscreen-minimise)
foreach(scenario ${scenarios})
  add_test(NAME zoomscape_window_${scenario}
           COMMAND ${CMAKE_COMMAND} -E env WITH_XVFB_SCREEN=1280x1024x24 WITH_XVFB_WM=1
                   WITH_XVFB_MODES=1 ${saver_state}
                   ${PROJECT_SOURCE_DIR}/platform/tests/with_xvfb.sh ${window_dir}/window.sh
                   $<TARGET_FILE:zoomscape> ${scenario})
  list(APPEND window_tests zoomscape_window_${scenario})
endforeach()
add_test(NAME zoomscape_window_screen-detail
         COMMAND ${CMAKE_COMMAND} -E env WITH_XVFB_SCREEN=1280x1024x24 WITH_XVFB_WM=1
                 ${PROJECT_SOURCE_DIR}/platform/tests/with_xvfb.sh ${window_dir}/window.sh
                 $<TARGET_FILE:zoomscape> screen-detail)
add_test(NAME zoomscape_window_raster-threads
         COMMAND ${CMAKE_COMMAND} -E env WITH_XVFB_SCREEN=3840x2160x24 WITH_XVFB_WM=1
                 ${PROJECT_SOURCE_DIR}/platform/tests/with_xvfb.sh ${window_dir}/window.sh
                 $<TARGET_FILE:zoomscape> raster-threads)
list(APPEND window_tests zoomscape_window_screen-detail zoomscape_window_raster-threads)
set_tests_properties(${window_tests} PROPERTIES TIMEOUT 180 LABELS "e2e")
