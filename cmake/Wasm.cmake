# The WebAssembly build (preset web, toolchain cmake/wasi-toolchain.cmake):
# the thirteen programs as bin/NAME.wasm for the web page and for
# web/wasi-run.mjs under Node, and their step modules (cmake/Steps.cmake).
#
# CMake describes this build and web/toolchain/build.mjs carries it out, with
# clang from npm under Node. At the end of the configure step, CMake writes
# two files in the build tree:
#
# - build.json, what build.mjs builds: each library and program with its
#   sources, its flags and the libraries it links, the step modules, and the
#   source file beside each header;
# - programs.json, what the site shows: each program's name, directory and
#   sources, its step module and the sources its steps are in.
#
# The target wasm_modules runs build.mjs, which rebuilds only what changed.

find_program(NODE node REQUIRED)

# What the hosts do not give a WASI program by themselves: standard output
# flushed before a read of standard input, no empty write requests, local
# time, room for the saved call stack of a program that waits for input
# (web/support/wasi_host.cc).
# An object library, so that its localtime_r is linked in place of the C
# library's whatever the order of the libraries.
add_library(wasi_host OBJECT ${PROJECT_SOURCE_DIR}/web/support/wasi_host.cc
  ${PROJECT_SOURCE_DIR}/web/support/host_protocol.h)
target_link_options(wasi_host INTERFACE
  LINKER:--wrap=__wasi_fd_read
  LINKER:--wrap=__wasi_fd_write
  LINKER:--export=exercices_asyncify_data)

# The page runs a program in the browser's one thread: while the program
# waits for a line, its call stack is saved and the page goes on. binaryen's
# asyncify does that for the imports that wait, here the read request, and
# leaves the module a plain WASI command for Node (web/toolchain/toolchain.mjs).
set(EXERCICES_WASM_WAITING_IMPORTS wasi_snapshot_preview1.fd_read)

# Makes the program a module for the hosts; called by add_program.
function(make_wasm_program name)
  target_link_libraries(${name} PRIVATE wasi_host)
endfunction()

# A text as a JSON string.
function(json_string result text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${result} "\"${text}\"" PARENT_SCOPE)
endfunction()

# The elements of a list as a JSON array of strings.
function(json_strings result)
  set(json "[]")
  set(index 0)
  foreach(item IN LISTS ARGN)
    json_string(item "${item}")
    string(JSON json SET "${json}" ${index} "${item}")
    math(EXPR index "${index} + 1")
  endforeach()
  set(${result} "${json}" PARENT_SCOPE)
endfunction()

# Appends a JSON value to a JSON array.
function(json_append array value)
  string(JSON length LENGTH "${${array}}")
  string(JSON json SET "${${array}}" ${length} "${value}")
  set(${array} "${json}" PARENT_SCOPE)
endfunction()

# A path relative to the top of the tree, as build.json and programs.json
# give every file.
function(project_path result path)
  file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
  set(${result} "${relative}" PARENT_SCOPE)
endfunction()

# The files of a target's SOURCES, as full paths: the sources compiled
# (ending .cc) or, with HEADERS, the headers listed beside them.
function(target_source_paths result target)
  cmake_parse_arguments(PARSE_ARGV 2 arg "HEADERS" "" "")
  get_target_property(directory ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  set(paths)
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${directory} NORMALIZE)
    if((source MATCHES "\\.h$" AND arg_HEADERS) OR (source MATCHES "\\.cc$" AND NOT arg_HEADERS))
      list(APPEND paths ${source})
    endif()
  endforeach()
  set(${result} ${paths} PARENT_SCOPE)
endfunction()

# "files" of a library or program in build.json: every file of the project
# that its compilations may read, its sources and the headers its target
# lists; those of the libraries it links are theirs.
function(json_target_files result target)
  target_source_paths(sources ${target})
  target_source_paths(headers ${target} HEADERS)
  set(files ${sources} ${headers})
  list(TRANSFORM files REPLACE "^${PROJECT_SOURCE_DIR}/" "")
  list(SORT files)
  json_strings(${result} ${files})
  set(${result} "${${result}}" PARENT_SCOPE)
endfunction()

# The header that declares what a source file defines: the file beside it
# with the same name and the ending .h, if there is one. The one place where
# a header and its source are paired: programs.json lists each source after
# its header, and build.json holds the pairs for the site's shared files.
function(header_of result source)
  string(REGEX REPLACE "\\.cc$" ".h" header ${source})
  if(header STREQUAL source OR NOT EXISTS ${header})
    set(header "")
  endif()
  set(${result} ${header} PARENT_SCOPE)
endfunction()

# The libraries that a program links from its own directory.
function(own_libraries result name)
  get_target_property(directory ${name} SOURCE_DIR)
  get_target_property(libraries ${name} LINK_LIBRARIES)
  set(own)
  foreach(library IN LISTS libraries)
    if(TARGET ${library})
      get_target_property(library_directory ${library} SOURCE_DIR)
      if(library_directory STREQUAL directory)
        list(APPEND own ${library})
      endif()
    endif()
  endforeach()
  set(${result} ${own} PARENT_SCOPE)
