# The step mode of the WebAssembly build (included by cmake/Wasm.cmake): for
# each program, a second module, bin/NAME.steps.wasm, that the page loads to
# run the program one statement at a time, showing its variables.
#
# The module is built from copies of the program's own sources, those of its
# exercise directory (the libraries built there included), in which every
# statement is preceded by a call of the step runtime (web/steps/step.h and
# step.cc). web/steps/instrument.py writes the copies under steps/ in the
# build tree, from clang's syntax tree of each source parsed with the flags
# that this build compiles it with (compile_commands.json), and the site
# table steps.json, which says where each step's statement is in the source.
# One command instruments every program's sources at once, since the sites are
# numbered across all of them; it rewrites only the copies that change. The
# copies are compiled with the flags of the sources they copy, with the
# runtime's header brought in by -include, so that no line of the copy moves,
# and linked with the libraries the program links, the shared routines
# unchanged. Besides the read of standard input, asyncify lets the program
# stop at a step: the import exercices.pause.

set(EXERCICES_STEPS_PYTHON /usr/bin/python3 CACHE FILEPATH
    "The Python that runs web/steps/instrument.py; it must see Debian's python3-clang-14")
execute_process(
  COMMAND ${EXERCICES_STEPS_PYTHON} -c "import clang.cindex; clang.cindex.Index.create()"
  RESULT_VARIABLE libclang_status OUTPUT_QUIET ERROR_QUIET)
if(NOT libclang_status EQUAL 0)
  message(FATAL_ERROR "The step mode needs python3-clang-14: apt-get install python3-clang-14")
endif()

# libclang finds the compiler's own headers only when told where they are;
# without them it builds a partial tree, with no error.
execute_process(
  COMMAND ${CMAKE_CXX_COMPILER} -print-resource-dir
  OUTPUT_VARIABLE EXERCICES_STEPS_RESOURCE_DIR OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

# The flags of every compilation, for the instrumenter.
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

add_library(step_runtime STATIC ${PROJECT_SOURCE_DIR}/web/steps/step.cc)

# The sources that a program's step module is built from copies of: its own
# and those of the libraries of its directory.
function(step_sources result name)
  target_source_paths(sources ${name})
  own_libraries(libraries ${name})
  foreach(library IN LISTS libraries)
    target_source_paths(library_sources ${library})
    list(APPEND sources ${library_sources})
  endforeach()
  set(${result} ${sources} PARENT_SCOPE)
endfunction()

# The instrumented copy of a source, in the build tree.
function(step_copies result)
  set(copies)
  foreach(source IN LISTS ARGN)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
    list(APPEND copies ${CMAKE_BINARY_DIR}/steps/${relative})
  endforeach()
  set(${result} ${copies} PARENT_SCOPE)
endfunction()

# The fields of programs.json for the step mode: the module and the sources
# that its steps are in, as "steps": "bin/NAME.steps.wasm", "stepSources":
# [...], after a comma.
function(step_program_fields result name)
  step_sources(sources ${name})
  set(relative_sources)
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
    list(APPEND relative_sources "\"${relative}\"")
  endforeach()
  list(JOIN relative_sources ", " relative_sources)
  set(${result} ", \"steps\": \"bin/${name}.steps.wasm\", \"stepSources\": [${relative_sources}]" PARENT_SCOPE)
endfunction()

# Compiles target's copies as original's sources are compiled.
function(compile_copies_like target original)
  foreach(property INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS)
    get_target_property(value ${original} ${property})
    if(value)
      set_property(TARGET ${target} PROPERTY ${property} ${value})
    endif()
  endforeach()
  get_target_property(directory ${original} SOURCE_DIR)
  # -iquote: an #include "..." of a copy finds what the source would beside it.
  target_compile_options(${target} PRIVATE -include ${PROJECT_SOURCE_DIR}/web/steps/step.h -iquote ${directory})
endfunction()

# Once every program is added: the instrumentation, then a library of copies
# for each library of an exercise directory, and a step module per program.
function(add_step_programs)
  get_property(programs GLOBAL PROPERTY EXERCICES_PROGRAMS)
  set(sources)
  foreach(name IN LISTS programs)
    step_sources(program_sources ${name})
    list(APPEND sources ${program_sources})
  endforeach()
  list(REMOVE_DUPLICATES sources)
  step_copies(copies ${sources})

  # CMake writes compile_commands.json anew at every configure; the copy
  # changes only with the flags.
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/steps/compile_commands.json
    COMMAND ${CMAKE_COMMAND} -E copy_if_different
            ${CMAKE_BINARY_DIR}/compile_commands.json ${CMAKE_BINARY_DIR}/steps/compile_commands.json
    DEPENDS ${CMAKE_BINARY_DIR}/compile_commands.json
    VERBATIM)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/steps.json ${copies}
    COMMAND ${EXERCICES_STEPS_PYTHON} ${PROJECT_SOURCE_DIR}/web/steps/instrument.py
            --compile-commands ${CMAKE_BINARY_DIR}/steps/compile_commands.json
            --resource-dir ${EXERCICES_STEPS_RESOURCE_DIR}
            --source-root ${PROJECT_SOURCE_DIR} --output-root ${CMAKE_BINARY_DIR}/steps
            --table ${CMAKE_BINARY_DIR}/steps.json --depfile ${CMAKE_BINARY_DIR}/steps.d
            ${sources}
    DEPENDS ${PROJECT_SOURCE_DIR}/web/steps/instrument.py ${CMAKE_BINARY_DIR}/steps/compile_commands.json ${sources}
    DEPFILE ${CMAKE_BINARY_DIR}/steps.d
    COMMENT "Instrumenting the programs' own sources for the step mode"
    VERBATIM)

  set(libraries)
  foreach(name IN LISTS programs)
    own_libraries(program_libraries ${name})
    list(APPEND libraries ${program_libraries})
  endforeach()
  list(REMOVE_DUPLICATES libraries)
  foreach(library IN LISTS libraries)
    target_source_paths(library_sources ${library})
    step_copies(library_copies ${library_sources})
    add_library(${library}_steps STATIC ${library_copies})
    compile_copies_like(${library}_steps ${library})
    get_property(linked TARGET ${library} PROPERTY LINK_LIBRARIES)
    target_link_libraries(${library}_steps PUBLIC ${linked} step_runtime)
  endforeach()

  foreach(name IN LISTS programs)
    target_source_paths(program_sources ${name})
    step_copies(program_copies ${program_sources})
    add_executable(${name}_steps ${program_copies})
    set_target_properties(${name}_steps PROPERTIES
      OUTPUT_NAME ${name}.steps
      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
    compile_copies_like(${name}_steps ${name})
    own_libraries(own ${name})
    get_property(linked TARGET ${name} PROPERTY LINK_LIBRARIES)
    foreach(library IN LISTS own)
      list(TRANSFORM linked REPLACE "^${library}$" ${library}_steps)
    endforeach()
    target_link_libraries(${name}_steps PRIVATE ${linked} step_runtime)
    add_custom_command(TARGET ${name}_steps POST_BUILD
      COMMAND ${WASM_OPT} --asyncify
              --pass-arg=asyncify-imports@wasi_snapshot_preview1.fd_read,exercices.pause
              -Oz --strip-debug $<TARGET_FILE:${name}_steps> -o $<TARGET_FILE:${name}_steps>
      VERBATIM)
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL add_step_programs)
