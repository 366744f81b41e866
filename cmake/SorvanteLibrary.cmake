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
# alike are compiled several to a translation unit (sorvante_batch_test_files), each test file
# inside a namespace of its own (sorvante_write_test_batch): the names it keeps to itself
# (anonymous namespaces, statics, using-directives, its macros) never meet another file's, so
# adding, removing or renaming a file cannot break the build of another. What a test file
# declares must therefore belong to the file: it cannot specialise another namespace's template
# (std::hash), add what argument lookup must find beside an engine type (its PrintTo or
# operator<<), nor define what a header declares. gtest's test names stay global to the
# program: each TEST(Suite, Name) is unique in the folder. Fixtures (*_fixture.cpp) define what
# their headers declare and are not wrapped: all fixtures of a folder that compile alike share
# one translation unit, so their own names differ, and a clash between two of them is always
# reported naming both files. tests/README.md says the same for contributors.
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
  cmake_language(DEFER CALL sorvante_limit_test_times)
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

# sorvante_test_batch_command(VAR NAME SOURCES...): VAR is a source of the build folder, made
# at build time by sorvante_write_test_batch, that compiles the test files each inside a
# namespace of its own, so that no file-local name of one meets another's. Made again whenever
# a file changes.
set(SORVANTE_TEST_BATCH_SCRIPT ${CMAKE_CURRENT_LIST_FILE})
function(sorvante_test_batch_command var name)
  set(sources "")
  foreach(source ${ARGN})
    get_filename_component(source ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND sources ${source})
  endforeach()
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  add_custom_command(OUTPUT ${file}
    COMMAND ${CMAKE_COMMAND} -DSORVANTE_TEST_BATCH=${file} -DNAME=${name}
            -DSOURCE_ROOT=${CMAKE_SOURCE_DIR} "-DSOURCES=${sources}"
            -P ${SORVANTE_TEST_BATCH_SCRIPT}
    DEPENDS ${sources} ${SORVANTE_TEST_BATCH_SCRIPT}
    COMMENT "Writing ${name}.cpp" VERBATIM)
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

# sorvante_batch_test_files(): at the end of a test folder, its fixtures (all of a kind in one
# batch) and the files of each of its programs (in batches of SORVANTE_TEST_BATCH_SIZE, each
# file in a namespace of its own) are compiled together. Test files are batched when their
# object libraries compile alike (same properties, one source); each batch is an object library
# of its own, linked into the program, and the files' own object libraries are left out of the
# build. A file set apart by settings of its own is linked through its own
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
        sorvante_test_batch_command(file ${target} ${sources})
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
        # GCC takes each included test file for a header and warns that its fixtures' bases
        # sit in an anonymous namespace; in a batch every file is compiled once, as its own
        # translation unit would be.
        target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
        target_link_libraries(${program} PRIVATE ${target})
        set_property(GLOBAL APPEND PROPERTY SORVANTE_LINKED_OBJECTS ${target}=${program})
      endforeach()
    endforeach()
  endforeach()
endfunction()

# sorvante_write_test_batch(): run as a script at build time (cmake -DSORVANTE_TEST_BATCH=FILE
# -DNAME=BATCH -DSOURCE_ROOT=DIR -DSOURCES=a.cpp;b.cpp -P SorvanteLibrary.cmake), so that it
# follows every edit of the files. Writes FILE, a translation unit that compiles the test files
# each inside a namespace of its own. For each file, in order:
# - its preprocessor lines alone (includes, defines, conditions) at global scope, so that every
#   header it takes is read there once; inside the namespace the guards then leave them out;
# - the macros it defines or undefines are saved before it and restored after each of the two
#   readings, so that none reaches the next file;
# - each named namespace it opens also sees the global namespace of that name, so that a file
#   written inside the engine's namespace still finds the engine's names;
# - the file itself, included inside the namespace.
# FILE is rewritten only when its text changes.

# The characters that CMake's lists treat specially stand for themselves as control characters,
# which source text does not hold.
string(ASCII 1 batch_backslash)
string(ASCII 2 batch_semicolon)
string(ASCII 3 batch_open)
string(ASCII 4 batch_close)

function(sorvante_batch_escape var text)
  string(REPLACE "\\" "${batch_backslash}" text "${text}")
  string(REPLACE ";" "${batch_semicolon}" text "${text}")
  string(REPLACE "[" "${batch_open}" text "${text}")
  string(REPLACE "]" "${batch_close}" text "${text}")
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

function(sorvante_batch_unescape var text)
  string(REPLACE "${batch_backslash}" "\\" text "${text}")
  string(REPLACE "${batch_semicolon}" ";" text "${text}")
  string(REPLACE "${batch_open}" "[" text "${text}")
  string(REPLACE "${batch_close}" "]" text "${text}")
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

