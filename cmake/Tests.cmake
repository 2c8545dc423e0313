# The tests, in two GoogleTest executables:
# - unit_tests, the table-driven tests of the shared routines, which run in
#   its own process;
# - program_tests, which start the built programs through the test driver
#   (testing/driver.h) and compare what comes out.
#
# Each directory names its test sources with add_unit_tests and
# add_program_tests; add_test_executables, called once every directory has
# done so, builds the executables and registers their runs with CTest.
#
# Most of the tests' build time goes into GoogleTest's headers and the code
# its macros expand to, much of it the same from one test source to the next.
# So the test sources are compiled many to a translation unit (one for the
# unit tests, two for the program tests, which then compile side by side):
# each source is included there inside a namespace of its own, so that the
# helpers of different sources, which share names (Case, run...), stay apart,
# and the headers they include come first, outside any namespace (so a test
# source includes its headers unconditionally, at its top). They are
# compiled without optimization and debugging information, which would only
# slow their compilation; the code under test keeps the build type's flags.
#
# With EXERCICES_SANITIZED_TESTS on, every test also runs against the
# sanitized twins (cmake/Programs.cmake): unit_tests.sanitized is unit_tests
# built under the sanitizers, since the routines it tests run in its own
# process; program_tests runs a second time with EXERCICES_SANITIZED_PROGRAMS
# set, which points it at the twins of the programs.
#
# CTest runs each executable whole, or in shards (GoogleTest's
# GTEST_TOTAL_SHARDS and GTEST_SHARD_INDEX) so that a parallel run keeps
# every core busy. GoogleTest names each failing case in the output. To run
# some cases: bin/program_tests --gtest_filter='monnaie*'.

# Appends the given sources of the calling directory, as full paths, to a
# global list.
function(record_test_sources property)
  list(TRANSFORM ARGN PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  set_property(GLOBAL APPEND PROPERTY ${property} ${ARGN})
endfunction()

# add_unit_tests(source... [LINK library...]): tests of the shared routines;
# the libraries are those they test beside common.
function(add_unit_tests)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "" "LINK")
  record_test_sources(EXERCICES_UNIT_TEST_SOURCES ${arg_UNPARSED_ARGUMENTS})
  set_property(GLOBAL APPEND PROPERTY EXERCICES_UNIT_TEST_LIBRARIES ${arg_LINK})
endfunction()

# add_program_tests(source... PROGRAMS program...): tests that run the given
# programs, which are built before them.
function(add_program_tests)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "" "PROGRAMS")
  record_test_sources(EXERCICES_PROGRAM_TEST_SOURCES ${arg_UNPARSED_ARGUMENTS})
  set_property(GLOBAL APPEND PROPERTY EXERCICES_PROGRAM_TEST_PROGRAMS ${arg_PROGRAMS})
endfunction()

# Writes the translation units of a test executable into the build tree, at
# most per_unit test sources in each, and returns their names in result.
function(write_test_units result name per_unit)
  list(LENGTH ARGN count)
  math(EXPR units "(${count} + ${per_unit} - 1) / ${per_unit}")
  set(files)
  foreach(unit RANGE 1 ${units})
    set(includes)
    set(bodies)
    # Every units-th source, so that each unit takes some of each directory.
    math(EXPR first "${unit} - 1")
    foreach(index RANGE ${first} ${count} ${units})
      if(index EQUAL count)
        break()
      endif()
      list(GET ARGN ${index} source)
      file(STRINGS ${source} lines REGEX "^#include ")
      list(APPEND includes ${lines})
      file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
      string(MAKE_C_IDENTIFIER ${relative} space)
      string(APPEND bodies "namespace ${space} {\n#include \"${source}\"\n}  // namespace ${space}\n")
    endforeach()
    list(REMOVE_DUPLICATES includes)
    list(JOIN includes "\n" includes)
    set(file ${CMAKE_BINARY_DIR}/tests/${name}_${unit}.cc)
    # Rewritten only when it changes, so that a new configure rebuilds nothing.
    file(CONFIGURE OUTPUT ${file} CONTENT "${includes}\n\n${bodies}" @ONLY)
    list(APPEND files ${file})
  endforeach()
  set(${result} ${files} PARENT_SCOPE)
endfunction()

