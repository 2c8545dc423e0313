// monnaie1 when its input ends: one end of input is enough to end the amount,
// through a pipe as at a terminal, where it is one Ctrl-D.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "monnaie/outputs.h"
#include "testing/driver.h"

namespace {

const std::string twelve1 =
    " 1.200000000000000E+001 Francs font  1.829388206848925E+000 euros.\n"
    " et si on arrondit :    2 euros.\n";

struct Case {
    const char* name;
    std::string input;
    // The read requests on descriptor 0. Each asks for the 128 bytes of the
    // input buffer, which decide what the program leaves of a shared input
    // for the commands that read it next.
    std::vector<Request> reads;
    std::string output;
    int status;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class PipedInput : public testing::TestWithParam<Case> {};

// Once a read has found the end of the input, the amount is converted as it
// stands and no read follows, not even for the rest of the line that skipLine
// drops.
TEST_P(PipedInput, AsksForNoMoreInputOnceItHasEnded) {
    const auto& c = GetParam();
    const auto outcome = runTraced({.program = "monnaie1", .input = c.input});
    EXPECT_BYTES(prompt + c.output, outcome.output);
    EXPECT_EQ(c.status, outcome.status);
    if (!outcome.requests)
        GTEST_SKIP() << "the program's reads cannot be traced here (no ptrace, or it runs under an emulator or Node)";
    EXPECT_EQ(c.reads, outcome.requests->input);
}

INSTANTIATE_TEST_SUITE_P(
    Monnaie1, PipedInput,
    testing::Values(
        Case{"NothingTyped", "", {{128, 0}}, runError106, 106},
        Case{"OnlyEmptyLines", "\n\n", {{128, 2}, {128, 0}}, runError106, 106},
        Case{"LoneSign", "-", {{128, 1}, {128, 0}}, runError106, 106},
        Case{"NumberEndingInAPoint", "12.", {{128, 3}, {128, 0}}, runError106, 106},
        Case{"ExponentWithoutDigits", "1e", {{128, 2}, {128, 0}}, runError106, 106},
        Case{"NumberWithoutLineEnd", "100", {{128, 3}, {128, 0}}, hundred1, 0},
        Case{"NumberWithFractionAndExponent", "1.0e2", {{128, 5}, {128, 0}}, hundred1, 0},
        Case{"NumberAndLineEnd", "100\n", {{128, 4}}, hundred1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// What is typed at the terminal, and what monnaie1 then prints after the
// prompt. At the prompt one Ctrl-D ends the input at once. After "12" the
// first Ctrl-D hands the digits over without a line end and the second ends
// the input, and with it the amount and its line: nothing waits for a third.
// Enter after the amount needs no Ctrl-D.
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
    Session session({.program = "monnaie1", .connection = Connection::terminal});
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
        Typing{"AnAmountEndedByCtrlDNeedsTwoOfThem", "12\x04\x04", twelve1, 0},
        Typing{"AnAmountAndEnterNeedNoCtrlD", "100\n", hundred1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
