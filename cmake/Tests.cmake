# add_unit_test(name source...): a GoogleTest executable over the shared routines.
function(add_unit_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE common GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()

# add_program_test(name SOURCES source... PROGRAMS program...): a GoogleTest
# executable that runs the built programs through the test driver, which finds
# them in the one folder they are built into; the programs are built first.
function(add_program_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;PROGRAMS")
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE common testdriver GTest::gtest_main)
  # Invocations name only the fields a case needs.
  target_compile_options(${name} PRIVATE -Wno-missing-field-initializers)
  add_dependencies(${name} ${arg_PROGRAMS})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()
