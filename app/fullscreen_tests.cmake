# F11's fullscreen at the desktop's own mode, end to end with the real program on a private
# Xvfb with openbox and extra display modes, so that a mode change would show. Added once
# the whole folder is read, since the program itself comes from another piece.
function(zoomscape_fullscreen_tests)
  if(NOT TARGET zoomscape)
    return()
  endif()
  add_test(NAME zoomscape_desktop_fullscreen
           COMMAND ${CMAKE_COMMAND} -E env WITH_XVFB_WM=1 WITH_XVFB_MODES=1
                   ${PROJECT_SOURCE_DIR}/platform/tests/with_xvfb.sh
                   ${CMAKE_CURRENT_SOURCE_DIR}/tests/fullscreen/desktop_fullscreen.sh $<TARGET_FILE:zoomscape>)
  set_tests_properties(zoomscape_desktop_fullscreen PROPERTIES TIMEOUT 180 LABELS "e2e")
endfunction()
cmake_language(DEFER CALL zoomscape_fullscreen_tests)
