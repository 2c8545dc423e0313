# The WebAssembly build (preset web, toolchain cmake/wasi-toolchain.cmake):
# the thirteen programs as bin/NAME.wasm for the web page and for
# web/wasi-run.mjs under Node, and programs.json, which tells the page what
# each program is made of.

# What the hosts do not give a WASI program by themselves: standard output
# flushed before a read of standard input, no empty write requests, local
# time, room for the saved call stack of a program that waits for input
# (web/support/wasi_host.cc).
# An object library, so that its localtime_r is linked in place of the C
# library's whatever the order of the libraries.
add_library(wasi_host OBJECT ${PROJECT_SOURCE_DIR}/web/support/wasi_host.cc)
target_link_options(wasi_host INTERFACE
  LINKER:--wrap=__wasi_fd_read
  LINKER:--wrap=__wasi_fd_write
  LINKER:--export=exercices_asyncify_data)

# The page runs a program in the browser's one thread: while the program
# waits for a line, its call stack is saved and the page goes on. binaryen's
# asyncify does that for the one import that waits, the read request, and
# leaves the module a plain WASI command for Node. The module is optimized
# once more after the pass, which adds code around every call that may reach
# the read.
find_program(WASM_OPT wasm-opt REQUIRED)

# Makes the program a module for the hosts; called by add_program.
function(make_wasm_program name)
  target_link_libraries(${name} PRIVATE wasi_host)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${WASM_OPT} --asyncify --pass-arg=asyncify-imports@wasi_snapshot_preview1.fd_read
            -Oz --strip-debug $<TARGET_FILE:${name}> -o $<TARGET_FILE:${name}>
    VERBATIM)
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

# The sources of a target, as full paths.
function(target_source_paths result target)
  get_target_property(directory ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  list(TRANSFORM sources PREPEND ${directory}/)
  set(${result} ${sources} PARENT_SCOPE)
endfunction()

# programs.json: for each of the thirteen programs, in the order in which
# they are added, its name, its directory, "sources": the source files of its
# target and of the libraries of its own directory that it links (the key and
# the files of the merges, the search of motif2), each .cc after the header
# beside it, and "objects": the object files of all of them, from which the
# site learns, through the build's record of what each compilation read,
# which shared routines of common/ the program uses.
function(write_wasm_program_list)
  get_property(programs GLOBAL PROPERTY EXERCICES_PROGRAMS)
  set(entries)
  foreach(name IN LISTS programs)
    get_target_property(directory ${name} SOURCE_DIR)
    own_libraries(libraries ${name})
    set(sources)
    set(objects)
    foreach(target IN ITEMS ${name} ${libraries})
      target_source_paths(target_sources ${target})
      foreach(source IN LISTS target_sources)
        string(REGEX REPLACE "\\.cc$" ".h" header ${source})
        if(NOT header STREQUAL source AND EXISTS ${header})
          file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${header})
          list(APPEND sources "\"${relative}\"")
        endif()
        file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
        list(APPEND sources "\"${relative}\"")
      endforeach()
      list(APPEND objects "\"$<JOIN:$<TARGET_OBJECTS:${target}>,\"$<COMMA> \">\"")
    endforeach()
    file(RELATIVE_PATH relative_directory ${PROJECT_SOURCE_DIR} ${directory})
    list(JOIN sources ", " sources)
    list(JOIN objects ", " objects)
    # The step module and the sources its steps are in (cmake/Steps.cmake).
    step_program_fields(steps ${name})
    list(APPEND entries
      "  {\"name\": \"${name}\", \"directory\": \"${relative_directory}\", \"sources\": [${sources}], \"objects\": [${objects}]${steps}}")
  endforeach()
  list(JOIN entries ",\n" entries)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/programs.json CONTENT "[\n${entries}\n]\n")
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL write_wasm_program_list)

# The series-1 program that the tests of the console layer drive
# (testing/console_probe.cc), for the tests run against this build; it is no
# exercise, so neither recorded nor in programs.json.
add_executable(console_probe ${PROJECT_SOURCE_DIR}/testing/console_probe.cc)
set_target_properties(console_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
target_link_libraries(console_probe PRIVATE common)
make_wasm_program(console_probe)

# The step modules, bin/NAME.steps.wasm, and the site table steps.json.
include(${CMAKE_CURRENT_LIST_DIR}/Steps.cmake)
