# Hardening, as Debian builds its programs: position-independent executables,
# the stack protector, full RELRO and, in optimized builds, the checked
# variants of the C library's buffer routines (_FORTIFY_SOURCE needs the
# optimizer to see buffer sizes, so an unoptimized build would only warn; the
# sanitized build leaves them out, since the sanitizers make the same checks).
#
# None of this applies to a WebAssembly module: its code and call stack lie
# outside the memory that the program addresses, so no buffer overrun reaches
# a return address, and nothing is relocated or loaded at run time.
if(WASI)
  return()
endif()

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()
add_compile_options(-fstack-protector-strong)
if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug" AND NOT EXERCICES_SANITIZE)
  add_compile_definitions(_FORTIFY_SOURCE=2)
endif()
add_link_options(LINKER:-z,relro,-z,now)
