# Helpers for the test, benchmark and fuzz programs, once GoogleTest has been found.

# Test code is compiled to build quickly: no optimisation, line tables only. The code under
# test keeps the build's own flags, and the floating-point flags hold for both. Threads as GTK's
# flags ask for them, so that the tests that take those flags still match the precompiled
# headers.
set(SORVANTE_TEST_COMPILE_OPTIONS -O0 -g1 -pthread)
# No fuzzer runs test code: it is sanitized, not instrumented for the fuzzers' coverage.
if(SORVANTE_FUZZ)
  list(APPEND SORVANTE_TEST_COMPILE_OPTIONS -fno-sanitize=fuzzer-no-link)
endif()

# sorvante_compile_as_test(TARGET): compiles the target's sources as test code.
function(sorvante_compile_as_test target)
  target_compile_options(${target} PRIVATE ${SORVANTE_TEST_COMPILE_OPTIONS})
endfunction()

# The headers every test file takes first, precompiled once: the test framework and the
# standard headers that many tests use. None of them defines a macro that a test could meet by
# chance (X's, GL's and GTK's headers stay out), and every test file sees the same, so a file
# builds as it would alone, whichever files its folder holds. Two copies, since a
# precompiled header serves only code of its own kind: one for the object libraries of the
# test folders (position-independent code), one for the programs of their own (position-
# independent executables).
set(SORVANTE_TEST_PREFIX_HEADERS <gtest/gtest.h> <algorithm> <array> <chrono> <cmath>
    <cstdint> <cstdio> <cstdlib> <cstring> <fstream> <functional> <limits> <map> <memory>
    <set> <string> <thread> <utility> <vector>)
# Built only for the targets that take them.
add_library(sorvante_test_prefix OBJECT EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/test_prefix.cpp)
add_executable(sorvante_test_prefix_executable EXCLUDE_FROM_ALL
               ${CMAKE_CURRENT_LIST_DIR}/test_prefix.cpp)
foreach(target sorvante_test_prefix sorvante_test_prefix_executable)
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gtest_main)
  sorvante_compile_as_test(${target})
  target_precompile_headers(${target} PRIVATE ${SORVANTE_TEST_PREFIX_HEADERS})
endforeach()

