// monnaie1 when its input ends: one end of input is enough to end the amount,
// through a pipe as at a terminal, where it is one Ctrl-D.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/driver.h"

namespace {

const std::string prompt = " Quel est le montant en Francs ? ";
const std::string runError106 = "Run time error  106 at 0x00000000\n";
const std::string hundred1 =
    " 1.000000000000000E+002 Francs font  1.524490172374104E+001 euros.\n"
    " et si on arrondit :   15 euros.\n";

struct Case {
    const char* name;
    std::string input;
    std::vector<long long> reads;  // the result of each read request on descriptor 0
    std::string output;
    int status;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class PipedInput : public testing::TestWithParam<Case> {};

// Once the input has ended, the amount is converted as it stands: the only
// read that finds the end after it is the one skipLine makes for the rest of
// the line.
TEST_P(PipedInput, AsksForNoMoreInputOnceItHasEnded) {
    const auto& c = GetParam();
    const auto outcome = run({.program = "monnaie1", .input = c.input, .traceInputReads = true});
    EXPECT_BYTES(prompt + c.output, outcome.output);
    EXPECT_EQ(c.status, outcome.status);
    if (!outcome.inputReads) GTEST_SKIP() << "this system does not let the driver trace the program's reads";
    EXPECT_EQ(c.reads, *outcome.inputReads);
}

INSTANTIATE_TEST_SUITE_P(
    Monnaie1, PipedInput,
    testing::Values(
        Case{"NothingTyped", "", {0}, runError106, 106},
        Case{"OnlyEmptyLines", "\n\n", {2, 0}, runError106, 106},
        Case{"LoneSign", "-", {1, 0}, runError106, 106},
        Case{"NumberEndingInAPoint", "12.", {3, 0}, runError106, 106},
        Case{"ExponentWithoutDigits", "1e", {2, 0}, runError106, 106},
        Case{"NumberWithoutLineEnd", "100", {3, 0, 0}, hundred1, 0},
        Case{"NumberWithFractionAndExponent", "1.0e2", {5, 0, 0}, hundred1, 0},
        Case{"NumberAndLineEnd", "100\n", {4}, hundred1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Monnaie1AtATerminal, OneCtrlDAtThePromptEndsWithError106) {
    Session session({.program = "monnaie1", .terminal = true});
    EXPECT_BYTES(prompt, session.readOutput(prompt.size()));
    session.send("\x04");
    const auto outcome = session.finish();
    EXPECT_FALSE(outcome.timedOut);
    EXPECT_BYTES(prompt + runError106, outcome.output);
    EXPECT_EQ(106, outcome.status);
}

// The first Ctrl-D hands over "100" without a line end, the second ends the
// amount, the third ends the rest of the line that skipLine waits for.
TEST(Monnaie1AtATerminal, AnAmountEndedByCtrlDNeedsThreeOfThem) {
    Session session({.program = "monnaie1", .terminal = true});
    EXPECT_BYTES(prompt, session.readOutput(prompt.size()));
    session.send("100\x04\x04\x04");
    const auto outcome = session.finish();
    EXPECT_FALSE(outcome.timedOut);
    EXPECT_BYTES(prompt + hundred1, outcome.output);
    EXPECT_EQ(0, outcome.status);
}

TEST(Monnaie1AtATerminal, AnAmountAndEnterNeedNoCtrlD) {
    Session session({.program = "monnaie1", .terminal = true});
    EXPECT_BYTES(prompt, session.readOutput(prompt.size()));
    session.send("100\n");
    const auto outcome = session.finish();
    EXPECT_FALSE(outcome.timedOut);
    EXPECT_BYTES(prompt + hundred1, outcome.output);
    EXPECT_EQ(0, outcome.status);
}

}  // namespace
