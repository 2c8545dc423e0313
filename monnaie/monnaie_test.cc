/*
 * Runs monnaie1 and monnaie2 as whole programs and compares what they print with texts written out
 * in full, so a single changed digit, blank or sign shows up as a failure. The tables for each
 * program pair arguments or typed input with the expected output and exit status, and both
 * programs go through one shared check. A further table gives one amount to both programs, first
 * as an argument and then typed at the prompt, and expects the same lines either way. The last two
 * tests look at when and in what pieces monnaie1 writes, rather than at its figures.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "monnaie/outputs.h"
#include "testing/driver.h"

namespace {


// monnaie1 for an argument that is not a number, taken as -999.99.
const std::string fallback1 =
    "-9.999900000000000E+002 Francs font -1.524474927472380E+002 euros.\n"
    " et si on arrondit : -151 euros.\n";
// monnaie1's two lines for 12, also expected for "12,5" typed at the prompt, where reading stops
// at the comma. The rounded amount comes from 1.829... + 0.5 = 2.329..., truncated to 2 and set in
// four places, hence the extra blanks before it.
const std::string twelve1 =
    " 1.200000000000000E+001 Francs font  1.829388206848925E+000 euros.\n"
    " et si on arrondit :    2 euros.\n";

// monnaie2 for a text with no number at its start.
const std::string zero2 =
    "0.000000  Francs font 0.000000  Euros \n"
    " et si on arrondit : 0 euros.\n";
// The rounded line comes from the floor of 15.2449... + 0.5, which is 15. monnaie2 writes its
// numbers without padding, so the blanks here come from the fixed texts alone.
const std::string hundred2 =
    "100.000000  Francs font 15.244902  Euros \n"
    " et si on arrondit : 15 euros.\n";
// Serves "12,5" both typed and as an argument: monnaie2 keeps the number at the start of the text
// and drops what follows, whereas monnaie1 refuses the same argument.
const std::string twelve2 =
    "12.000000  Francs font 1.829388  Euros \n"
    " et si on arrondit : 2 euros.\n";
// An infinite amount stays infinite through the division, the added half and the floor, so the
// same word stands in all three places.
const std::string infinite2 =
    "inf  Francs font inf  Euros \n"
    " et si on arrondit : inf euros.\n";

// One run of one program. With an argument present the programs read no input and write no prompt,
// so a row with arguments leaves the prompt out of its output.
struct Case {
    const char* name;
    std::vector<std::string> arguments;
    // Empty means that the input ends at once, which is itself a tested situation when there is no
    // argument either.
    std::string input;
    std::string output;  // the prompt included, when there is one
    // Rows name a status only when the run is to fail; 106 also changes the error text that check
    // expects.
    int status = 0;
};

// GoogleTest finds this overload through the type's namespace and shows the row's name in its
// messages instead of a dump of the structure.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Holds the body common to both programs' tests, so that their rows are judged by the same three
// comparisons.
class Conversion : public testing::TestWithParam<Case> {
protected:
    void check(const char* program) {
        const auto& c = GetParam();
        const auto outcome = run({.program = program, .arguments = c.arguments, .input = c.input});
        EXPECT_BYTES(c.output, outcome.output);
        // The error output is checked on successful runs too, where it has to be empty; only the
        // runtime error 106 leaves a line there.
        EXPECT_BYTES(c.status == 106 ? "  0x00000000\n" : "", outcome.error);
        EXPECT_EQ(c.status, outcome.status);
    }
};

// GoogleTest builds test names from these, and stops at registration when one holds a blank or
// punctuation or occurs twice in an instantiation. That is why rows spell out Minus, Point and
// Comma.
auto caseName = [](const auto& info) { return std::string(info.param.name); };

// A table applies to every TEST_P of its fixture, so each program needs a class of its own: with a
// shared one, monnaie2's rows would also run against monnaie1.
class Monnaie1 : public Conversion {};
class Monnaie2 : public Conversion {};

TEST_P(Monnaie1, Converts) { check("monnaie1"); }
TEST_P(Monnaie2, Converts) { check("monnaie2"); }

// A bad text has two outcomes here: as an argument it counts as -999.99, typed it ends the run
// with 106. Rounding truncates after adding a half, so -10 gives -1.524 + 0.5 = -1.024, then -1.
// For 655957 the amount 100000 does not fit in 16 bits and comes out as 100000 - 131072 = -31072.
INSTANTIATE_TEST_SUITE_P(
    Amounts, Monnaie1,
    testing::Values(
        Case{"Argument100", {"100"}, "", hundred1},
        Case{"Typed100", {}, "100\n", prompt + hundred1},
        Case{"Argument42", {"42"}, "",
             " 4.200000000000001E+001 Francs font  6.402858723971236E+000 euros.\n"
             " et si on arrondit :    6 euros.\n"},
        Case{"TypedRate", {}, "6.55957\n",
             prompt +
                 " 6.559570000000000E+000 Francs font  1.000000000000000E+000 euros.\n"
                 " et si on arrondit :    1 euros.\n"},
        Case{"ArgumentMinus10RoundsTowardZero", {"-10"}, "",
             "-1.000000000000000E+001 Francs font -1.524490172374104E+000 euros.\n"
             " et si on arrondit :   -1 euros.\n"},
        Case{"Typed655957KeepsTheLow16Bits", {}, "655957\n",
             prompt +
                 " 6.559569999999999E+005 Francs font  1.000000000000000E+005 euros.\n"
                 " et si on arrondit : -31072 euros.\n"},
        Case{"Typed12Comma5Reads12", {}, "12,5\n", prompt + twelve1},
        Case{"TypedAfterEmptyLinesAndWithAWordBehind", {}, "\n\r\n  12 francs\n", prompt + twelve1},
        Case{"Argument12Comma5IsNoNumber", {"12,5"}, "", fallback1},
        Case{"ArgumentAbcIsNoNumber", {"abc"}, "", fallback1},
        Case{"EmptyArgumentIsNoNumber", {""}, "", fallback1},
        Case{"SecondArgumentAndInputIgnored", {"100", "42"}, "42\n", hundred1},
        Case{"TypedAbcEndsWithError106", {}, "abc\n", prompt + runError106, 106},
        Case{"EndOfInputEndsWithError106", {}, "", prompt + runError106, 106},
        Case{"Typed1e400EndsWithError106", {}, "1e400\n", prompt + runError106, 106},
        Case{"TypedInfEndsWithError106", {}, "inf\n", prompt + runError106, 106},
        Case{"TypedNanEndsWithError106", {}, "nan\n", prompt + runError106, 106},
        Case{"Argument1e400IsNoNumber", {"1e400"}, "", fallback1},
        Case{"ArgumentInfIsNoNumber", {"inf"}, "", fallback1},
        Case{"ArgumentNanIsNoNumber", {"nan"}, "", fallback1},
        // Beyond the 32-bit range the truncated amount is -2147483648, whose
        // low 16 bits are 0.
        Case{"Argument1e300RoundsTo0", {"1e300"}, "",
             " 1.000000000000001E+300 Francs font  1.524490172374105E+299 euros.\n"
             " et si on arrondit :    0 euros.\n"}),
    caseName);

// Several rows repeat an input of monnaie1's table because the answer differs. Rounding takes the
// floor, so -10 gives -1.524 + 0.5 = -1.024, then -2. An empty line is a complete answer worth 0,
// and the 42 behind it stays unread. The rounded amount is not cut to 16 bits, so 2e10 keeps all
// its digits.
INSTANTIATE_TEST_SUITE_P(
    Amounts, Monnaie2,
    testing::Values(
        Case{"Argument100", {"100"}, "", hundred2},
        Case{"Typed100", {}, "100\n", prompt + hundred2},
        Case{"ArgumentMinus10RoundsDown", {"-10"}, "",
             "-10.000000  Francs font -1.524490  Euros \n"
             " et si on arrondit : -2 euros.\n"},
        Case{"Typed100Point1ShowsSinglePrecision", {}, "100.1\n",
             prompt +
                 "100.099998  Francs font 15.260146  Euros \n"
                 " et si on arrondit : 15 euros.\n"},
        Case{"Argument1000000ShowsSinglePrecision", {"1000000"}, "",
             "1000000.000000  Francs font 152449.015625  Euros \n"
             " et si on arrondit : 152449 euros.\n"},
        Case{"Typed655957", {}, "655957\n",
             prompt +
                 "655957.000000  Francs font 100000.000000  Euros \n"
                 " et si on arrondit : 100000 euros.\n"},
        Case{"Typed12Comma5Reads12", {}, "12,5\n", prompt + twelve2},
        Case{"Argument12Comma5Reads12", {"12,5"}, "", twelve2},
        Case{"ArgumentAbcIs0", {"abc"}, "", zero2},
        Case{"TypedAbcIs0", {}, "abc\n", prompt + zero2},
        Case{"EmptyArgumentIs0", {""}, "", zero2},
        Case{"EmptyLineIs0", {}, "\n42\n", prompt + zero2},
        Case{"EndOfInputIs0", {}, "", prompt + zero2},
        Case{"SecondArgumentAndInputIgnored", {"100", "42"}, "42\n", hundred2},
        Case{"LineWithoutLineFeed", {}, "12", prompt + twelve2},
        // A line is read up to its 129th byte: the 5 in 130th place is lost.
        Case{"Line129BytesLong", {}, std::string(127, '0') + "12\n", prompt + twelve2},
        Case{"LineCutAfter129Bytes", {}, std::string(129, '0') + "5\n", prompt + zero2},
        // Past the single-precision range the amounts become infinite.
        Case{"Typed1e400IsInfinite", {}, "1e400\n", prompt + infinite2},
        Case{"Argument1e400IsInfinite", {"1e400"}, "", infinite2},
        Case{"Argument1e39IsInfinite", {"1e39"}, "", infinite2},
        Case{"TypedInf", {}, "inf\n", prompt + infinite2},
        Case{"ArgumentMinus1e400", {"-1e400"}, "",
             "-inf  Francs font -inf  Euros \n"
             " et si on arrondit : -inf euros.\n"},
        Case{"ArgumentNan", {"nan"}, "",
             "nan  Francs font nan  Euros \n"
             " et si on arrondit : nan euros.\n"},
        // Just above the largest single-precision real, closer to it than to
        // the next power of two: it rounds to that real.
        Case{"ArgumentJustAboveTheLargestSingle", {"3.4028235e38"}, "",
             "340282346638528859811704183484516925440.000000  Francs font "
             "51875710570971767893217166196704542720.000000  Euros \n"
             " et si on arrondit : 51875710570971767893217166196704542720 euros.\n"},
        Case{"ArgumentBeyondThe32BitRoundedAmount", {"2e10"}, "",
             "20000000000.000000  Francs font 3048980224.000000  Euros \n"
             " et si on arrondit : 3048980224 euros.\n"}),
    caseName);

// Zero is written without a sign however it was typed; an amount below zero
// keeps its "-" even when six decimals show only zeros.
INSTANTIATE_TEST_SUITE_P(
    SignOfZero, Monnaie2,
    testing::Values(
        Case{"ArgumentMinus0", {"-0"}, "", zero2},
        Case{"TypedMinus0", {}, "-0\n", prompt + zero2},
        Case{"ArgumentMinus0Point0", {"-0.0"}, "", zero2},
        Case{"ArgumentBelowTheSinglePrecisionRangeIs0", {"-1e-50"}, "", zero2},
        Case{"ArgumentMinus0Point0000001KeepsItsSign", {"-0.0000001"}, "",
             "-0.000000  Francs font -0.000000  Euros \n"
             " et si on arrondit : 0 euros.\n"},
        Case{"TypedMinus0Point000001", {}, "-0.000001\n",
             prompt +
                 "-0.000001  Francs font -0.000000  Euros \n"
                 " et si on arrondit : 0 euros.\n"}),
    caseName);

// Amounts whose printed digits hang on every rounding step: both programs
// print these bytes on every machine, the amount given as argument or typed.
struct Amount {
    const char* name;
    // Used as the argument and, with a line feed added, as the typed line. It has to be a number
    // monnaie1 accepts, since a refused text gives different results by the two ways.
    std::string amount;
    // Without the prompt, which the test puts in front for the typed run only.
    std::string output1;  // monnaie1's two lines
    std::string output2;  // monnaie2's
};

void PrintTo(const Amount& c, std::ostream* out) { *out << c.name; }

// Separate from Conversion because a row here drives both programs and carries two expected
// outputs.
class EveryMachine : public testing::TestWithParam<Amount> {};

// Makes four runs for a row and compares standard output alone, not the status or the error text.
TEST_P(EveryMachine, PrintsTheSameBytes) {
    const auto& c = GetParam();
    // Both pairs have the same type, a program name and a string, which the braced list needs in
    // order to be looped over.
    for (const auto& [program, output] : {std::pair{"monnaie1", c.output1}, std::pair{"monnaie2", c.output2}}) {
        // Both programs share one test, so without this a failure would not say which of them
        // printed the wrong bytes.
        SCOPED_TRACE(program);
        EXPECT_BYTES(output, run({.program = program, .arguments = {c.amount}}).output);
        EXPECT_BYTES(prompt + output, run({.program = program, .input = c.amount + "\n"}).output);
    }
}

// The rows bring out where the programs part. For -7.5 the sum is -1.143 + 0.5 = -0.643, which
// truncates to 0 but has the floor -1. For 32767.5e3 the rounded 4995373 keeps only its low 16
// bits in monnaie1: 4995373 - 76 * 65536 = 14637. 1e300 is finite in double precision and infinite
// in single.
INSTANTIATE_TEST_SUITE_P(
    Amounts, EveryMachine,
    testing::Values(
        Amount{"Of100", "100", hundred1, hundred2},
        Amount{"Of42", "42",
               " 4.200000000000001E+001 Francs font  6.402858723971236E+000 euros.\n"
               " et si on arrondit :    6 euros.\n",
               "42.000000  Francs font 6.402859  Euros \n"
               " et si on arrondit : 6 euros.\n"},
        Amount{"Of4841Point69409", "4841.69409",
               " 4.841694090000001E+003 Francs font  7.381115057846782E+002 euros.\n"
               " et si on arrondit :  738 euros.\n",
               "4841.693848  Francs font 738.111450  Euros \n"
               " et si on arrondit : 738 euros.\n"},
        Amount{"Of1e300", "1e300",
               " 1.000000000000001E+300 Francs font  1.524490172374105E+299 euros.\n"
               " et si on arrondit :    0 euros.\n",
               infinite2},
        Amount{"Of0Point1", "0.1",
               " 1.000000000000000E-001 Francs font  1.524490172374104E-002 euros.\n"
               " et si on arrondit :    0 euros.\n",
               "0.100000  Francs font 0.015245  Euros \n"
               " et si on arrondit : 0 euros.\n"},
        Amount{"Of0Point05", "0.05",
               " 5.000000000000000E-002 Francs font  7.622450861870521E-003 euros.\n"
               " et si on arrondit :    0 euros.\n",
               "0.050000  Francs font 0.007622  Euros \n"
               " et si on arrondit : 0 euros.\n"},
        Amount{"OfMinus7Point5", "-7.5",
               "-7.500000000000000E+000 Francs font -1.143367629280578E+000 euros.\n"
               " et si on arrondit :    0 euros.\n",
               "-7.500000  Francs font -1.143368  Euros \n"
               " et si on arrondit : -1 euros.\n"},
        Amount{"Of32767Point5e3", "32767.5e3",
               " 3.276750000000000E+007 Francs font  4.995373172326845E+006 euros.\n"
               " et si on arrondit : 14637 euros.\n",
               "32767500.000000  Francs font 4995373.000000  Euros \n"
               " et si on arrondit : 4995373 euros.\n"}),
    caseName);

// The order of the steps is the test: the prompt is read before anything is sent, so a prompt held
// back in a buffer until the input arrives would not be there to read.
TEST(Monnaie1, ThePromptReachesThePipeBeforeAnyInput) {
    Session session({.program = "monnaie1"});
    EXPECT_BYTES(prompt, session.readOutput(prompt.size()));
    // Shows that the program is waiting for its amount and has not printed the prompt and ended.
    EXPECT_TRUE(session.running());
    session.send("100\n");
    const auto outcome = session.finish();
    // The outcome covers the whole session, so the prompt already read above is expected again.
    EXPECT_BYTES(prompt + hundred1, outcome.output);
    EXPECT_EQ(0, outcome.status);
}

// Compares the separate writes, not just their joined bytes: gathering both lines in one request,
// or splitting one, would leave the output equal but fail here.
TEST(Monnaie1, WritesThePromptAndEachLineInOneRequest) {
    const auto outcome = run({.program = "monnaie1", .input = "100\n", .connection = Connection::packetOutput});
    // Length of the first line with its line feed, so that the cut leaves the line feed at the end
    // of the first piece.
    const auto line = hundred1.find('\n') + 1;
    // The parentheses around the vector keep the macro from taking the commas in the braces as
    // separators between its own arguments.
    EXPECT_EQ((std::vector<std::string>{prompt, hundred1.substr(0, line), hundred1.substr(line)}), outcome.writes);
}

}  // namespace
