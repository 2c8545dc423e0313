/*
 * Serves the command line as Chaine values, asking commandLine() afresh at each call; word 0 is
 * taken as the program name.
 */
#include "common/console/arguments.h"

#include <algorithm>
#include <string_view>

#include "common/console/host.h"

int argumentCount() {
    const CommandLine line = commandLine();
    // Gives 0, not -1, for an empty command line.
    return line.count > 0 ? line.count - 1 : 0;
}

Chaine argumentText(int i) {
    const CommandLine line = commandLine();
    if (i < 1 || i >= line.count) return {};
    const std::string_view word = line.words[i];
    return Chaine(word.substr(0, std::min<std::size_t>(word.size(), 254)));
}
