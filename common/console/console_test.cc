// The series-1 console layer driven through real descriptors by console_probe.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/driver.h"

namespace {

// Runs console_probe over plain pipes. The operations are its arguments and run in order within
// one process, so each one meets the input as the previous one left it.
Outcome probe(std::vector<std::string> operations, std::string input = "") {
    return run({.program = "console_probe", .arguments = std::move(operations), .input = std::move(input)});
}

// Each write statement is one write request, and nothing else is: not even an
// empty request for a buffer with nothing pending, at a flush or at the end of
// the program.
TEST(ConsoleOutput, EachWriteStatementIsOneWriteRequest) {
    const auto outcome = runTraced({.program = "console_probe",
                                    .arguments = {"int:0", "int:7", "int:-32768", "prompt"},
                                    .connection = Connection::packetOutput});
    EXPECT_EQ((std::vector<std::string>{"0\n", "7\n", "-32768\n", "? "}), outcome.writes);
    EXPECT_EQ(0, outcome.status);
    // The checks above have already counted by now; only the exact sizes of the requests are given
    // up when there is no trace.
    if (!outcome.requests)
        GTEST_SKIP() << "the program's requests cannot be traced here (no ptrace, or it runs under an emulator or Node)";
    // Each pair is the size asked for and the size transferred: "-32768\n" is 7 bytes, hence {7,
    // 7}. An extra empty request would add a pair and break the equality.
    EXPECT_EQ((std::vector<Request>{{2, 2}, {2, 2}, {7, 7}, {2, 2}}), outcome.requests->output);
    EXPECT_EQ(std::vector<Request>{}, outcome.requests->error);
}

TEST(ConsoleOutput, AStatementLongerThanTheBufferGoesOutIn128ByteRequests) {
    const auto outcome =
        run({.program = "console_probe", .arguments = {"long"}, .connection = Connection::packetOutput});
    // Fatal, because the lines below index the three entries.
    ASSERT_EQ(3u, outcome.writes.size());
    EXPECT_EQ(std::string(128, 'a'), outcome.writes[0]);
    // The statement is 255 a's followed by 45 b's, 300 bytes in all, cut as 128 + 128 + 44. The
    // first b lands at the end of the second request, so the cuts follow the buffer and not the
    // parts of the statement.
    EXPECT_EQ(std::string(127, 'a') + "b", outcome.writes[1]);
    EXPECT_EQ(std::string(44, 'b'), outcome.writes[2]);
}

TEST(ConsoleOutput, APromptReachesThePipeBeforeTheProgramWaits) {
    Session session({.program = "console_probe", .arguments = {"prompt", "line"}});
    // No input has been sent yet, so these two bytes arrive only if the prompt is flushed before
    // the read blocks.
    EXPECT_EQ("? ", session.readOutput(2));
    EXPECT_TRUE(session.running());
    session.send("abc\n");
    const auto outcome = session.finish();
    EXPECT_EQ("? [abc]\n", outcome.output);
    EXPECT_EQ(0, outcome.status);
}

TEST(ConsoleInput, ALineTypedInPiecesIsReadWhole) {
    Session session({.program = "console_probe", .arguments = {"prompt", "line", "skip", "real"}});
    EXPECT_EQ("? ", session.readOutput(2));
    session.send("ab");
    // Without a line feed the line is not complete, and nothing may be echoed; the 200 ms give an
    // early echo time to show up.
    EXPECT_EQ("", session.readOutput(1, std::chrono::milliseconds(200)));
    // This piece ends the first line and begins the number. The real must then wait for "2\n" and
    // join both pieces into 42.
    session.send("c\n  4");
    EXPECT_EQ("[abc]\n", session.readOutput(6));
    session.send("2\n");
    const auto outcome = session.finish();
    EXPECT_EQ("? [abc]\n 4.200000000000001E+001\n", outcome.output);
}

// Once a read request has found the end of the input, none follows: every
// later readLine, skipLine and readReal of the run meets the end at once. A
// pipe would only give the end again, but a terminal gives one end per Ctrl-D
// and would then wait: there the first Ctrl-D after "ab" hands it over without
// a line end, the second ends the input, and nothing waits for a third.
TEST(ConsoleInput, TheEndOfInputIsFinal) {
    const std::vector<std::string> operations = {"prompt", "line", "skip", "line", "skip", "real"};
    const std::string expected = "? [ab]\n[]\nRun time error  106 at 0x00000000\n";

    const auto piped = runTraced({.program = "console_probe", .arguments = operations, .input = "ab"});
    EXPECT_BYTES(expected, piped.output);
    EXPECT_EQ(106, piped.status);
    // Without a trace this does not skip the test, since the terminal half below still has to run.
    if (piped.requests) {
        // The first request for 128 bytes gives the two of "ab", the second gives 0, the end. Five
        // reading operations share these two requests.
        EXPECT_EQ((std::vector<Request>{{128, 2}, {128, 0}}), piped.requests->input);
    }

    Session session({.program = "console_probe", .arguments = operations, .connection = Connection::terminal});
    EXPECT_EQ("? ", session.readOutput(2));
    session.send("ab\x04\x04");
    const auto typed = session.finish();
    EXPECT_FALSE(typed.timedOut);
    EXPECT_BYTES(expected, typed.output);
    EXPECT_EQ(106, typed.status);
}

TEST(ConsoleOutput, AProgramRunsToItsEndWhenItsOutputCannotBeWritten) {
    for (const Connection connection : {Connection::closedOutput, Connection::outputReaderGone}) {
        SCOPED_TRACE(connection == Connection::outputReaderGone ? "reader gone" : "descriptor closed");
        const auto outcome = run({.program = "console_probe",
                                  .arguments = {"int:1", "line", "int:2"},
                                  .input = "x\n",
                                  .connection = connection});
        // Writing to a pipe without a reader raises SIGPIPE, which by default kills the process; a
        // status of 0 shows that the run got past it and past the failed writes.
        EXPECT_EQ(0, outcome.status);
        EXPECT_EQ("", outcome.error);
    }
}

// One run of the probe: the bytes on its standard input, the operations, and the whole output
// expected. The name becomes the last part of the test's name, so it must be unique within its
// instantiation and hold only letters, digits and underscores.
struct InputCase {
    const char* name;
    std::string input;
    std::vector<std::string> operations;
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup and shows the label in its messages instead
// of the bytes of the struct.
void PrintTo(const InputCase& c, std::ostream* out) { *out << c.name; }

// Plain TESTs in this file use the suite name ConsoleInput too. They do not clash with this
// fixture, because its instances are registered with a prefix, as Lines/ConsoleInput and
// Reals/ConsoleInput.
class ConsoleInput : public testing::TestWithParam<InputCase> {};

TEST_P(ConsoleInput, ReadsAsTheProgramsDo) {
    const auto& c = GetParam();
    const auto outcome = probe(c.operations, c.input);
    EXPECT_BYTES(c.expected, outcome.output);
    // Each case must end normally; input that stops the program with a run time error belongs in
    // ABadNumberEndsWithRunTimeError106.
    EXPECT_EQ(0, outcome.status);
    EXPECT_EQ("", outcome.error);
}

// Longer than a line may be (255) and than two refills of 128 bytes, so reading it takes a third
// refill.
const std::string x300(300, 'x');

// A line read stops in front of the line feed, so a second one without a skip gives []. In
// ReturnAsByte255Dropped the 254 y's and the return make exactly 255 characters, and the return is
// still removed. In the 300-character case 45 x's are left over, and skip drops them together with
// the line feed.
INSTANTIATE_TEST_SUITE_P(
    Lines, ConsoleInput,
    testing::Values(
        InputCase{"LineThenEndOfInput", "abc\n", {"line", "skip", "line"}, "[abc]\n[]\n"},
        InputCase{"LineFeedStaysUnread", "abc\n", {"line", "line"}, "[abc]\n[]\n"},
        InputCase{"TwoLinesInOneRefill", "one\ntwo\n", {"line", "skip", "line", "skip"}, "[one]\n[two]\n"},
        InputCase{"ReturnBeforeLineFeedDropped", "abc\r\n", {"line"}, "[abc]\n"},
        InputCase{"ReturnBeforeEndDropped", "abc\r", {"line"}, "[abc]\n"},
        InputCase{"ReturnInsideKept", "a\rb\n", {"line"}, "[a\rb]\n"},
        InputCase{"ReturnAsByte255Dropped", std::string(254, 'y') + "\r\n", {"line"}, "[" + std::string(254, 'y') + "]\n"},
        InputCase{"LongLineCutAt255AcrossRefills", x300 + "\nnext\n", {"line", "skip", "line"},
                  "[" + std::string(255, 'x') + "]\n[next]\n"},
        InputCase{"LastLineWithoutLineFeed", "end", {"line", "skip", "line"}, "[end]\n[]\n"},
        InputCase{"EmptyInput", "", {"line", "skip", "line"}, "[]\n[]\n"},
        InputCase{"BytesAboveAsciiUnchanged", "h\xE9l\xE8ne\n", {"line"}, "[h\xE9l\xE8ne]\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A blank stands where a negative number has its minus. With 127 blanks before "123", the first
// refill of 128 bytes ends after the "1", so the token spans two refills. In
// TokenKeeps255Characters the 5 is character 301 and is cut off, which leaves 0.
INSTANTIATE_TEST_SUITE_P(
    Reals, ConsoleInput,
    testing::Values(
        InputCase{"CommaEndsTheNumber", "12,5\nnext\n", {"real", "skip", "line"}, " 1.200000000000000E+001\n[next]\n"},
        InputCase{"LeadingBlanks", "  100\n", {"real"}, " 1.000000000000000E+002\n"},
        InputCase{"EmptyLinesAreSkipped", "\n\r\n\t\n  7\n", {"real"}, " 7.000000000000000E+000\n"},
        InputCase{"WordAfterTheNumberIsSkipped", "100 francs\nsuite\n", {"real", "skip", "line"},
                  " 1.000000000000000E+002\n[suite]\n"},
        InputCase{"FractionAndExponent", "-1.5e2x\n", {"real", "line"}, "-1.500000000000000E+002\n[x]\n"},
        InputCase{"LowerCaseExponent", "2.5e-1\n", {"real"}, " 2.500000000000000E-001\n"},
        InputCase{"PlusSigns", "+5\n1E+2\n", {"real", "real"}, " 5.000000000000000E+000\n 1.000000000000000E+002\n"},
        InputCase{"EndOfInputInsideTheToken", "12", {"real"}, " 1.200000000000000E+001\n"},
        InputCase{"BlanksAcrossARefill", std::string(127, ' ') + "123\n", {"real"}, " 1.230000000000000E+002\n"},
        InputCase{"TokenKeeps255Characters", std::string(300, '0') + "5\n", {"real"}, " 0.000000000000000E+000\n"},
        InputCase{"TwoNumbersOnALine", "3 4\n", {"real", "real"}, " 3.000000000000000E+000\n 4.000000000000000E+000\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConsoleInput, ABadNumberEndsWithRunTimeError106) {
    // These fail in different ways: no digits, a point or an exponent without digits after it, the
    // end of input before any token, and 1e400, which is beyond the range of a double.
    for (const std::string input : {"abc\n", "-\n", "12.\n", "", "\n\n", "1e\n", "1e400\n", ".\n"}) {
        SCOPED_TRACE(visible(input));
        const auto outcome = probe({"partial", "real", "int:9"}, input);
        // Text already written without a line end comes out ahead of the message, and the absence
        // of a 9 shows that int:9 never ran.
        EXPECT_BYTES("partialRun time error  106 at 0x00000000\n", outcome.output);
        EXPECT_BYTES("  0x00000000\n", outcome.error);
        EXPECT_EQ(106, outcome.status);
    }
}

TEST(ConsoleArguments, CountsAndCutsTheWords) {
    const auto outcome = probe({"args", "", std::string(300, 'w')});
    // The operation itself counts as word 1, so there are 3 words. The first [] is the empty word
    // 2; the last [] is the answer for a position past the end.
    EXPECT_BYTES("3\n[args]\n[]\n[" + std::string(254, 'w') + "]\n[]\n", outcome.output);
}

}  // namespace