# sorvante_use_test_prefix(TARGET): the target's C++ sources take the precompiled test headers.
function(sorvante_use_test_prefix target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_precompile_headers(${target} REUSE_FROM sorvante_test_prefix_executable)
  else()
    target_precompile_headers(${target} REUSE_FROM sorvante_test_prefix)
  endif()
endfunction()

# The main of every test program: with --test_file=NAME it runs only the tests of NAME.cpp.
add_library(sorvante_test_main OBJECT ${CMAKE_CURRENT_LIST_DIR}/test_main.cpp)
target_link_libraries(sorvante_test_main PUBLIC GTest::gtest)
sorvante_compile_as_test(sorvante_test_main)

# sorvante_add_test_program(PROGRAM LIBS ... [GL]): an empty test program that test files are
# linked into (sorvante_add_test_folder). A GL program's tests draw and need an X server; the
# first test of each of its suites is also run without one (drawing_tests_without_x_server).
function(sorvante_add_test_program program)
  cmake_parse_arguments(P "GL" "" "LIBS" ${ARGN})
  add_executable(${program})
  target_link_libraries(${program} PRIVATE ${P_LIBS} sorvante_test_main GTest::gtest GTest::gmock)
  sorvante_compile_as_test(${program})
  if(P_GL)
    set_property(GLOBAL APPEND PROPERTY SORVANTE_TEST_PROGRAMS_WITH_GL ${program})
  else()
    set_property(GLOBAL APPEND PROPERTY SORVANTE_TEST_PROGRAMS_WITHOUT_GL ${program})
  endif()
endfunction()

# sorvante_register_test(NAME PROGRAM ARGS ... [GL]): the test NAME runs PROGRAM with ARGS. A GL
# test draws and needs an X server (Xvfb in test.sh); it carries the label "gl" so that the
# sanitizer pass can leave it out. Fuzz builds run no tests, sanitizer builds do.
function(sorvante_register_test name program)
  cmake_parse_arguments(T "GL" "" "ARGS" ${ARGN})
  set_property(GLOBAL PROPERTY SORVANTE_TEST_PROGRAM_${name} ${program})
  if(SORVANTE_FUZZ AND NOT SORVANTE_SANITIZE)
    return()
  endif()
  add_test(NAME ${name} COMMAND ${program} ${T_ARGS})
  if(T_GL)
    set_tests_properties(${name} PROPERTIES LABELS gl)
  endif()
endfunction()

# sorvante_test_time_limit(NAME SECONDS): test NAME, declared before, needs a time limit above
# the default that test.sh gives every test (ctest --timeout), which holds for every other test.
function(sorvante_test_time_limit name seconds)
  set_tests_properties(${name} PROPERTIES TIMEOUT ${seconds})
endfunction()

# sorvante_test_program(NAME VAR): VAR is the program that runs test NAME, for what must be
# set on the link (link options, sources shared by several tests of one program).
function(sorvante_test_program name var)
  get_property(program GLOBAL PROPERTY SORVANTE_TEST_PROGRAM_${name})
  if(NOT program)
    message(FATAL_ERROR "No test program runs ${name}")
  endif()
  set(${var} ${program} PARENT_SCOPE)
endfunction()

# sorvante_add_test(NAME SOURCES ... LIBS ... [GL]): a test that is a program of its own.
function(sorvante_add_test name)
  cmake_parse_arguments(T "GL" "" "SOURCES;LIBS" ${ARGN})
  set(gl "")
  if(T_GL)
    set(gl GL)
  endif()
  sorvante_add_test_program(${name} LIBS ${T_LIBS} ${gl})
  target_sources(${name} PRIVATE ${T_SOURCES})
  sorvante_use_test_prefix(${name})
  sorvante_register_test(${name} ${name} ${gl})
endfunction()

# sorvante_add_test_groups(): after every test folder, the target sorvante_tests_without_gl
# builds the test programs that do not draw (and, through their dependencies, what they run),
# so that the sanitizer pass builds no more than it runs. What the object library of a test
# file or of a folder's fixtures depends on (the modules and programs its tests run) becomes a
# dependency of the program it is linked into, since building the program alone would not
# build it.
function(sorvante_add_test_groups)
  get_property(linked GLOBAL PROPERTY SORVANTE_LINKED_OBJECTS)
  foreach(pair ${linked})
    string(REPLACE "=" ";" pair ${pair})
    list(GET pair 0 objects)
    list(GET pair 1 program)
    get_target_property(dependencies ${objects} MANUALLY_ADDED_DEPENDENCIES)
    if(dependencies)
      add_dependencies(${program} ${dependencies})
    endif()
  endforeach()
  get_property(programs GLOBAL PROPERTY SORVANTE_TEST_PROGRAMS_WITHOUT_GL)
  add_custom_target(sorvante_tests_without_gl)
  if(programs)
    add_dependencies(sorvante_tests_without_gl ${programs})
  endif()

  # Drawing tests that find no X server end cleanly, skipped or failed as
  # SORVANTE_REQUIRE_DISPLAY asks, and never run the body: the first test of every suite of
  # every drawing program is run without a server (tests/platform/without_x_server.cmake), so
  # that each fixture's way out is taken once, beside a small fixture that shows it
  # (no_server_probe). The tests that start X servers of their own
  # (SORVANTE_TESTS_WITH_OWN_SERVER, gtest patterns) are left out: they do not look for one, and
  # some play the whole show. One that is not left out fails the run, since its server refuses
  # to start there (tests/private_x_server.h).
  get_property(drawing GLOBAL PROPERTY SORVANTE_TEST_PROGRAMS_WITH_GL)
  get_property(own_server GLOBAL PROPERTY SORVANTE_TESTS_WITH_OWN_SERVER)
  list(JOIN own_server ":" own_server)
  if(TARGET no_server_probe AND drawing AND (NOT SORVANTE_FUZZ OR SORVANTE_SANITIZE))
    set(files "$<TARGET_FILE:no_server_probe>")
    foreach(program ${drawing})
      list(APPEND files "$<TARGET_FILE:${program}>")
    endforeach()
    # Joined, so that the list stays one argument through sorvante_register_test.
    list(JOIN files "$<SEMICOLON>" files)
    sorvante_register_test(drawing_tests_without_x_server ${CMAKE_COMMAND}
      ARGS "-DPROGRAMS=${files}" "-DLEAVE_OUT=${own_server}"
           -DWORK=${CMAKE_BINARY_DIR}/tests/platform/without_x_server
           -P ${CMAKE_SOURCE_DIR}/tests/platform/without_x_server.cmake
      GL)
  endif()
endfunction()

# sorvante_add_benchmark(NAME SOURCES ... LIBS ...)
function(sorvante_add_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT SORVANTE_BENCHMARKS OR SORVANTE_SANITIZE OR SORVANTE_FUZZ)
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# sorvante_add_fuzzer(NAME SOURCES ... LIBS ... [RUNS n] [OPTIONS flag...] [LIKE_DEMO] [DISPLAY]):
# only in a SORVANTE_FUZZ build. The program is fuzz/NAME of the build; test.sh runs every fuzz_*
# target for a bounded number of runs: RUNS when given (a target whose runs are slow), else its
# default. The count and the OPTIONS (libFuzzer flags: limits of memory and time) go to
# fuzz/NAME.options, the flags test.sh passes. Seeds: see sorvante_add_fuzz_seeds.
# LIKE_DEMO links the target as the demo executable is linked (every class the executable
# registers); such a target also gets, in every build but the fuzz build, a stand-alone twin
# NAME_standalone made from the same sources and libraries with a plain entry point, through
# which the executable's class test checks what the link brought in (and which replays inputs).
# DISPLAY: the target draws and needs an X server (fuzz/NAME.display marks it for test.sh). Such
# a target also gets the test NAME_reports_timeouts (label "fuzz"): its driver draws each input
# for SORVANTE_FUZZ_SLOW_SECONDS at least when that is set, and the fuzzer must report the input
# as a timeout (cmake/fuzz_timeout_test.sh), which it does only if the timer's signal reaches
# its fuzzing thread.
function(sorvante_add_fuzzer name)
  cmake_parse_arguments(F "LIKE_DEMO;DISPLAY" "RUNS" "SOURCES;LIBS;OPTIONS" ${ARGN})
  if(NOT SORVANTE_FUZZ)
    if(F_LIKE_DEMO)
      set(twin ${name}_standalone)
      add_executable(${twin} ${F_SOURCES} ${CMAKE_SOURCE_DIR}/tests/player/fuzz_standalone_main.cpp)
      target_link_libraries(${twin} PRIVATE ${F_LIBS})
      sorvante_link_like_demo(${twin})
      set_property(GLOBAL APPEND PROPERTY SORVANTE_FUZZ_TWINS ${name})
    endif()
    return()
  endif()
  add_executable(${name} ${F_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  if(F_LIKE_DEMO)
    sorvante_link_like_demo(${name})
  endif()
  set(options "")
  if(F_RUNS)
    set(options "-runs=${F_RUNS}")
  endif()
  list(APPEND options ${F_OPTIONS})
  list(JOIN options " " options)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/fuzz/${name}.options CONTENT "${options}\n")
  if(F_DISPLAY)
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/fuzz/${name}.display CONTENT "\n")
    add_test(NAME ${name}_reports_timeouts
      COMMAND ${CMAKE_SOURCE_DIR}/cmake/fuzz_timeout_test.sh $<TARGET_FILE:${name}>
              ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name} ${CMAKE_BINARY_DIR}/fuzz/seeds/${name})
    # The slow input would run 120 s; the fuzzer must stop it after 2.
    set_tests_properties(${name}_reports_timeouts PROPERTIES LABELS fuzz)
    sorvante_test_time_limit(${name}_reports_timeouts 300)
  else()
    file(REMOVE ${CMAKE_BINARY_DIR}/fuzz/${name}.display)
  endif()
