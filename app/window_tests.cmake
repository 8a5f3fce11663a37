# The window as a user handles it, end to end with the real program on a private Xvfb with
# openbox: the pointer during the first cycles, resizing and maximising. Added once the whole folder is read, since
# the program itself comes from another piece.
function(zoomscape_window_tests)
  if(NOT TARGET zoomscape)
    return()
  endif()
  set(window_dir ${CMAKE_CURRENT_SOURCE_DIR}/tests/window)
  set(window_tests)
  foreach(scenario pointer-left-alone resized)
    add_test(NAME zoomscape_window_${scenario}
             COMMAND ${CMAKE_COMMAND} -E env WITH_XVFB_SCREEN=1280x1024x24 WITH_XVFB_WM=1
                     ${PROJECT_SOURCE_DIR}/platform/tests/with_xvfb.sh ${window_dir}/window.sh
                     $<TARGET_FILE:zoomscape> ${scenario})
    list(APPEND window_tests zoomscape_window_${scenario})
  endforeach()
  set_tests_properties(${window_tests} PROPERTIES TIMEOUT 180 LABELS "e2e")
endfunction()
cmake_language(DEFER CALL zoomscape_window_tests)
