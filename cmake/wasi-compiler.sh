#!/bin/sh
# The compiler that CMake names in the WebAssembly build tree: that build
# compiles with clang from npm under Node (web/toolchain/build.mjs), run by
# its target wasm_modules, and not one source at a time.
echo "The WebAssembly build compiles with web/toolchain/build.mjs: cmake --build --preset web" >&2
exit 1