endfunction()

# sorvante_add_fuzz_seeds(NAME OUTPUTS file... COMMAND ... DEPENDS ...): seeds of fuzzer NAME
# made at build time by the command, run in fuzz/seeds/NAME/ of the build; OUTPUTS are files the
# command writes there. Building the fuzzer makes them. Seeds kept in the source tree go to
# tests/<folder>/corpus/NAME/. test.sh copies both into a scratch corpus, so no run writes to
# either.
function(sorvante_add_fuzz_seeds name)
  cmake_parse_arguments(S "" "" "OUTPUTS;COMMAND;DEPENDS" ${ARGN})
  if(NOT SORVANTE_FUZZ OR NOT TARGET ${name})
    return()
  endif()
  set(dir ${CMAKE_BINARY_DIR}/fuzz/seeds/${name})
  file(MAKE_DIRECTORY ${dir})
  list(TRANSFORM S_OUTPUTS PREPEND ${dir}/)
  add_custom_command(OUTPUT ${S_OUTPUTS} COMMAND ${S_COMMAND} WORKING_DIRECTORY ${dir}
                     DEPENDS ${S_DEPENDS} VERBATIM)
  add_custom_target(${name}_seeds DEPENDS ${S_OUTPUTS})
  add_dependencies(${name} ${name}_seeds)
endfunction()
