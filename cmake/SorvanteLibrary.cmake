# sorvante_add_library(NAME [DEPS ...]): a static library of every .cpp in the calling folder.
# Nothing is created while the folder has no sources yet.
function(sorvante_add_library name)
  cmake_parse_arguments(L "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  if(L_DEPS)
    target_link_libraries(${name} PUBLIC ${L_DEPS})
  endif()
  if(L_PRIVATE_DEPS)
    target_link_libraries(${name} PRIVATE ${L_PRIVATE_DEPS})
  endif()
endfunction()

# sorvante_add_test_folder(LIBS ... [ALONE NAME...] [EACH_ALONE]): every *_test.cpp in the
# calling folder is a test named after its file; *_gl_test.cpp ones draw and are labelled "gl".
# Shared helpers are *_fixture.cpp. The files are linked into two programs, <folder>_tests and
# <folder>_gl_tests (one link each instead of one a file), which run one file's tests at a time
# (--test_file), so each file stays a test of its own. A file's own target, named after it, is
# an object library: compile definitions, include folders, sources, libraries and dependencies
# set on it reach its program. A test that needs a link of its own (link options, whole-archive
# overrides) is named in ALONE, or the folder says EACH_ALONE: it is then a program of its own.
# sorvante_test_program gives the program that runs a test. Every test file and every fixture is
# a translation unit of its own, so that each builds as it would alone, whatever its neighbours
# and its name; the test framework and the standard headers the tests share come precompiled
# (sorvante_use_test_prefix). gtest's test names are global to the program: each
# TEST(Suite, Name) is unique in the folder, and what a file defines outside an anonymous
# namespace must not clash with another file's. tests/README.md says the same for contributors.
function(sorvante_add_test_folder)
  cmake_parse_arguments(F "EACH_ALONE" "" "LIBS;ALONE" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(GLOB fixtures CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_fixture.cpp)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(libs ${F_LIBS})
  if(fixtures)
    # Compiled once for the folder, not once for every test program.
    add_library(${folder}_test_fixtures OBJECT ${fixtures})
    target_link_libraries(${folder}_test_fixtures PUBLIC ${F_LIBS} GTest::gtest GTest::gmock)
    sorvante_compile_as_test(${folder}_test_fixtures)
    sorvante_use_test_prefix(${folder}_test_fixtures)
    # The fixture library passes the folder's libraries on, so they are named once.
    set(libs ${folder}_test_fixtures)
  endif()
  foreach(test ${tests})
    get_filename_component(stem ${test} NAME_WE)
    set(gl "")
    set(program ${folder}_tests)
    if(stem MATCHES "_gl_test$")
      set(gl GL)
      set(program ${folder}_gl_tests)
    endif()
    if(F_EACH_ALONE OR stem IN_LIST F_ALONE)
      sorvante_add_test(${stem} SOURCES ${test} LIBS ${libs} ${gl})
      continue()
    endif()
    if(NOT TARGET ${program})
      # Object libraries pass their objects only to the targets that link them directly, so
      # the program links the fixtures itself.
      sorvante_add_test_program(${program} LIBS ${libs} ${gl})
      if(fixtures)
        set_property(GLOBAL APPEND PROPERTY SORVANTE_LINKED_OBJECTS
                     ${folder}_test_fixtures=${program})
      endif()
    endif()
    add_library(${stem} OBJECT ${test})
    target_link_libraries(${stem} PRIVATE ${libs} GTest::gtest GTest::gmock)
    sorvante_compile_as_test(${stem})
    sorvante_use_test_prefix(${stem})
    target_link_libraries(${program} PRIVATE ${stem})
    # What the folder makes the file's build depend on, its program's build must too.
    set_property(GLOBAL APPEND PROPERTY SORVANTE_LINKED_OBJECTS ${stem}=${program})
    sorvante_register_test(${stem} ${program} ARGS --test_file=${stem} ${gl})
  endforeach()
endfunction()
