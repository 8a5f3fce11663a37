# Faults a user meets, each run end to end with the real program: without a display (no
# X server needed), and on a private Xvfb with openbox for the rest.
set(faults_dir ${CMAKE_CURRENT_SOURCE_DIR}/tests/faults)
set(faults_xvfb ${PROJECT_SOURCE_DIR}/platform/tests/with_xvfb.sh)
set(fault_tests)
foreach(scenario no-display no-display-server fullscreen-refused server-gone server-gone-in-box)
  add_test(NAME zoomscape_fault_${scenario}
           COMMAND ${faults_dir}/faults.sh $<TARGET_FILE:zoomscape> ${scenario})
  list(APPEND fault_tests zoomscape_fault_${scenario})
endforeach()
zs_no_display(${fault_tests})
foreach(scenario packed-pixels log-blocked log-killed config-folder config-garbage config-noise
                 config-fifo config-device
                 config-as-it-stands save-read-only save-full save-refused save-in-place save-link
                 fullscreen-unoffered close-in-menu close-in-submenu)
  add_test(NAME zoomscape_fault_${scenario}
           COMMAND ${CMAKE_COMMAND} -E env WITH_XVFB_WM=1
                   ${faults_xvfb} ${faults_dir}/faults.sh $<TARGET_FILE:zoomscape> ${scenario})
  list(APPEND fault_tests zoomscape_fault_${scenario})
endforeach()
# An X server without GLX: windows can be made, OpenGL contexts cannot.
add_test(NAME zoomscape_fault_gl-refused
         COMMAND ${CMAKE_COMMAND} -E env WITH_XVFB_WM=1 "WITH_XVFB_ARGS=-extension GLX"
                 ${faults_xvfb} ${faults_dir}/faults.sh $<TARGET_FILE:zoomscape> gl-refused)
list(APPEND fault_tests zoomscape_fault_gl-refused)
# Scenarios that switch the display: the server also offers 640 x 480 and 800 x 600.
foreach(scenario fullscreen-help closed-console
                 signal-TERM signal-HUP signal-INT signal-SEGV signal-BUS signal-ABRT signal-FPE
                 signal-QUIT signal-ILL signal-TRAP signal-SYS signal-XCPU signal-USR1 signal-USR2
                 signal-ALRM signal-VTALRM signal-PROF signal-RTMIN
                 signal-TERM-at-start signal-TERM-in-box signal-TERM-in-menu signal-INT-in-box signal-SEGV-in-box
                 killed-in-box hangup-ignored)
  add_test(NAME zoomscape_fault_${scenario}
           COMMAND ${CMAKE_COMMAND} -E env WITH_XVFB_WM=1 WITH_XVFB_MODES=1
                   ${faults_xvfb} ${faults_dir}/faults.sh $<TARGET_FILE:zoomscape> ${scenario})
  list(APPEND fault_tests zoomscape_fault_${scenario})
endforeach()
set_tests_properties(${fault_tests} PROPERTIES TIMEOUT 180 LABELS "e2e" SKIP_RETURN_CODE 77)
