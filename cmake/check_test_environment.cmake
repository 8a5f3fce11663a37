# Fails when a test of the build could reach the user's desktop: every test must either
# take DISPLAY and WAYLAND_DISPLAY out of its environment (or set them empty, or have its
# command unset them) or run under with_xvfb.sh, its own X server (see
# test_environment.cmake).
#   cmake -DCTEST=<ctest> -DBUILD=<build folder> -P check_test_environment.cmake
execute_process(COMMAND ${CTEST} --test-dir ${BUILD} --show-only=json-v1
                OUTPUT_VARIABLE listing RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctest could not list the tests: ${errors}")
endif()

string(JSON count LENGTH "${listing}" tests)
set(open)
set(checked 0)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON name GET "${listing}" tests ${i} name)
  string(JSON command GET "${listing}" tests ${i} command)
  # A private X server, or both variables taken out by the command itself (cmake -E env).
  if(command MATCHES "with_xvfb\\.sh" OR
     (command MATCHES "\"--unset=DISPLAY\"" AND command MATCHES "\"--unset=WAYLAND_DISPLAY\""))
    math(EXPR checked "${checked} + 1")
    continue()
  endif()
  set(removed "")
  set(emptied "")
  string(JSON properties ERROR_VARIABLE none GET "${listing}" tests ${i} properties)
  if(NOT none)
    string(JSON property_count LENGTH "${properties}")
    if(property_count GREATER 0)
      math(EXPR last_property "${property_count} - 1")
      foreach(p RANGE ${last_property})
        string(JSON property GET "${properties}" ${p} name)
        if(property STREQUAL "ENVIRONMENT_MODIFICATION")
          string(JSON removed GET "${properties}" ${p} value)
        elseif(property STREQUAL "ENVIRONMENT")
          string(JSON emptied GET "${properties}" ${p} value)
        endif()
      endforeach()
    endif()
  endif()
  # Either taken out, or set to nothing, which names no display either.
  set(both "${removed} ${emptied}")
  if((both MATCHES "\"DISPLAY=unset:\"" OR both MATCHES "\"DISPLAY=\"") AND
     (both MATCHES "\"WAYLAND_DISPLAY=unset:\"" OR both MATCHES "\"WAYLAND_DISPLAY=\""))
    math(EXPR checked "${checked} + 1")
  else()
    list(APPEND open "${name}")
  endif()
endforeach()

if(open)
  list(JOIN open "\n  " lines)
  message(FATAL_ERROR "tests that keep the desktop's DISPLAY or WAYLAND_DISPLAY (clear both "
                      "with zs_discover_tests or zs_no_display, or run them under with_xvfb.sh):\n  ${lines}")
endif()
message(STATUS "all ${checked} tests leave the desktop alone")
