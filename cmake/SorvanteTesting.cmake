# Helpers for the test, benchmark and fuzz programs.
find_package(GTest REQUIRED)

# sorvante_add_test(NAME SOURCES ... LIBS ... [GL])
# A GL test draws and needs an X server (Xvfb in test.sh); it carries the label "gl"
# so that the sanitizer pass can leave it out.
function(sorvante_add_test name)
  cmake_parse_arguments(T "GL" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  if(SORVANTE_FUZZ)
    return()
  endif()
  add_test(NAME ${name} COMMAND ${name})
  if(T_GL)
    set_tests_properties(${name} PROPERTIES LABELS gl)
  else()
    set_property(GLOBAL APPEND PROPERTY SORVANTE_TESTS_WITHOUT_GL ${name})
  endif()
endfunction()

# sorvante_add_test_groups(): after every test folder, the target sorvante_tests_without_gl
# builds the test programs that do not draw (and, through their dependencies, what they run),
# so that the sanitizer pass builds no more than it runs.
function(sorvante_add_test_groups)
  get_property(tests GLOBAL PROPERTY SORVANTE_TESTS_WITHOUT_GL)
  add_custom_target(sorvante_tests_without_gl)
  if(tests)
    add_dependencies(sorvante_tests_without_gl ${tests})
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
# DISPLAY: the target draws and needs an X server (fuzz/NAME.display marks it for test.sh).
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
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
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
