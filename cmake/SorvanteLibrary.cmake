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
# sorvante_test_program gives the program that runs a test. Files whose object libraries end up
# alike are compiled several to a translation unit (sorvante_batch_test_files), so the names a
# file keeps to itself (anonymous namespaces, statics, macros) differ from those of the other
# files of its folder.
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
    set_property(DIRECTORY APPEND PROPERTY SORVANTE_FOLDER_TEST_FILES ${stem}=${program})
    sorvante_register_test(${stem} ${program} ARGS --test_file=${stem} ${gl})
  endforeach()
  # The folder's own settings for its files come after this call: the files are batched once
  # the folder is done.
  cmake_language(DEFER CALL sorvante_batch_test_files)
endfunction()

# Test files are compiled a few to a translation unit, so that the headers they share (the test
# framework's above all) are parsed once a batch instead of once a file.
set(SORVANTE_TEST_BATCH_SIZE 8)

# The properties that decide how a test file's object library compiles it.
set(SORVANTE_TEST_COMPILE_PROPERTIES COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FEATURES
    INCLUDE_DIRECTORIES LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)

# sorvante_test_batch_file(VAR NAME SOURCES...): VAR is a source of the build folder that
# includes the sources by their path below the source tree, so that its text (and so its cache
# entry) is the same in every clone. Rewritten only when it changes.
function(sorvante_test_batch_file var name)
  set(text "// Compiled together: ${name}.\n")
  foreach(source ${ARGN})
    get_filename_component(source ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(RELATIVE_PATH source ${CMAKE_SOURCE_DIR} ${source})
    string(APPEND text "#include \"${source}\"\n")
  endforeach()
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  file(CONFIGURE OUTPUT ${file} CONTENT "${text}")
  set(${var} ${file} PARENT_SCOPE)
endfunction()

# sorvante_test_batch_key(VAR SOURCE): VAR is what sets SOURCE apart from the others of its
# target: the source itself when it has compile settings of its own (it is then compiled alone),
# else whether it takes the GL extension loader's header, which must come before the plain GL
# header (such files are batched only with each other).
function(sorvante_test_batch_key var source)
  foreach(property COMPILE_DEFINITIONS COMPILE_OPTIONS INCLUDE_DIRECTORIES)
    get_source_file_property(value ${source} ${property})
    if(value)
      set(${var} ${source} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  file(STRINGS ${source} loader REGEX "^#include <GL/glew\\.h>")
  set(${var} "loader=${loader}" PARENT_SCOPE)
endfunction()

# sorvante_batch_test_files(): at the end of a test folder, its fixtures and the files of
# each of its programs are compiled in batches of SORVANTE_TEST_BATCH_SIZE. Test files are
# batched when their object libraries compile alike (same properties, one source); each batch is
# an object library of its own, linked into the program, and the files' own object libraries are
# left out of the build. A file set apart by settings of its own is linked through its own
# object library, as before.
function(sorvante_batch_test_files)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(fixtures ${folder}_test_fixtures)
  if(TARGET ${fixtures})
    get_target_property(sources ${fixtures} SOURCES)
    set(keys "")
    foreach(source ${sources})
      sorvante_test_batch_key(key ${source})
      string(MD5 key "${key}")
      list(APPEND keys ${key})
      list(APPEND sources_${key} ${source})
    endforeach()
    list(REMOVE_DUPLICATES keys)
    set(batched "")
    set(batch_count 0)
    foreach(key ${keys})
      list(LENGTH sources_${key} count)
      if(count EQUAL 1)
        list(APPEND batched ${sources_${key}})
      else()
        math(EXPR batch_count "${batch_count} + 1")
        sorvante_test_batch_file(file ${fixtures}_batch_${batch_count} ${sources_${key}})
        list(APPEND batched ${file})
      endif()
    endforeach()
    set_property(TARGET ${fixtures} PROPERTY SOURCES ${batched})
  endif()

  get_property(entries DIRECTORY PROPERTY SORVANTE_FOLDER_TEST_FILES)
  set(programs "")
  foreach(entry ${entries})
    string(REPLACE "=" ";" entry ${entry})
    list(GET entry 0 stem)
    list(GET entry 1 program)
    list(APPEND programs ${program})
    list(APPEND stems_${program} ${stem})
  endforeach()
  list(REMOVE_DUPLICATES programs)
  foreach(program ${programs})
    set(keys "")
    foreach(stem ${stems_${program}})
      get_target_property(sources ${stem} SOURCES)
      list(LENGTH sources source_count)
      if(source_count EQUAL 1)
        sorvante_test_batch_key(signature ${sources})
        foreach(property ${SORVANTE_TEST_COMPILE_PROPERTIES})
          get_target_property(value ${stem} ${property})
          string(APPEND signature ";${property}=${value}")
        endforeach()
      else()
        set(signature ${stem})
      endif()
      string(MD5 key "${signature}")
      list(APPEND keys ${key})
      list(APPEND group_${program}_${key} ${stem})
    endforeach()
    list(REMOVE_DUPLICATES keys)
    set(batch_count 0)
    foreach(key ${keys})
      set(group ${group_${program}_${key}})
      list(LENGTH group group_size)
      if(group_size EQUAL 1)
        target_link_libraries(${program} PRIVATE ${group})
        set_property(GLOBAL APPEND PROPERTY SORVANTE_LINKED_OBJECTS ${group}=${program})
        continue()
      endif()
      # Batches of about the same size.
      math(EXPR batches "(${group_size} + ${SORVANTE_TEST_BATCH_SIZE} - 1) / ${SORVANTE_TEST_BATCH_SIZE}")
      math(EXPR size "(${group_size} + ${batches} - 1) / ${batches}")
      math(EXPR last "${group_size} - 1")
      foreach(first RANGE 0 ${last} ${size})
        list(SUBLIST group ${first} ${size} batch)
        math(EXPR batch_count "${batch_count} + 1")
        set(target ${program}_batch_${batch_count})
        set(sources "")
        set(dependencies "")
        foreach(stem ${batch})
          get_target_property(source ${stem} SOURCES)
          list(APPEND sources ${source})
          get_target_property(stem_dependencies ${stem} MANUALLY_ADDED_DEPENDENCIES)
          if(stem_dependencies)
            list(APPEND dependencies ${stem_dependencies})
          endif()
          set_target_properties(${stem} PROPERTIES EXCLUDE_FROM_ALL TRUE)
        endforeach()
        sorvante_test_batch_file(file ${target} ${sources})
        add_library(${target} OBJECT ${file})
        list(GET batch 0 model)
        foreach(property ${SORVANTE_TEST_COMPILE_PROPERTIES})
          get_target_property(value ${model} ${property})
          if(value)
            set_property(TARGET ${target} PROPERTY ${property} "${value}")
          endif()
        endforeach()
        if(dependencies)
          list(REMOVE_DUPLICATES dependencies)
          add_dependencies(${target} ${dependencies})
        endif()
        target_link_libraries(${program} PRIVATE ${target})
        set_property(GLOBAL APPEND PROPERTY SORVANTE_LINKED_OBJECTS ${target}=${program})
      endforeach()
    endforeach()
  endforeach()
endfunction()
