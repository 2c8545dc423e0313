// doublement1 prints the powers of two from 2^1 to 2^10, one per line, each
// beside its exponent, by doubling a running value. Series 1: 16-bit integers,
// every line flushed as it ends.

#include <cstdint>

#include "common/console/output.h"
#include "common/format.h"

std::int16_t PUISS, I;

int main() {
    // PUISS holds 2^(I - 1) when a pass begins and is doubled before its line
    // is written, so the first line shows 2 and the last 1024.
    PUISS = 1;
    for (I = 1; I <= 10; I++) {
        PUISS = PUISS + PUISS;
        writeLine(FORMAT(I, 2), FORMAT(PUISS, 10));
    }
}
