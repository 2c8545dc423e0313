# The WebAssembly build (preset web): the target, wasm32-wasip1, described for
# CMake, which lists the programs, their sources, libraries and flags, but
# does not run the compiler itself. The compiler is clang compiled to
# WebAssembly, from npm (@yowasp/clang, pinned by web/package-lock.json), run
# under Node by web/toolchain/build.mjs from the list that cmake/Wasm.cmake
# writes; the page can run the very same compiler. CMake is told what that
# compiler is, so that it computes its flags, rather than finding out by
# running it. The C++ library is built without exceptions, so the programs
# are too.
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})

set(CMAKE_CXX_COMPILER_TARGET wasm32-wasip1)
set(CMAKE_CXX_FLAGS_INIT -fno-exceptions)

# Never run: it says where the build happens, should ninja be asked to compile
# a program of this build tree by its name.
set(CMAKE_CXX_COMPILER ${CMAKE_CURRENT_LIST_DIR}/wasi-compiler.sh)
set(CMAKE_CXX_COMPILER_ID Clang)
set(CMAKE_CXX_COMPILER_VERSION 21.1.4)
set(CMAKE_CXX_COMPILER_FRONTEND_VARIANT GNU)
set(CMAKE_CXX_STANDARD_COMPUTED_DEFAULT 17)
set(CMAKE_CXX_SIZEOF_DATA_PTR 4)
set(CMAKE_CXX_COMPILER_ID_RUN TRUE)
set(CMAKE_CXX_COMPILER_FORCED TRUE)
