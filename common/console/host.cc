// The console layer's host on Linux (console/host.h).

#include "common/console/host.h"

#include <csignal>

namespace {

constinit CommandLine kept;

// The C library calls the functions of .init_array with the command line
// before main runs, so the programs read it without passing it around.
void keepCommandLine(int argc, char** argv, char**) { kept = {argc, argv}; }

[[gnu::section(".init_array"), gnu::used]] void (*const keepCommandLineAtStart)(int, char**, char**) = keepCommandLine;

}  // namespace

CommandLine commandLine() { return kept; }

void ignoreBrokenPipes() {
    static bool done = false;
    if (!done) std::signal(SIGPIPE, SIG_IGN);
    done = true;
}
