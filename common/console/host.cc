// L'hôte de la couche console sous Linux (console/host.h).

#include "common/console/host.h"

#include <csignal>

namespace {

constinit CommandLine kept;

// La bibliothèque C appelle les fonctions de .init_array avec la ligne de
// commande avant que main ne démarre : les programmes la lisent ainsi sans la
// faire passer de routine en routine.
void keepCommandLine(int argc, char** argv, char**) { kept = {argc, argv}; }

[[gnu::section(".init_array"), gnu::used]] void (*const keepCommandLineAtStart)(int, char**, char**) = keepCommandLine;

}  // namespace

CommandLine commandLine() { return kept; }

void ignoreBrokenPipes() {
    static bool done = false;
    if (!done) std::signal(SIGPIPE, SIG_IGN);
    done = true;
}
