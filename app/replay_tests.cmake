# A flight recorded in the real window and replayed, by the renderer and by the window, on a
# private Xvfb with openbox. The renderer is built in tools/, after this folder, so the
# tests are added once the whole project has been read.
function(zoomscape_replay_tests)
  if(NOT TARGET zoomscape OR NOT TARGET zoomscape-render OR NOT ZOOMSCAPE_TESTS)
    return()
  endif()
  foreach(scenario render window)
    add_test(NAME zoomscape_replay_${scenario}
             COMMAND ${CMAKE_COMMAND} -E env WITH_XVFB_SCREEN=1280x1024x24 WITH_XVFB_WM=1
                     ${PROJECT_SOURCE_DIR}/platform/tests/with_xvfb.sh
                     ${PROJECT_SOURCE_DIR}/app/tests/replay/record_replay.sh
                     $<TARGET_FILE:zoomscape> $<TARGET_FILE:zoomscape-render> ${scenario})
    set_tests_properties(zoomscape_replay_${scenario} PROPERTIES TIMEOUT 300 LABELS "e2e")
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL zoomscape_replay_tests)
