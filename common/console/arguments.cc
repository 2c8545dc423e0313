#include "common/console/arguments.h"

#include <algorithm>
#include <string_view>

namespace {

int count = 0;
char** words = nullptr;

// The C library calls the functions of .init_array with the command line
// before main runs, so the programs read it without passing it around.
void keepCommandLine(int argc, char** argv, char**) {
    count = argc;
    words = argv;
}

[[gnu::section(".init_array"), gnu::used]] void (*const keepCommandLineAtStart)(int, char**, char**) = keepCommandLine;

}  // namespace

int argumentCount() { return count > 0 ? count - 1 : 0; }

Chaine argumentText(int i) {
    if (i < 1 || i >= count) return {};
    const std::string_view word = words[i];
    return Chaine(word.substr(0, std::min<std::size_t>(word.size(), 254)));
}
