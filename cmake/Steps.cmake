# The step mode of the WebAssembly build (included by cmake/Wasm.cmake): for
# each program, a second module, bin/NAME.steps.wasm, that the page loads to
# run the program one statement at a time, showing its variables.
#
# The module is built from copies of the program's own sources, those of its
# exercise directory (the libraries built there included), in which every
# statement is preceded by a call of the step runtime (web/steps/step.h and
# step.cc). web/toolchain/build.mjs has web/steps/instrument.mjs write the
# copies under steps/ in the build tree, from clang's syntax tree of each
# source parsed with the flags it is compiled with, and the site table
# steps.json, which says where each step's statement is in the source. Each
# copy numbers its sites in its own file alone, the table lays the files'
# sites end to end, and a step module asks its host where each file's begin
# (the import exercices.first_site), so that a copy is the same whichever
# program links it. The copies are
# compiled with the flags of the sources they copy, with the runtime's header
# brought in by -include, so that no line of the copy moves, and an #include
# "..." of a copy finds what the source would beside it (-iquote). They are
# linked with the libraries the program links, the shared routines unchanged.
# Besides the read of standard input, asyncify lets the program stop at a
# step: the import exercices.pause.

add_library(step_runtime STATIC ${PROJECT_SOURCE_DIR}/web/steps/step.cc
  ${PROJECT_SOURCE_DIR}/web/steps/step.h ${PROJECT_SOURCE_DIR}/web/support/host_protocol.h)
set(EXERCICES_STEPS_HEADER ${PROJECT_SOURCE_DIR}/web/steps/step.h)
set(EXERCICES_STEPS_WAITING_IMPORTS ${EXERCICES_WASM_WAITING_IMPORTS} exercices.pause)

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

# "instrumented" in build.json: every source that a step module copies, once,
# in the order of the programs, each with the flags of its target and those
# of its copy.
function(step_build_json result)
  get_property(programs GLOBAL PROPERTY EXERCICES_PROGRAMS)
  set(units "[]")
  set(seen)
  foreach(name IN LISTS programs)
    own_libraries(libraries ${name})
    foreach(target IN ITEMS ${name} ${libraries})
      target_source_paths(sources ${target})
      get_target_property(directory ${target} SOURCE_DIR)
      project_path(directory ${directory})
      project_path(header ${EXERCICES_STEPS_HEADER})
      wasm_compile_flags(flags ${target})
      foreach(source IN LISTS sources)
        if(source IN_LIST seen)
          continue()
        endif()
        list(APPEND seen ${source})
        project_path(source ${source})
        set(unit "{}")
        json_string(value ${source})
        string(JSON unit SET "${unit}" source "${value}")
        json_strings(value ${flags})
        string(JSON unit SET "${unit}" flags "${value}")
        json_strings(value ${flags} -include ${header} -iquote ${directory})
        string(JSON unit SET "${unit}" copyFlags "${value}")
        json_append(units "${unit}")
      endforeach()
    endforeach()
  endforeach()
  set(${result} "${units}" PARENT_SCOPE)
endfunction()

# "steps" of a program in build.json: its module, the sources copied (each
# compiled as its "instrumented" entry says), and the libraries it links: the
# program's, less those of its own directory, whose copies take their place,
# with the step runtime.
function(step_module_json result name)
  set(json "{}")
  string(JSON json SET "${json}" output "\"bin/${name}.steps.wasm\"")
  step_sources(sources ${name})
  list(TRANSFORM sources REPLACE "^${PROJECT_SOURCE_DIR}/" "")
  json_strings(value ${sources})
  string(JSON json SET "${json}" sources "${value}")
  linked_libraries(libraries ${name})
  own_libraries(own ${name})
  list(REMOVE_ITEM libraries ${own})
  json_strings(value ${libraries} step_runtime)
  string(JSON json SET "${json}" libraries "${value}")
  json_strings(value ${EXERCICES_STEPS_WAITING_IMPORTS})
  string(JSON json SET "${json}" waits "${value}")
  set(${result} "${json}" PARENT_SCOPE)
endfunction()