function(sorvante_write_test_batch)
  set(OUTPUT ${SORVANTE_TEST_BATCH})
  foreach(variable NAME SOURCE_ROOT SOURCES)
    if(NOT DEFINED ${variable})
      message(FATAL_ERROR "sorvante_write_test_batch: ${variable} is not set")
    endif()
  endforeach()
  set(keywords "include|define|undef|if|ifdef|ifndef|elif|elifdef|elifndef|else|endif")
  set(directive_regex "^[ \t]*#[ \t]*(${keywords})([^A-Za-z0-9_]|$)")

  set(text "// Compiled together: ${NAME}, each file in a namespace of its own.\n")
  foreach(source IN LISTS SOURCES)
    file(RELATIVE_PATH relative "${SOURCE_ROOT}" "${source}")
    get_filename_component(source_dir "${source}" DIRECTORY)
    get_filename_component(stem "${source}" NAME_WE)
    string(MAKE_C_IDENTIFIER "sorvante_test_file_${stem}" space)

    file(READ "${source}" content)
    sorvante_batch_escape(content "${content}")
    string(REPLACE "\r" "" content "${content}")
    string(REPLACE "\n" ";" lines "${content}")

    set(directives "")
    set(macros "")
    set(namespaces "")
    set(pending "")
    foreach(line IN LISTS lines)
      # A line ending in a backslash goes on in the next one.
      string(APPEND pending "${line}")
      if(pending MATCHES "${batch_backslash}$")
        string(APPEND pending "\n")
        continue()
      endif()
      set(line "${pending}")
      set(pending "")
      if(line MATCHES "^namespace[ \t]+([A-Za-z_][A-Za-z0-9_:]*)[ \t]*{")
        string(REPLACE "::" ";" parts "${CMAKE_MATCH_1}")
        set(prefix "")
        foreach(part IN LISTS parts)
          if(NOT prefix STREQUAL "")
            set(prefix "${prefix}::${part}")
          else()
            set(prefix "${part}")
          endif()
          list(APPEND namespaces "${prefix}")
        endforeach()
        continue()
      endif()
      if(NOT line MATCHES "${directive_regex}")
        continue()
      endif()
      set(keyword "${CMAKE_MATCH_1}")
      if(keyword STREQUAL "define" OR keyword STREQUAL "undef")
        if(line MATCHES "^[ \t]*#[ \t]*[a-z]+[ \t]+([A-Za-z_][A-Za-z0-9_]*)")
          list(APPEND macros "${CMAKE_MATCH_1}")
        endif()
      elseif(keyword STREQUAL "include"
             AND line MATCHES "^([ \t]*#[ \t]*include[ \t]*)\"([^\"]+)\"(.*)$")
        # A quoted header next to the file is found from the batch by its path below the root.
        set(head "${CMAKE_MATCH_1}")
        set(name "${CMAKE_MATCH_2}")
        set(tail "${CMAKE_MATCH_3}")
        sorvante_batch_unescape(plain_name "${name}")
        if(EXISTS "${source_dir}/${plain_name}" AND NOT IS_DIRECTORY "${source_dir}/${plain_name}")
          file(RELATIVE_PATH name "${SOURCE_ROOT}" "${source_dir}/${plain_name}")
          sorvante_batch_escape(name "${name}")
          set(line "${head}\"${name}\"${tail}")
        endif()
      endif()
      string(APPEND directives "${line}\n")
    endforeach()
    list(REMOVE_DUPLICATES macros)
    list(REMOVE_DUPLICATES namespaces)
    sorvante_batch_unescape(directives "${directives}")

    string(APPEND text "\n// ${relative}\n")
    foreach(macro IN LISTS macros)
      string(APPEND text "#pragma push_macro(\"${macro}\")\n")
    endforeach()
    string(APPEND text "${directives}")
    # Back to the macros as they stood before the file, for the file itself.
    foreach(macro IN LISTS macros)
      string(APPEND text "#pragma pop_macro(\"${macro}\")\n#pragma push_macro(\"${macro}\")\n")
    endforeach()
    foreach(namespace IN LISTS namespaces)
      string(APPEND text "namespace ${namespace} {}\n")
    endforeach()
    string(APPEND text "namespace ${space} {\n")
    foreach(namespace IN LISTS namespaces)
      string(APPEND text "namespace ${namespace} { using namespace ::${namespace}; }\n")
    endforeach()
    string(APPEND text "#include \"${relative}\"\n")
    string(APPEND text "}  // namespace ${space}\n")
    foreach(macro IN LISTS macros)
      string(APPEND text "#pragma pop_macro(\"${macro}\")\n")
    endforeach()
  endforeach()

  set(old "")
  if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE "${OUTPUT}" "${text}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND SORVANTE_TEST_BATCH)
  cmake_policy(VERSION 3.25)
  sorvante_write_test_batch()
endif()