endfunction()

# Every library that a target links, directly or through another library.
function(linked_libraries result target)
  set(found)
  get_target_property(pending ${target} LINK_LIBRARIES)
  while(pending)
    list(POP_FRONT pending library)
    if(TARGET ${library} AND NOT library IN_LIST found)
      list(APPEND found ${library})
      get_target_property(more ${library} INTERFACE_LINK_LIBRARIES)
      if(more)
        list(APPEND pending ${more})
      endif()
    endif()
  endwhile()
  set(${result} ${found} PARENT_SCOPE)
endfunction()

# A property of a target, which must hold no generator expression: build.json
# takes the values as they are.
function(plain_target_property result target property)
  get_target_property(value ${target} ${property})
  if(NOT value)
    set(value "")
  endif()
  if(value MATCHES "\\$<")
    message(FATAL_ERROR "${target}: the WebAssembly build cannot take the generator expression in ${property}: ${value}")
  endif()
  set(${result} ${value} PARENT_SCOPE)
endfunction()

# The flags that compile a target's sources, in the order of CMake's own
# compile lines, with the include directories relative to the top of the
# tree, where the compiler runs.
function(wasm_compile_flags result target)
  set(flags --target=${CMAKE_CXX_COMPILER_TARGET})
  plain_target_property(definitions ${target} COMPILE_DEFINITIONS)
  foreach(definition IN LISTS definitions)
    list(APPEND flags -D${definition})
  endforeach()
  plain_target_property(directories ${target} INCLUDE_DIRECTORIES)
  foreach(directory IN LISTS directories)
    project_path(relative ${directory})
    if(relative STREQUAL "")
      set(relative .)
    endif()
    list(APPEND flags -I${relative})
  endforeach()
  string(TOUPPER ${CMAKE_BUILD_TYPE} configuration)
  separate_arguments(general UNIX_COMMAND "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${configuration}}")
  list(APPEND flags ${general})
  plain_target_property(options ${target} COMPILE_OPTIONS)
  list(APPEND flags ${options})
  get_target_property(standard ${target} CXX_STANDARD)
  list(APPEND flags ${CMAKE_CXX${standard}_STANDARD_COMPILE_OPTION})
  set(${result} ${flags} PARENT_SCOPE)
endfunction()

# The flags that link a program: those of its compile line that CMake passes
# to the link, and the link options its libraries ask for.
function(wasm_link_flags result name)
  string(TOUPPER ${CMAKE_BUILD_TYPE} configuration)
  separate_arguments(flags UNIX_COMMAND "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${configuration}}")
  list(PREPEND flags --target=${CMAKE_CXX_COMPILER_TARGET})
  linked_libraries(libraries ${name})
  foreach(library IN LISTS libraries)
    plain_target_property(options ${library} INTERFACE_LINK_OPTIONS)
    list(TRANSFORM options REPLACE "^LINKER:" "-Wl,")
    list(APPEND flags ${options})
  endforeach()
  set(${result} ${flags} PARENT_SCOPE)
endfunction()

# A library of build.json: its sources, its flags, and whether each of its
# objects is linked ("objects", an object library) or only those that the
# program needs ("archive").
function(json_library result library)
  target_source_paths(sources ${library})
  list(TRANSFORM sources REPLACE "^${PROJECT_SOURCE_DIR}/" "")
  json_strings(sources ${sources})
  wasm_compile_flags(flags ${library})
  json_strings(flags ${flags})
  get_target_property(type ${library} TYPE)
  if(type STREQUAL "OBJECT_LIBRARY")
    set(kind objects)
  else()
    set(kind archive)
  endif()
  set(json "{}")
  string(JSON json SET "${json}" sources "${sources}")
  string(JSON json SET "${json}" flags "${flags}")
  string(JSON json SET "${json}" link "\"${kind}\"")
  json_target_files(files ${library})
  string(JSON json SET "${json}" files "${files}")
  set(${result} "${json}" PARENT_SCOPE)
endfunction()

# A program of build.json; steps: whether it has a step module.
function(json_program result name steps)
  set(json "{}")
  json_string(value ${name})
  string(JSON json SET "${json}" name "${value}")
  string(JSON json SET "${json}" output "\"bin/${name}.wasm\"")
  target_source_paths(sources ${name})
  list(TRANSFORM sources REPLACE "^${PROJECT_SOURCE_DIR}/" "")
  json_strings(value ${sources})
  string(JSON json SET "${json}" sources "${value}")
  json_target_files(value ${name})
  string(JSON json SET "${json}" files "${value}")
  wasm_compile_flags(flags ${name})
  json_strings(value ${flags})
  string(JSON json SET "${json}" flags "${value}")
  linked_libraries(libraries ${name})
  json_strings(value ${libraries})
  string(JSON json SET "${json}" libraries "${value}")
  wasm_link_flags(flags ${name})
  json_strings(value ${flags})
  string(JSON json SET "${json}" linkFlags "${value}")
  json_strings(value ${EXERCICES_WASM_WAITING_IMPORTS})
  string(JSON json SET "${json}" waits "${value}")
  if(steps)
    step_module_json(value ${name})
    string(JSON json SET "${json}" steps "${value}")
  endif()
  set(${result} "${json}" PARENT_SCOPE)
