/*
 * Checks byte for byte how two programs that print a multiplication table answer typed input.
 * Expected texts are put together from prompt constants and a table builder, then paired with an
 * input and an exit status in lists that feed parameterized tests. Separate tests cover how the
 * first program's output is split into write requests, whether its prompts arrive before it is
 * answered, and how it behaves at a terminal. The programs part ways at the end of input: the
 * first takes it as an empty line and still prints a table, the second stops with status 1.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/latin1.h"
#include "testing/driver.h"

namespace {

// The abc-then-7 run of each program as it reaches a pipe: the typed lines
// are not echoed, so every answer follows its prompt on the same line.
const std::string produits1Dialogue =
    " Donner un entier  nombre incorrect. Redonner un nombre ENTIER  le nombre est 7\n"
    " Table de 7\n"
    " 1 fois 7 =     7\n"
    " 2 fois 7 =    14\n"
    " 3 fois 7 =    21\n"
    " 4 fois 7 =    28\n"
    " 5 fois 7 =    35\n"
    " 6 fois 7 =    42\n"
    " 7 fois 7 =    49\n"
    " 8 fois 7 =    56\n"
    " 9 fois 7 =    63\n"
    "10 fois 7 =    70\n";

// Unlike produits1, produits2 writes a line feed itself before asking again, so the second prompt
// starts on a new line even though the typed line is not echoed.
const std::string produits2Dialogue =
    " Donner un entier < 3276 : \n"
    " nombre incorrect. Redonner un nombre ENTIER < 3276 :  Table de 7\n"
    " 1 fois 7 =     7\n"
    " 2 fois 7 =    14\n"
    " 3 fois 7 =    21\n"
    " 4 fois 7 =    28\n"
    " 5 fois 7 =    35\n"
    " 6 fois 7 =    42\n"
    " 7 fois 7 =    49\n"
    " 8 fois 7 =    56\n"
    " 9 fois 7 =    63\n"
    "10 fois 7 =    70\n";

// The four prompts must match the programs' text exactly, blanks included. None ends with a line
// feed, so whatever the program prints next follows on the same line.
const std::string invite1 = " Donner un entier ";
const std::string reinvite1 = " nombre incorrect. Redonner un nombre ENTIER ";
const std::string invite2 = " Donner un entier < 3276 : ";
// The leading line feed belongs here because the program ends the open prompt line before it asks
// again.
const std::string reinvite2 = "\n nombre incorrect. Redonner un nombre ENTIER < 3276 : ";

// A count of 0 gives an empty string. The count stands for the number of rejected lines, as one
// new prompt follows each of them.
std::string times(int count, const std::string& text) {
    std::string result;
    for (int i = 0; i < count; ++i) result += text;
    return result;
}

// " Table de n" and the ten lines, given the ten product fields as printed.
std::string table(const std::string& nombre, const std::vector<std::string>& produits) {
    std::string text = " Table de " + nombre + "\n";
    // Multipliers 1 to 9 get a leading blank to fill two columns; 10 fills them already. The
    // product fields are copied as given, so callers must pad them to five columns themselves; a
    // value such as -30536 takes six.
    for (std::size_t i = 0; i < produits.size(); ++i)
        text += (i < 9 ? " " : "") + std::to_string(i + 1) + " fois " + nombre + " = " + produits[i] + "\n";
    return text;
}

const std::string tableOf7 = table("7", {"    7", "   14", "   21", "   28", "   35", "   42", "   49", "   56", "   63", "   70"});
const std::string tableOf0 = table("0", std::vector<std::string>(10, "    0"));
const std::string tableOf12 = table("12", {"   12", "   24", "   36", "   48", "   60", "   72", "   84", "   96", "  108", "  120"});
const std::string tableOf42 = table("42", {"   42", "   84", "  126", "  168", "  210", "  252", "  294", "  336", "  378", "  420"});
// The table produits1 prints for an empty line: -999.99 cut toward zero gives -999, and ten times
// that is -9990.
const std::string tableOfMinus999 =
    table("-999", {" -999", "-1998", "-2997", "-3996", "-4995", "-5994", "-6993", "-7992", "-8991", "-9990"});
const std::string tableOf3275 =
    table("3275", {" 3275", " 6550", " 9825", "13100", "16375", "19650", "22925", "26200", "29475", "32750"});

// The name becomes part of the test's name, so it must be unique within its list and hold only
// letters, digits or underscores. The status defaults to 0; the cases where produits2 runs out of
// input set it to 1.
struct Dialogue {
    const char* name;
    std::string input;
    std::string expected;
    int status = 0;
};

// GoogleTest finds this function by its argument type and shows the case's name in its messages
// instead of a dump of the structure.
void PrintTo(const Dialogue& d, std::ostream* out) { *out << d.name; }

// One fixture per program lets each have its own list of dialogues. The instantiation prefix puts
// these cases under Dialogues/produits1, apart from the plain tests that also use the name
// produits1.
class produits1 : public testing::TestWithParam<Dialogue> {};
class produits2 : public testing::TestWithParam<Dialogue> {};

TEST_P(produits1, Answers) {
    const auto& d = GetParam();
    const auto outcome = run({.program = "produits1", .input = d.input});
    EXPECT_BYTES(d.expected, outcome.output);
    EXPECT_EQ("", outcome.error);
    EXPECT_EQ(d.status, outcome.status);
    // Input here ends after the given text, so a program that went on asking for a number would
    // never finish by itself.
    EXPECT_FALSE(outcome.timedOut);
}

TEST_P(produits2, Answers) {
    const auto& d = GetParam();
    const auto outcome = run({.program = "produits2", .input = d.input});
    EXPECT_BYTES(d.expected, outcome.output);
    EXPECT_EQ("", outcome.error);
    EXPECT_EQ(d.status, outcome.status);
    EXPECT_FALSE(outcome.timedOut);
}

// Longer than the 255 characters produits1 keeps of a line and the 249 produits2 reads at a time.
const std::string digits300 = std::string(300, '9');
// Seven lines, each wrong for another reason. The counts passed to times depend on this number, so
// adding a line here means raising both.
const std::string rejected = "-5\n+5\n 5\n5 \n1.0\n12abc\n" + std::string("déjà\n"_latin1);

// Results keep their low 16 bits: 5000 times 7 is 35000, printed as 35000 - 65536 = -30536.
// 2147483647 has its low 16 bits all set, hence -1. After the letter a and 300 digits there is one
// new prompt, not two, since the rest of the long line is skipped.
INSTANTIATE_TEST_SUITE_P(
    Dialogues, produits1,
    testing::Values(
        Dialogue{"AbcThen7", "abc\n7\n", produits1Dialogue},
        Dialogue{"LeadingZerosEchoedAsTyped", "0042\n", invite1 + " le nombre est 0042\n" + tableOf42},
        Dialogue{"EmptyLineGivesMinus999", "\n7\n", invite1 + " le nombre est \n" + tableOfMinus999},
        Dialogue{"EndOfInputReadsAsAnEmptyLine", "", invite1 + " le nombre est \n" + tableOfMinus999},
        Dialogue{"EndOfInputAfterARejectedLine", "abc\n", invite1 + reinvite1 + " le nombre est \n" + tableOfMinus999},
        Dialogue{"LastLineWithoutLineFeed", "12", invite1 + " le nombre est 12\n" + tableOf12},
        Dialogue{"CarriageReturnIsNotPartOfTheLine", "7\r\n", invite1 + " le nombre est 7\n" + tableOf7},
        Dialogue{"Largest16BitTableIsExact", "3276\n",
                 invite1 + " le nombre est 3276\n" +
                     table("3276", {" 3276", " 6552", " 9828", "13104", "16380", "19656", "22932", "26208", "29484", "32760"})},
        Dialogue{"ProductsWrapAround", "5000\n",
                 invite1 + " le nombre est 5000\n" +
                     table("5000", {" 5000", "10000", "15000", "20000", "25000", "30000", "-30536", "-25536", "-20536", "-15536"})},
        Dialogue{"NumberWrapsAround", "40000\n",
                 invite1 + " le nombre est 40000\n" +
                     table("-25536", {"-25536", "14464", "-11072", "28928", " 3392", "-22144", "17856", "-7680", "32320", " 6784"})},
        Dialogue{"65536WrapsToZero", "65536\n", invite1 + " le nombre est 65536\n" + tableOf0},
        Dialogue{"Largest32BitNumberKeepsItsLow16Bits", "2147483647\n",
                 invite1 + " le nombre est 2147483647\n" +
                     table("-1", {"   -1", "   -2", "   -3", "   -4", "   -5", "   -6", "   -7", "   -8", "   -9", "  -10"})},
        Dialogue{"BeyondThe32BitRangeGivesZero", "2147483648\n", invite1 + " le nombre est 2147483648\n" + tableOf0},
        Dialogue{"LongLineKeepsIts255FirstDigits", digits300 + "\n7\n",
                 invite1 + " le nombre est " + std::string(255, '9') + "\n" + tableOf0},
        Dialogue{"RestOfALongLineIsSkipped", "a" + digits300 + "\n7\n", invite1 + reinvite1 + " le nombre est 7\n" + tableOf7},
        Dialogue{"RejectsSignsBlanksPointsAndLetters", rejected + "7\n",
                 invite1 + times(7, reinvite1) + " le nombre est 7\n" + tableOf7}),
    [](const auto& info) { return std::string(info.param.name); });

// A long line is judged in pieces of 249 characters. 248 zeros and 9999 give a first piece ending
// in a single 9, so the table is that of 9 and the other digits are never read. 300 digits make
// pieces of 249 and 51, both rejected, hence two new prompts. The ten rejections are the seven
// shared lines, the 7 with a carriage return, and two numbers too large.
INSTANTIATE_TEST_SUITE_P(
    Dialogues, produits2,
    testing::Values(
        Dialogue{"AbcThen7", "abc\n7\n", produits2Dialogue},
        Dialogue{"LeadingZeros", "0042\n", invite2 + tableOf42},
        Dialogue{"EmptyLineIsZero", "\n7\n", invite2 + tableOf0},
        Dialogue{"LastLineWithoutLineFeed", "12", invite2 + tableOf12},
        Dialogue{"3275IsTheLargest", "3275\n", invite2 + tableOf3275},
        Dialogue{"3276IsRejected", "3276\n3275\n", invite2 + reinvite2 + tableOf3275},
        Dialogue{"RejectsSignsBlanksPointsLettersAndCarriageReturns",
                 rejected + "7\r\n99999999999\n4294967296\n7\n",
                 invite2 + times(10, reinvite2) + tableOf7},
        Dialogue{"ReadsAtMost249Characters", std::string(248, '0') + "9999\n",
                 invite2 + table("9", {"    9", "   18", "   27", "   36", "   45", "   54", "   63", "   72", "   81", "   90"})},
        Dialogue{"RestOfALongLineIsALineOfItsOwn", std::string(249, '9') + "12\n7\n", invite2 + reinvite2 + tableOf12},
        Dialogue{"LineOf300DigitsIsJudgedTwice", digits300 + "\n7\n", invite2 + times(2, reinvite2) + tableOf7},
        Dialogue{"EndOfInputAtOnce", "", invite2 + "\n", 1},
        Dialogue{"EndOfInputAfterRejectedLines", "abc\n7\r\n", invite2 + times(2, reinvite2) + "\n", 1},
        Dialogue{"EndOfInputAfterAPartLine", "-", invite2 + reinvite2 + "\n", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(produits1, EachPromptAndLineIsOneWriteRequest) {
    const auto outcome = run({.program = "produits1", .input = "abc\n7\n", .connection = Connection::packetOutput});
    EXPECT_BYTES(produits1Dialogue, outcome.output);
    // Two prompts, the echoed number, the table heading and ten product lines make 14 requests.
    ASSERT_EQ(14u, outcome.writes.size());
    EXPECT_EQ(invite1, outcome.writes[0]);
    EXPECT_EQ(reinvite1, outcome.writes[1]);
    EXPECT_EQ(" le nombre est 7\n", outcome.writes[2]);
    for (std::size_t i = 3; i < outcome.writes.size(); ++i) {
        SCOPED_TRACE(visible(outcome.writes[i]));
        // The first line feed must be the last byte, so a request that joins two lines or stops
        // partway through one fails.
        EXPECT_EQ(outcome.writes[i].find('\n'), outcome.writes[i].size() - 1);
    }
}

// Each answer is sent only after the prompt has been read in full, so a prompt held back in a
// buffer could not pass. The final comparison covers the whole output, including the parts already
// read.
TEST(produits1, EachPromptArrivesBeforeTheProgramWaits) {
    Session session({.program = "produits1"});
    EXPECT_EQ(invite1, session.readOutput(invite1.size()));
    EXPECT_TRUE(session.running());
    session.send("abc\n");
    EXPECT_EQ(reinvite1, session.readOutput(reinvite1.size()));
    EXPECT_TRUE(session.running());
    session.send("7\n");
    const auto outcome = session.finish();
    EXPECT_BYTES(produits1Dialogue, outcome.output);
    EXPECT_EQ(0, outcome.status);
}

// At a terminal each Ctrl-D is one end of input, and produits1 ends at the
// first: at the prompt it reads as an empty line; after digits typed without
// Enter, the first Ctrl-D hands them over and the second ends the line.
class produits1AtATerminal : public testing::TestWithParam<Dialogue> {};

TEST_P(produits1AtATerminal, EndsAtTheFirstEndOfInput) {
    const auto& d = GetParam();
    Session session({.program = "produits1", .connection = Connection::terminal});
    EXPECT_EQ(invite1, session.readOutput(invite1.size()));
    session.send(d.input);
    const auto outcome = session.finish();
    EXPECT_FALSE(outcome.timedOut);
    // The first prompt was read before typing and is added here, so the cases list only what
    // follows it. The expected text holds no echo of the typed keys.
    EXPECT_BYTES(invite1 + d.expected, outcome.output);
    EXPECT_EQ(d.status, outcome.status);
}

// \x04 is the Ctrl-D character. A hexadecimal escape takes in all the hex digits after it, so a
// digit or a letter from a to f must not directly follow it in the same literal.
INSTANTIATE_TEST_SUITE_P(
    Typing, produits1AtATerminal,
    testing::Values(
        Dialogue{"OneCtrlDAtThePrompt", "\x04", " le nombre est \n" + tableOfMinus999},
        Dialogue{"OneCtrlDAfterARejectedLine", "abc\n\x04", reinvite1 + " le nombre est \n" + tableOfMinus999},
        Dialogue{"DigitsThenTwoCtrlD", "12\x04\x04", " le nombre est 12\n" + tableOf12}),
    [](const auto& info) { return std::string(info.param.name); });

// With no input to read, produits1 still prints the table of -999 and returns 0, while produits2
// ends its prompt line and returns 1, just as both do when given empty input.
TEST(produits, ClosedInputIsTheEndOfInput) {
    const auto first = run({.program = "produits1", .connection = Connection::closedInput});
    EXPECT_BYTES(invite1 + " le nombre est \n" + tableOfMinus999, first.output);
    EXPECT_EQ(0, first.status);
    const auto second = run({.program = "produits2", .connection = Connection::closedInput});
    EXPECT_BYTES(invite2 + "\n", second.output);
    EXPECT_EQ(1, second.status);
}

}  // namespace
