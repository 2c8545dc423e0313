# The tests: each test source is a GoogleTest executable of its own, named
# after the source, and every case in it is a CTest test under its own name
# (gtest_discover_tests), so that `ctest -R Monnaie1` runs those cases.
#
#   add_unit_tests(source... [LINK library...])
#     table-driven tests of the shared routines, linked with common and the
#     given libraries; the routines run in the test's own process.
#   add_program_tests(source... PROGRAMS program...)
#     tests that start the given programs through the test driver
#     (testing/driver.h) and compare what comes out; the programs are built
#     before them.
#
# The test code itself is compiled without optimization, which would only
# slow its build; the code under test keeps the build type's flags. The
# GoogleTest header, which takes most of a test's compilation, is precompiled
# once for all of them.
include(GoogleTest)

add_library(gtest_header OBJECT ${PROJECT_SOURCE_DIR}/testing/gtest_header.cc)
# Compiled as the executables that reuse its header are, position-independent
# for an executable rather than for a library: a precompiled header serves
# only compilations with the same options.
set_target_properties(gtest_header PROPERTIES POSITION_INDEPENDENT_CODE OFF)
target_compile_options(gtest_header PRIVATE -O0 ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
target_link_libraries(gtest_header PRIVATE GTest::gtest)
target_precompile_headers(gtest_header PRIVATE <gtest/gtest.h>)

function(add_test_executable name source)
  add_executable(${name} ${source})
  target_compile_options(${name} PRIVATE -O0)
  target_precompile_headers(${name} REUSE_FROM gtest_header)
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest_main)
  # Several cases of a program test may each run a program for seconds under
  # the sanitizers or an emulator.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

function(add_unit_tests)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "" "LINK")
  foreach(source IN LISTS arg_UNPARSED_ARGUMENTS)
    get_filename_component(name ${source} NAME_WE)
    add_test_executable(${name} ${source} common ${arg_LINK})
  endforeach()
endfunction()

function(add_program_tests)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "" "PROGRAMS")
  foreach(source IN LISTS arg_UNPARSED_ARGUMENTS)
    get_filename_component(name ${source} NAME_WE)
    add_test_executable(${name} ${source} testdriver common)
    # Invocations name only the fields a case needs.
    target_compile_options(${name} PRIVATE -Wno-missing-field-initializers)
    target_compile_definitions(${name} PRIVATE SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    add_dependencies(${name} ${arg_PROGRAMS})
  endforeach()
endfunction()
