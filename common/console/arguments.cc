#include "common/console/arguments.h"

#include <algorithm>
#include <string_view>

#ifdef __wasi__
#include <wasi/api.h>

#include <vector>
#endif

namespace {

int count = 0;
char** words = nullptr;

#ifdef __wasi__

// A WebAssembly program asks the host for its command line, through the
// WASI calls that the C library itself uses for main's arguments. It does so
// at the first question, since its constructors are called with no
// arguments.
void keepCommandLine() {
    static bool kept = false;
    static std::vector<char> text;
    static std::vector<char*> pointers;
    if (kept) return;
    kept = true;
    __wasi_size_t number = 0, size = 0;
    if (__wasi_args_sizes_get(&number, &size) != __WASI_ERRNO_SUCCESS) return;
    text.resize(size + 1);
    pointers.resize(number + 1);
    if (__wasi_args_get(reinterpret_cast<std::uint8_t**>(pointers.data()),
                        reinterpret_cast<std::uint8_t*>(text.data())) != __WASI_ERRNO_SUCCESS)
        return;
    count = static_cast<int>(number);
    words = pointers.data();
}

#else

// The C library calls the functions of .init_array with the command line
// before main runs, so the programs read it without passing it around.
void keepCommandLine(int argc, char** argv, char**) {
    count = argc;
    words = argv;
}

[[gnu::section(".init_array"), gnu::used]] void (*const keepCommandLineAtStart)(int, char**, char**) = keepCommandLine;

void keepCommandLine() {}

#endif

}  // namespace

int argumentCount() {
    keepCommandLine();
    return count > 0 ? count - 1 : 0;
}

Chaine argumentText(int i) {
    keepCommandLine();
    if (i < 1 || i >= count) return {};
    const std::string_view word = words[i];
    return Chaine(word.substr(0, std::min<std::size_t>(word.size(), 254)));
}