# The translation units of a test executable, sanitized or not, compiled
# apart from it so that they need not wait for the code they test to be built.
# The options of test code come after those of the target; the checked buffer
# routines need optimization, so they are left out.
function(add_test_units target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "SANITIZED" "" "")
  add_library(${target} OBJECT ${arg_UNPARSED_ARGUMENTS})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE GTest::gtest)
  if(arg_SANITIZED)
    sanitize(${target})
  endif()
  test_code(${target})
endfunction()

function(test_code target)
  target_compile_options(${target} PRIVATE -O0 -g0 -U_FORTIFY_SOURCE)
endfunction()

# Registers the run of a test executable in the given number of shards, with
# the given environment. A sanitized run takes several times as long as the
# plain one; its higher COST has a parallel CTest start it first, so that the
# last test to end is a short one.
function(add_test_run name executable shards)
  cmake_parse_arguments(PARSE_ARGV 3 arg "SANITIZED" "" "ENVIRONMENT")
  set(cost 1)
  if(arg_SANITIZED)
    set(cost 5)
  endif()
  if(shards LESS 2)
    add_test(NAME ${name} COMMAND ${executable})
    set_tests_properties(${name} PROPERTIES COST ${cost} ENVIRONMENT "${arg_ENVIRONMENT}")
    return()
  endif()
  math(EXPR last "${shards} - 1")
  foreach(shard RANGE ${last})
    math(EXPR number "${shard} + 1")
    set(shard_name ${name}-${number}of${shards})
    add_test(NAME ${shard_name} COMMAND ${executable})
    set_tests_properties(${shard_name} PROPERTIES COST ${cost}
      ENVIRONMENT "${arg_ENVIRONMENT};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${shard}")
  endforeach()
endfunction()

function(add_test_executables)
  get_property(unit_sources GLOBAL PROPERTY EXERCICES_UNIT_TEST_SOURCES)
  get_property(libraries GLOBAL PROPERTY EXERCICES_UNIT_TEST_LIBRARIES)
  get_property(program_sources GLOBAL PROPERTY EXERCICES_PROGRAM_TEST_SOURCES)
  get_property(programs GLOBAL PROPERTY EXERCICES_PROGRAM_TEST_PROGRAMS)
  list(REMOVE_DUPLICATES programs)

  write_test_units(units unit_tests 13 ${unit_sources})
  add_test_units(unit_test_units ${units})
  add_executable(unit_tests)
  target_link_libraries(unit_tests PRIVATE unit_test_units common ${libraries} GTest::gtest_main)
  set_target_properties(unit_tests PROPERTIES EXERCICES_TEST_EXECUTABLE ON)
  add_test_run(unit_tests unit_tests 1)
  if(EXERCICES_SANITIZED_TESTS)
    add_test_units(unit_test_units.sanitized ${units} SANITIZED)
    add_executable(unit_tests.sanitized)
    sanitized_twins(twins common ${libraries})
    target_link_libraries(unit_tests.sanitized PRIVATE unit_test_units.sanitized ${twins} GTest::gtest_main)
    sanitize(unit_tests.sanitized)
    set_target_properties(unit_tests.sanitized PROPERTIES EXERCICES_TEST_EXECUTABLE ON)
    add_test_run(unit_tests.sanitized unit_tests.sanitized 2 SANITIZED)
  endif()

  write_test_units(units program_tests 6 ${program_sources})
  add_test_units(program_test_units ${units})
  # Invocations name only the fields a case needs.
  target_compile_options(program_test_units PRIVATE -Wno-missing-field-initializers)
  target_compile_definitions(program_test_units PRIVATE SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_executable(program_tests)
  target_link_libraries(program_tests PRIVATE program_test_units common testdriver GTest::gtest_main)
  set_target_properties(program_tests PROPERTIES EXERCICES_TEST_EXECUTABLE ON)
  add_dependencies(program_tests ${programs})
  add_test_run(program_tests program_tests 2)
  if(EXERCICES_SANITIZED_TESTS)
    sanitized_twins(twins ${programs})
    add_dependencies(program_tests ${twins})
    add_test_run(program_tests.sanitized program_tests 8 SANITIZED ENVIRONMENT EXERCICES_SANITIZED_PROGRAMS=1)
  endif()
endfunction()
