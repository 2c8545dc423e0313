# The thirteen programs.
#
# add_program(name source... [LINK library...]) builds one of them and records
# its name and directory, in the order of the calls, in the global property
# EXERCICES_PROGRAMS. Everything that needs the list of the programs takes it
# from there: the install, the tests, and through programs.txt in the build
# tree, the demo and the benchmark.

function(add_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "FOR_TESTS" "" "LINK")
  add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${arg_LINK})
  file(RELATIVE_PATH directory ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(GLOBAL APPEND PROPERTY EXERCICES_PROGRAMS ${name})
  set_property(GLOBAL PROPERTY EXERCICES_PROGRAM_DIRECTORY_${name} ${directory})
  if(WASI)
    make_wasm_program(${name})
  endif()
endfunction()

# The directory of a recorded program, relative to the top of the tree.
function(program_directory result name)
  get_property(directory GLOBAL PROPERTY EXERCICES_PROGRAM_DIRECTORY_${name})
  set(${result} ${directory} PARENT_SCOPE)
endfunction()

# Writes programs.txt in the build tree, once every program is added: one line
# per program, "directory name", in the order of the course.
function(write_program_list)
  get_property(programs GLOBAL PROPERTY EXERCICES_PROGRAMS)
  set(lines)
  foreach(program IN LISTS programs)
    program_directory(directory ${program})
    string(APPEND lines "${directory} ${program}\n")
  endforeach()
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/programs.txt CONTENT "${lines}")
endfunction()
