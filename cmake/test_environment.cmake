# Tests leave the user's desktop alone. A test that needs no display runs with DISPLAY and
# WAYLAND_DISPLAY taken out of its own environment, so that nothing it starts (SDL, a
# message box's helper process, a child program) can reach the desktop the suite was started
# from; a test that needs a display runs under platform/tests/with_xvfb.sh, which starts a
# private X server and points DISPLAY at it. The test zs_tests_leave_the_desktop_alone
# checks every test of the build for one or the other.
set(ZS_NO_DISPLAY "DISPLAY=unset:" "WAYLAND_DISPLAY=unset:")

# gtest_discover_tests for a test program that needs no display. The discovered tests get
# their environment from an include file run after they are added: gtest_discover_tests
# itself splits every list value of its PROPERTIES into separate arguments, so a second
# variable to set or unset would be lost.
#
# CTest runs each discovered case in a process of its own, which hides a case that leaves
# state behind for the next. So the whole program also runs once more, every case in one
# process in a shuffled order (test <prefix><target>.shuffled, label "shuffled"). GoogleTest
# prints the order's seed first; GTEST_RANDOM_SEED=<seed> repeats that order.
#   zs_discover_tests(<target> [TEST_PREFIX p] [DISCOVERY_TIMEOUT s] [TIMEOUT s]
#                     [ENVIRONMENT var=value...] [ENVIRONMENT_MODIFICATION var=op:value...])
function(zs_discover_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TEST_PREFIX;DISCOVERY_TIMEOUT;TIMEOUT"
                        "ENVIRONMENT;ENVIRONMENT_MODIFICATION")
  string(MAKE_C_IDENTIFIER "${target}_${arg_TEST_PREFIX}tests" list_var)
  set(discover TEST_LIST ${list_var})
  if(arg_TEST_PREFIX)
    list(APPEND discover TEST_PREFIX ${arg_TEST_PREFIX})
  endif()
  if(arg_DISCOVERY_TIMEOUT)
    list(APPEND discover DISCOVERY_TIMEOUT ${arg_DISCOVERY_TIMEOUT})
  endif()
  if(arg_TIMEOUT)
    list(APPEND discover PROPERTIES TIMEOUT ${arg_TIMEOUT})
  endif()
  gtest_discover_tests(${target} ${discover})

  set(modifications ${arg_ENVIRONMENT_MODIFICATION} ${ZS_NO_DISPLAY})
  set(environment_file ${CMAKE_CURRENT_BINARY_DIR}/${list_var}_environment.cmake)
  file(WRITE ${environment_file}
       "if(${list_var})\n"
       "  set_tests_properties(\${${list_var}} PROPERTIES\n"
       "    ENVIRONMENT [==[${arg_ENVIRONMENT}]==]\n"
       "    ENVIRONMENT_MODIFICATION [==[${modifications}]==])\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${environment_file})

  set(shuffled ${arg_TEST_PREFIX}${target}.shuffled)
  add_test(NAME ${shuffled} COMMAND ${target} --gtest_shuffle)
  set_tests_properties(${shuffled} PROPERTIES LABELS "shuffled" TIMEOUT 900
                       ENVIRONMENT "${arg_ENVIRONMENT}"
                       ENVIRONMENT_MODIFICATION "${modifications}")
endfunction()

# For tests added with add_test that need no display.
function(zs_no_display)
  set_property(TEST ${ARGN} APPEND PROPERTY ENVIRONMENT_MODIFICATION ${ZS_NO_DISPLAY})
endfunction()
