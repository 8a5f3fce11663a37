# Flights recorded by the real program under Xvfb and read back as a replay reads them,
# with every picture made again without a window.
add_executable(flight_summary ${CMAKE_CURRENT_SOURCE_DIR}/tests/flight/flight_summary.cpp)
target_link_libraries(flight_summary PRIVATE zs_flight)
foreach(scenario session kill unwritable failed-start fifo-no-reader fifo-stalled)
  add_test(NAME zoomscape_record_${scenario}
           COMMAND ${CMAKE_COMMAND} -E env WITH_XVFB_WM=1
                   ${PROJECT_SOURCE_DIR}/platform/tests/with_xvfb.sh
                   ${CMAKE_CURRENT_SOURCE_DIR}/tests/flight/record.sh $<TARGET_FILE:zoomscape>
                   $<TARGET_FILE:flight_summary> ${scenario})
  set_tests_properties(zoomscape_record_${scenario} PROPERTIES TIMEOUT 240 LABELS "e2e")
endforeach()

# A stalled network file system as the flight's file sees it, preloaded into the real
# program (tests/flight/stalled_fs.c). Built without the sanitizers: it is preloaded before
# their runtime, which it must not need.
add_library(zs_stalled_fs SHARED ${CMAKE_CURRENT_SOURCE_DIR}/tests/flight/stalled_fs.c)
target_compile_options(zs_stalled_fs PRIVATE -fno-sanitize=all)
target_link_options(zs_stalled_fs PRIVATE -fno-sanitize=all)
target_link_libraries(zs_stalled_fs PRIVATE ${CMAKE_DL_LIBS})
foreach(scenario open-stalled open-late open-late-fails)
  add_test(NAME zoomscape_record_${scenario}
           COMMAND ${CMAKE_COMMAND} -E env WITH_XVFB_WM=1
                   ${PROJECT_SOURCE_DIR}/platform/tests/with_xvfb.sh
                   ${CMAKE_CURRENT_SOURCE_DIR}/tests/flight/record.sh $<TARGET_FILE:zoomscape>
                   $<TARGET_FILE:flight_summary> ${scenario} $<TARGET_FILE:zs_stalled_fs>)
  set_tests_properties(zoomscape_record_${scenario} PROPERTIES TIMEOUT 240 LABELS "e2e")
endforeach()
