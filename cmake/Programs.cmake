# The programs and the routines they link.
#
# add_routines(name source... [LINK library...]) declares a static library of
# routines, add_program(name source... [LINK library...] [FOR_TESTS]) a
# program. The names of the programs are recorded, in order, in the global
# property EXERCICES_PROGRAMS, except those of the programs that only the
# tests run (FOR_TESTS). With
# EXERCICES_SANITIZED_TESTS on, each also gets a sanitized twin, name.sanitized:
# the same sources built with AddressSanitizer and UndefinedBehaviorSanitizer,
# linked with the twins of its libraries. The twins of the programs are built
# into bin/sanitized/ under the programs' own names, so that one build runs
# every test against the programs both as they are and under the sanitizers.

option(EXERCICES_SANITIZED_TESTS
       "Also build the programs and routines under AddressSanitizer and UndefinedBehaviorSanitizer, and run every test against them too"
       OFF)

set(EXERCICES_SANITIZER_OPTIONS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)

# Makes target a sanitized twin. Its code is not optimized, so that a report
# points at the line as written, and it goes without the checked variants of
# the C library's buffer routines, which need the optimizer and whose checks
# the sanitizers make anyway. The sanitizer runtimes are linked in statically:
# as shared libraries they would each bring several megabytes of zeroed data,
# which the leak check at exit reads through, page by page, at every run of a
# program, for about two thirds of the cost of the run.
function(sanitize target)
  target_compile_options(${target} PRIVATE ${EXERCICES_SANITIZER_OPTIONS} -O0 -g -U_FORTIFY_SOURCE)
  target_link_options(${target} PRIVATE -fsanitize=address,undefined -static-libasan -static-libubsan)
  set_target_properties(${target} PROPERTIES EXERCICES_SANITIZED ON)
endfunction()

# The twins of the given libraries, for those that have one; the others
# (GoogleTest, threads) as they are.
function(sanitized_twins result)
  set(twins)
  foreach(library IN LISTS ARGN)
    if(TARGET ${library}.sanitized)
      list(APPEND twins ${library}.sanitized)
    else()
      list(APPEND twins ${library})
    endif()
  endforeach()
  set(${result} ${twins} PARENT_SCOPE)
endfunction()

function(add_routines name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LINK")
  add_library(${name} STATIC ${arg_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${arg_LINK})
  if(EXERCICES_SANITIZED_TESTS)
    add_library(${name}.sanitized STATIC ${arg_UNPARSED_ARGUMENTS})
    target_include_directories(${name}.sanitized PUBLIC ${PROJECT_SOURCE_DIR})
    sanitized_twins(twins ${arg_LINK})
    target_link_libraries(${name}.sanitized PUBLIC ${twins})
    sanitize(${name}.sanitized)
    # The twin's sources are compiled as one translation unit, which parses
    # the headers they share once; the library as shipped keeps one unit per
    # source.
    set_target_properties(${name}.sanitized PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  endif()
endfunction()

function(add_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "FOR_TESTS" "" "LINK")
  add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${arg_LINK})
  if(NOT arg_FOR_TESTS)
    set_property(GLOBAL APPEND PROPERTY EXERCICES_PROGRAMS ${name})
  endif()
  if(WASI)
    make_wasm_program(${name})
  endif()
  if(EXERCICES_SANITIZED_TESTS)
    add_executable(${name}.sanitized ${arg_UNPARSED_ARGUMENTS})
    set_target_properties(${name}.sanitized PROPERTIES
      OUTPUT_NAME ${name}
      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/sanitized)
    target_include_directories(${name}.sanitized PRIVATE ${PROJECT_SOURCE_DIR})
    sanitized_twins(twins ${arg_LINK})
    target_link_libraries(${name}.sanitized PRIVATE ${twins})
    sanitize(${name}.sanitized)
  endif()
endfunction()
