// monnaie1 when its input ends: one end of input is enough to end the amount,
// through a pipe as at a terminal, where it is one Ctrl-D.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "monnaie/outputs.h"
#include "testing/driver.h"

namespace {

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

// What is typed at the terminal, and what monnaie1 then prints after the
// prompt. At the prompt one Ctrl-D ends the input at once. After "100" the
// first Ctrl-D hands it over without a line end, the second ends the amount,
// the third ends the rest of the line that skipLine waits for. Enter after the
// amount needs no Ctrl-D.
struct Typing {
    const char* name;
    std::string typed;
    std::string output;
    int status;
};

void PrintTo(const Typing& c, std::ostream* out) { *out << c.name; }

class AtATerminal : public testing::TestWithParam<Typing> {};

TEST_P(AtATerminal, EndsAsSoonAsTheInputAllows) {
    const auto& c = GetParam();
    Session session({.program = "monnaie1", .terminal = true});
    EXPECT_BYTES(prompt, session.readOutput(prompt.size()));
    session.send(c.typed);
    const auto outcome = session.finish();
    EXPECT_FALSE(outcome.timedOut);
    EXPECT_BYTES(prompt + c.output, outcome.output);
    EXPECT_EQ(c.status, outcome.status);
}

INSTANTIATE_TEST_SUITE_P(
    Monnaie1, AtATerminal,
    testing::Values(
        Typing{"OneCtrlDAtThePromptEndsWithError106", "\x04", runError106, 106},
        Typing{"AnAmountEndedByCtrlDNeedsThreeOfThem", "100\x04\x04\x04", hundred1, 0},
        Typing{"AnAmountAndEnterNeedNoCtrlD", "100\n", hundred1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