endfunction()

# The files that a program's page shows as its own: the sources of its
# target and of the libraries of its own directory that it links (the key and
# the files of the merges, the search of motif2), each after its header.
function(shown_sources result name)
  own_libraries(libraries ${name})
  set(files)
  foreach(target IN ITEMS ${name} ${libraries})
    target_source_paths(sources ${target})
    foreach(source IN LISTS sources)
      header_of(header ${source})
      list(APPEND files ${header} ${source})
    endforeach()
  endforeach()
  list(TRANSFORM files REPLACE "^${PROJECT_SOURCE_DIR}/" "")
  set(${result} ${files} PARENT_SCOPE)
endfunction()

# build.json and programs.json, once every program is added. The programs'
# targets are left out of "all": this build tree compiles nothing itself.
function(write_wasm_build)
  get_property(programs GLOBAL PROPERTY EXERCICES_PROGRAMS)
  set(tools console_probe)

  set(libraries)
  foreach(name IN LISTS programs tools)
    linked_libraries(linked ${name})
    list(APPEND libraries ${linked})
  endforeach()
  list(APPEND libraries step_runtime)
  list(REMOVE_DUPLICATES libraries)
  set_target_properties(${programs} ${tools} ${libraries} PROPERTIES EXCLUDE_FROM_ALL ON)

  set(build "{}")
  set(json_libraries "{}")
  set(headers "{}")
  foreach(library IN LISTS libraries)
    json_library(json ${library})
    string(JSON json_libraries SET "${json_libraries}" ${library} "${json}")
    target_source_paths(sources ${library})
    foreach(source IN LISTS sources)
      header_of(header ${source})
      if(header)
        project_path(header ${header})
        project_path(source ${source})
        json_string(source ${source})
        string(JSON headers SET "${headers}" ${header} "${source}")
      endif()
    endforeach()
  endforeach()
  string(JSON build SET "${build}" libraries "${json_libraries}")

  set(json_programs "[]")
  foreach(name IN LISTS programs)
    json_program(json ${name} TRUE)
    json_append(json_programs "${json}")
  endforeach()
  foreach(name IN LISTS tools)
    json_program(json ${name} FALSE)
    json_append(json_programs "${json}")
  endforeach()
  string(JSON build SET "${build}" programs "${json_programs}")
  step_build_json(instrumented)
  string(JSON build SET "${build}" instrumented "${instrumented}")
  string(JSON build SET "${build}" headers "${headers}")
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/build.json CONTENT "${build}\n")

  # programs.json: for each of the thirteen programs, in the order in which
  # they are added, its name, its directory, the sources it shows, and its
  # step module with the sources its steps are in (cmake/Steps.cmake).
  set(shown "[]")
  foreach(name IN LISTS programs)
    set(json "{}")
    json_string(value ${name})
    string(JSON json SET "${json}" name "${value}")
    program_directory(directory ${name})
    json_string(value ${directory})
    string(JSON json SET "${json}" directory "${value}")
    shown_sources(sources ${name})
    json_strings(value ${sources})
    string(JSON json SET "${json}" sources "${value}")
    string(JSON json SET "${json}" steps "\"bin/${name}.steps.wasm\"")
    step_sources(sources ${name})
    list(TRANSFORM sources REPLACE "^${PROJECT_SOURCE_DIR}/" "")
    json_strings(value ${sources})
    string(JSON json SET "${json}" stepSources "${value}")
    json_append(shown "${json}")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/programs.json CONTENT "${shown}\n")
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL write_wasm_build)

# The series-1 program that the tests of the console layer drive
# (testing/console_probe.cc), for the tests run against this build; it is no
# exercise, so neither recorded nor in programs.json, and has no step module.
add_executable(console_probe ${PROJECT_SOURCE_DIR}/testing/console_probe.cc)
target_link_libraries(console_probe PRIVATE common)
make_wasm_program(console_probe)

# The step modules (cmake/Steps.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/Steps.cmake)

# Builds everything listed in build.json, each time the build is asked for:
# build.mjs itself finds what changed.
add_custom_target(wasm_modules ALL
  COMMAND ${NODE} ${PROJECT_SOURCE_DIR}/web/toolchain/build.mjs ${CMAKE_BINARY_DIR}
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMENT "Compiling the programs and their step modules to WebAssembly"
  USES_TERMINAL
  VERBATIM)
