/*
 * Writes the report to standard output, then the trace to standard error, flushing each by hand
 * because _Exit runs no exit handlers or static destructors.
 */
#include "common/console/run_error.h"

#include <charconv>
#include <cstdlib>

#include "common/console/output.h"

void runError(int numero) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, numero).ptr;
    writeText("Run time error  "_latin1);
    writeText(Chaine(std::string_view(digits, static_cast<std::size_t>(end - digits))));
    writeText(" at 0x00000000"_latin1);
    writeLineEnd();
    flushOutput();
    writeErrorText("  0x00000000\n");
    flushErrorOutput();
    std::_Exit(numero);
}
