# Test executables and how CTest runs them.
#
# Most of the tests' build time goes into GoogleTest's headers and macros, so
# the test sources (the files named *_test.cc) are compiled apart from the
# code under test:
# - without optimization and debugging information, which would only slow
#   their compilation: the code under test keeps the build type's flags;
# - with GoogleTest and the test driver precompiled once, in a header that
#   every test source reuses.
#
# With EXERCICES_SANITIZED_TESTS on, every test also runs against the
# sanitized twins (cmake/Programs.cmake). A unit test is then built a second
# time, sanitized, since the routines it tests run in its own process. A
# program test is built once: it only starts the programs and compares what
# comes out, so it runs a second time with EXERCICES_SANITIZED_PROGRAMS set,
# which points it at the twins.
#
# CTest runs each test executable whole (GoogleTest reports each failing case
# in the output), or in shards, GoogleTest's GTEST_TOTAL_SHARDS and
# GTEST_SHARD_INDEX, when it takes long enough to hold back a parallel run.
# One run of the executable per case would start it hundreds of times.

# One precompiled header for the test sources, sanitized or not; its options
# are kept with it for those sources, and come after those of the target. The
# checked buffer routines need optimization, so they are left out.
function(add_test_header name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "SANITIZED" "" "")
  set(options -O0 -g0 -U_FORTIFY_SOURCE)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/test_header.cc CONTENT "")
  add_library(${name} OBJECT ${CMAKE_BINARY_DIR}/test_header.cc)
  if(arg_SANITIZED)
    sanitize(${name})
  endif()
  target_compile_options(${name} PRIVATE ${options})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE GTest::gtest)
  # Compiled as the executables' code is, not as a library's.
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_compile_options(${name} PRIVATE -fPIE)
  target_precompile_headers(${name} PRIVATE <gtest/gtest.h> [["testing/driver.h"]] [["common/latin1.h"]])
  set_target_properties(${name} PROPERTIES TEST_SOURCE_OPTIONS "${options}")
endfunction()

add_test_header(test_header)
if(EXERCICES_SANITIZED_TESTS)
  add_test_header(test_header.sanitized SANITIZED)
endif()

# Gives the test sources among a test target's sources the precompiled header
# and its options; the other sources, code under test, are built as anywhere
# else.
function(use_test_header target header)
  target_precompile_headers(${target} REUSE_FROM ${header})
  get_target_property(options ${header} TEST_SOURCE_OPTIONS)
  foreach(source IN LISTS ARGN)
    if(source MATCHES "_test\\.cc$")
      set_property(SOURCE ${source} APPEND PROPERTY COMPILE_OPTIONS ${options})
    else()
      set_property(SOURCE ${source} PROPERTY SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
endfunction()

# Registers the run of a test executable, in SHARDS parts if more than one,
# with the given environment. A sanitized run takes several times as long as
# the plain one; its higher COST has a parallel CTest start it first, so that
# the last test to end is a short one.
function(add_test_run name executable)
  cmake_parse_arguments(PARSE_ARGV 2 arg "SANITIZED" "SHARDS" "ENVIRONMENT")
  set(cost 1)
  if(arg_SANITIZED)
    set(cost 5)
  endif()
  if(NOT arg_SHARDS OR arg_SHARDS LESS 2)
    add_test(NAME ${name} COMMAND ${executable})
    set_tests_properties(${name} PROPERTIES COST ${cost} ENVIRONMENT "${arg_ENVIRONMENT}")
    return()
  endif()
  math(EXPR last "${arg_SHARDS} - 1")
  foreach(shard RANGE ${last})
    math(EXPR number "${shard} + 1")
    set(shard_name ${name}-${number}of${arg_SHARDS})
    add_test(NAME ${shard_name} COMMAND ${executable})
    set_tests_properties(${shard_name} PROPERTIES COST ${cost}
      ENVIRONMENT "${arg_ENVIRONMENT};GTEST_TOTAL_SHARDS=${arg_SHARDS};GTEST_SHARD_INDEX=${shard}")
  endforeach()
endfunction()

# add_unit_test(name source... [LINK library...] [SHARDS n]): a GoogleTest
# executable over the shared routines (common, and the libraries given).
function(add_unit_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SHARDS" "LINK")
  set(sources ${arg_UNPARSED_ARGUMENTS})
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE common ${arg_LINK} GTest::gtest_main)
  set_target_properties(${name} PROPERTIES EXERCICES_TEST_EXECUTABLE ON)
  use_test_header(${name} test_header ${sources})
  add_test_run(${name} ${name} SHARDS ${arg_SHARDS})
  if(EXERCICES_SANITIZED_TESTS)
    add_executable(${name}.sanitized ${sources})
    sanitized_twins(twins common ${arg_LINK})
    target_link_libraries(${name}.sanitized PRIVATE ${twins} GTest::gtest_main)
    set_target_properties(${name}.sanitized PROPERTIES EXERCICES_TEST_EXECUTABLE ON)
    sanitize(${name}.sanitized)
    use_test_header(${name}.sanitized test_header.sanitized ${sources})
    add_test_run(${name}.sanitized ${name}.sanitized SANITIZED SHARDS ${arg_SHARDS})
  endif()
endfunction()

# add_program_test(name SOURCES source... PROGRAMS program... [SHARDS n]): a
# GoogleTest executable that runs the built programs through the test driver,
# which finds them in the one folder they are built into; the programs, and
# their twins, are built first.
function(add_program_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SHARDS" "SOURCES;PROGRAMS")
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE common testdriver GTest::gtest_main)
  set_target_properties(${name} PROPERTIES EXERCICES_TEST_EXECUTABLE ON)
  # Invocations name only the fields a case needs.
  target_compile_options(${name} PRIVATE -Wno-missing-field-initializers)
  use_test_header(${name} test_header ${arg_SOURCES})
  add_dependencies(${name} ${arg_PROGRAMS})
  add_test_run(${name} ${name} SHARDS ${arg_SHARDS})
  if(EXERCICES_SANITIZED_TESTS)
    sanitized_twins(twins ${arg_PROGRAMS})
    add_dependencies(${name} ${twins})
    add_test_run(${name}.sanitized ${name} SANITIZED SHARDS ${arg_SHARDS} ENVIRONMENT EXERCICES_SANITIZED_PROGRAMS=1)
  endif()
endfunction()
