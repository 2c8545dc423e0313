#!/bin/sh
# Stops the web build at once, in one line, when a tool or library it needs is
# missing, rather than deep in CMake's compiler checks. Each entry is a file
# (a pattern) or command and the Debian package that brings it.
missing=
check() {
    case "$1" in
        /*) ls $1 >/dev/null 2>&1 ;;
        *) command -v "$1" >/dev/null 2>&1 ;;
    esac || missing="$missing $2"
}
check clang++-14 clang-14
check wasm-ld-14 lld-14
check /usr/lib/wasm32-wasi/crt1.o wasi-libc
check /usr/lib/wasm32-wasi/libc++.a libc++-14-dev-wasm32
check /usr/lib/wasm32-wasi/libc++abi.a libc++abi-14-dev-wasm32
check /usr/lib/llvm-14/lib/clang/*/lib/wasi/libclang_rt.builtins-wasm32.a libclang-rt-14-dev-wasm32
check wasm-opt binaryen
check /usr/lib/python3/dist-packages/clang/cindex.py python3-clang-14
check node nodejs
check npm npm
if [ -n "$missing" ]; then
    echo "make web: missing$missing; install them with the apt-get line of the README's section \"In a browser\"" >&2
    exit 1
fi
