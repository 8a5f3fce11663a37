# A flight recorded in the real window and replayed, by the renderer and by the window, on a
# private Xvfb with openbox.
foreach(scenario render window)
  add_test(NAME zoomscape_replay_${scenario}
           COMMAND ${CMAKE_COMMAND} -E env WITH_XVFB_SCREEN=1280x1024x24 WITH_XVFB_WM=1
                   ${PROJECT_SOURCE_DIR}/platform/tests/with_xvfb.sh
                   ${PROJECT_SOURCE_DIR}/app/tests/replay/record_replay.sh
                   $<TARGET_FILE:zoomscape> $<TARGET_FILE:zoomscape-render> ${scenario})
  set_tests_properties(zoomscape_replay_${scenario} PROPERTIES TIMEOUT 300 LABELS "e2e")
endforeach()
