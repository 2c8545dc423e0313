# Test executables. Most of their build time goes into GoogleTest's headers and
# its macros, so the test sources (the files named *_test.cc) are compiled
# apart from the code under test:
# - without optimization and debugging information, which would only slow
#   their compilation: the code under test keeps the build type's flags;
# - with GoogleTest and the test driver precompiled once per build, in a
#   header that every test source reuses;
# - in the sanitized build, the sources of program tests without the
#   sanitizers: they only start the programs and compare what comes out, and
#   the programs themselves are built sanitized. Unit tests keep the
#   sanitizers, since the routines they test run in their own process.

# One precompiled header for the test sources compiled with the given options;
# the options are kept with it for those sources. The checked buffer routines
# need optimization, so they are left out.
function(add_test_header name)
  set(options ${ARGN} -U_FORTIFY_SOURCE)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/${name}.cc CONTENT "")
  add_library(${name} OBJECT ${CMAKE_BINARY_DIR}/${name}.cc)
  target_compile_options(${name} PRIVATE ${options})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE GTest::gtest)
  # Compiled as the executables' code is, not as a library's.
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_compile_options(${name} PRIVATE -fPIE)
  target_precompile_headers(${name} PRIVATE <gtest/gtest.h> [["testing/driver.h"]] [["common/latin1.h"]])
  set_target_properties(${name} PROPERTIES TEST_SOURCE_OPTIONS "${options}")
endfunction()

add_test_header(unit_test_header -O0 -g0)
if(SANITIZE)
  add_test_header(program_test_header -O0 -g0 -fno-sanitize=all)
  set(program_test_header program_test_header)
else()
  set(program_test_header unit_test_header)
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

# add_unit_test(name source...): a GoogleTest executable over the shared routines.
function(add_unit_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE common GTest::gtest_main)
  set_target_properties(${name} PROPERTIES EXERCICES_TEST_EXECUTABLE ON)
  use_test_header(${name} unit_test_header ${ARGN})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()

# add_program_test(name SOURCES source... PROGRAMS program...): a GoogleTest
# executable that runs the built programs through the test driver, which finds
# them in the one folder they are built into; the programs are built first.
function(add_program_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;PROGRAMS")
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE common testdriver GTest::gtest_main)
  set_target_properties(${name} PROPERTIES EXERCICES_TEST_EXECUTABLE ON)
  # Invocations name only the fields a case needs.
  target_compile_options(${name} PRIVATE -Wno-missing-field-initializers)
  use_test_header(${name} ${program_test_header} ${arg_SOURCES})
  add_dependencies(${name} ${arg_PROGRAMS})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()
