// The series-1 console layer's host in a WebAssembly program
// (common/console/host.h), for the WASI hosts: the web page, and
// web/wasi-run.mjs under Node.

#include <wasi/api.h>

#include <cstdint>
#include <vector>

#include "common/console/host.h"

// The program asks the host for its command line through the WASI calls that
// the C library itself uses for main's arguments, at the first question,
// since its constructors are called with no arguments.
CommandLine commandLine() {
    static bool asked = false;
    static CommandLine kept;
    static std::vector<char> text;
    static std::vector<char*> pointers;
    if (asked) return kept;
    asked = true;
    __wasi_size_t number = 0, size = 0;
    if (__wasi_args_sizes_get(&number, &size) != __WASI_ERRNO_SUCCESS) return kept;
    text.resize(size + 1);
    pointers.resize(number + 1);
    if (__wasi_args_get(reinterpret_cast<std::uint8_t**>(pointers.data()),
                        reinterpret_cast<std::uint8_t*>(text.data())) != __WASI_ERRNO_SUCCESS)
        return kept;
    kept = {static_cast<int>(number), pointers.data()};
    return kept;
}

// A WebAssembly program knows no signals: a write to a reader that has gone
// away fails already.
void ignoreBrokenPipes() {}
