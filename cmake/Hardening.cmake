# Hardening and linking of the programs.
#
# Every build gets the stack protector, full RELRO and position-independent
# code; optimized builds also get the checked variants of the C library's
# buffer routines (_FORTIFY_SOURCE needs the optimizer to see buffer sizes, so
# an unoptimized build would only warn).
#
# EXERCICES_STATIC links each program statically: a run then maps no shared
# library and the dynamic loader has no relocations to resolve, which is most
# of what a program this small costs. The executables are not position
# independent: a static PIE relocates itself at every start, which was
# measured to cost about a tenth of the whole run of the program that uses C++
# streams (interclassement3), against nothing measurable for the others.
# It is on by default in a Release build, the one a user installs. The test
# executables (marked by cmake/Tests.cmake) and the sanitized twins of the
# programs stay dynamically linked: the sanitizers do not work in a static
# executable.
#
# None of this applies to a WebAssembly module: its code and call stack lie
# outside the memory that the program addresses, so no buffer overrun reaches
# a return address, and nothing is relocated or loaded at run time.
if(WASI)
  return()
endif()

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_compile_options(-fstack-protector-strong)
if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  add_compile_definitions(_FORTIFY_SOURCE=2)
endif()
add_link_options(LINKER:-z,relro,-z,now)

if(CMAKE_BUILD_TYPE STREQUAL "Release")
  set(static_default ON)
else()
  set(static_default OFF)
endif()
option(EXERCICES_STATIC "Link the programs statically" ${static_default})
if(EXERCICES_STATIC)
  set(program_executable
      "$<AND:$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>,$<NOT:$<BOOL:$<TARGET_PROPERTY:EXERCICES_TEST_EXECUTABLE>>>,$<NOT:$<BOOL:$<TARGET_PROPERTY:EXERCICES_SANITIZED>>>>")
  # --gc-sections leaves out the parts of the static libraries that nothing
  # calls: a fifth of the program that uses C++ streams, and a few pages less
  # to bring in at every start.
  add_link_options("$<${program_executable}:-static;-no-pie;LINKER:--gc-sections>")
endif()
