# Every test of the build has the time limit of its kind, or one that its declaration gave it,
# so that none that hangs can hold the run and none runs under a limit meant for another kind:
# reads the build's test list as ctest gives it (--show-only=json-v1) and names each test whose
# limit is neither. A test labelled "gl" draws; its kind's limit is GL_LIMIT, every other's LIMIT.
# OWN_LIMITS is the file that lists the limits given on purpose (sorvante_test_time_limit), a
# line NAME=SECONDS each.
#   cmake -DCTEST=ctest -DBUILD=folder -DLIMIT=s -DGL_LIMIT=s -DOWN_LIMITS=file -P time_limits.cmake

cmake_minimum_required(VERSION 3.19)
execute_process(COMMAND ${CTEST} --test-dir ${BUILD} --show-only=json-v1
                RESULT_VARIABLE result OUTPUT_VARIABLE json ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ctest could not list the tests: ${errors}")
endif()
file(STRINGS ${OWN_LIMITS} own_limits)
string(JSON count LENGTH "${json}" tests)
if(count EQUAL 0)
  message(FATAL_ERROR "ctest lists no test")
endif()
set(wrong "")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON name GET "${json}" tests ${i} name)
  set(limit "none")
  set(expected ${LIMIT})
  string(JSON properties ERROR_VARIABLE none LENGTH "${json}" tests ${i} properties)
  if(NOT none)
    math(EXPR last_property "${properties} - 1")
    foreach(p RANGE ${last_property})
      string(JSON property GET "${json}" tests ${i} properties ${p} name)
      if(property STREQUAL "TIMEOUT")
        string(JSON limit GET "${json}" tests ${i} properties ${p} value)
      elseif(property STREQUAL "LABELS")
        string(JSON labels GET "${json}" tests ${i} properties ${p} value)
        if(labels MATCHES "\"gl\"")
          set(expected ${GL_LIMIT})
        endif()
      endif()
    endforeach()
  endif()
  foreach(own ${own_limits})
    if(own MATCHES "^${name}=(.*)$")
      set(expected ${CMAKE_MATCH_1})
    endif()
  endforeach()
  # ctest gives seconds as a real number.
  if(limit STREQUAL "none" OR NOT limit EQUAL expected)
    list(APPEND wrong "${name} (${limit}, not ${expected})")
  endif()
endforeach()
if(wrong)
  list(JOIN wrong ", " wrong)
  message(FATAL_ERROR "Tests whose time limit (TIMEOUT, s) is not that of their kind nor one "
                      "given with sorvante_test_time_limit: ${wrong}")
endif()
message(STATUS "${count} tests, each with the time limit of its kind or its own")
