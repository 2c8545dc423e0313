#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/additive_generator.h"
#include "common/console/generator.h"
#include "common/latin1.h"
#include "common/random_integer.h"
#include "testing/driver.h"

namespace {

using Elements = std::vector<int>;

// The fifteen elements a program draws when it starts at the given second.
Elements drawnBySeries1(std::uint32_t second) {
    randomSeed = second;
    Elements elements;
    for (int i = 0; i < 15; ++i) elements.push_back(ENTIERAUHASARD(10, 20));
    return elements;
}

Elements drawnBySeries2(std::uint32_t second) {
    seedAdditiveGenerator(second);
    Elements elements;
    for (int i = 0; i < 15; ++i) elements.push_back(entierAuHasard(10, 20));
    return elements;
}

struct Program {
    const char* name;
    const char* separator;
    Elements (*drawn)(std::uint32_t second);
};

void PrintTo(const Program& program, std::ostream* out) { *out << program.name; }

const Program plusGrand1{"plusGrand1", " : ", drawnBySeries1};
const Program plusGrand2{"plusGrand2", "  : ", drawnBySeries2};

std::string rightJustified(int value, int width) {
    char text[16];
    std::snprintf(text, sizeof text, "%*d", width, value);
    return text;
}

// What the program must print for these elements: their greatest value and
// how often it occurs, then the list.
std::string expectedOutput(const Program& program, const Elements& elements) {
    const int greatest = *std::max_element(elements.begin(), elements.end());
    const auto count = std::count(elements.begin(), elements.end(), greatest);
    std::string text = " Le maximum dans le tableau est : " + std::to_string(greatest) + "\n" +
                       " et il apparait " + std::to_string(count) + " fois.\n" +
                       std::string(" Pour vérification, voici les éléments du tableau : \n"_latin1);
    for (std::size_t i = 0; i < elements.size(); ++i)
        text += std::string("    élément  "_latin1) + rightJustified(static_cast<int>(i) + 1, 3) +
                program.separator + rightJustified(elements[i], 4) + "\n";
    return text;
}

// The elements as a run listed them: the last four characters of each of the
// fifteen lines after the three head lines. Nothing when the output has not
// that shape.
std::optional<Elements> listedElements(const std::string& output) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(output.substr(start, end - start));
    if (lines.size() != 18 || start != output.size()) return std::nullopt;
    Elements elements;
    for (std::size_t i = 3; i < lines.size(); ++i) {
        if (lines[i].size() < 4) return std::nullopt;
        const std::string field = lines[i].substr(lines[i].size() - 4);
        char* end = nullptr;
        const long value = std::strtol(field.c_str(), &end, 10);
        if (*end != '\0') return std::nullopt;
        elements.push_back(static_cast<int>(value));
    }
    return elements;
}

// The environment that fixes a program's clock at the given second.
std::vector<std::string> clockAt(std::uint32_t second) { return fixedClock({second}); }

class plusGrand : public ::testing::TestWithParam<Program> {};

// On the real clock: the printed greatest value and count agree with the
// printed elements, and those are the draws of a second the run lay in.
TEST_P(plusGrand, ListsTheDrawsOfItsStartingSecond) {
    const Program& program = GetParam();
    const auto before = static_cast<std::uint32_t>(std::time(nullptr));
    const auto outcome = run({.program = program.name});
    const auto after = static_cast<std::uint32_t>(std::time(nullptr));
    EXPECT_EQ("", outcome.error);
    EXPECT_EQ(0, outcome.status);

    const auto listed = listedElements(outcome.output);
    ASSERT_TRUE(listed) << visible(outcome.output);
    EXPECT_BYTES(expectedOutput(program, *listed), outcome.output);
    bool drawn = false;
    for (auto second = before; second <= after; ++second) drawn = drawn || program.drawn(second) == *listed;
    EXPECT_TRUE(drawn) << "the elements are no draws of the seconds " << before << " to " << after;
}

INSTANTIATE_TEST_SUITE_P(, plusGrand, ::testing::Values(plusGrand1, plusGrand2),
                         [](const auto& info) { return std::string(info.param.name); });

// 2004-03-07 09:05:42 UTC. The elements were worked out apart from the
// library, from the definition of each generator.
constexpr std::uint32_t knownSecond = 1078650342;

TEST(plusGrand1, PrintsTheDrawsOfAKnownSecondOneWriteRequestPerLine) {
    const auto outcome = run({.program = "plusGrand1", .connection = Connection::packetOutput, .environment = clockAt(knownSecond)});
    EXPECT_BYTES(R"( Le maximum dans le tableau est : 18
 et il apparait 1 fois.
 Pour vérification, voici les éléments du tableau : 
    élément    1 :   10
    élément    2 :   13
    élément    3 :   11
    élément    4 :   13
    élément    5 :   10
    élément    6 :   11
    élément    7 :   15
    élément    8 :   14
    élément    9 :   14
    élément   10 :   10
    élément   11 :   18
    élément   12 :   13
    élément   13 :   15
    élément   14 :   14
    élément   15 :   13
)"_latin1,
                 outcome.output);
    EXPECT_EQ("", outcome.error);
    EXPECT_EQ(0, outcome.status);
    ASSERT_EQ(18u, outcome.writes.size());
    for (const auto& request : outcome.writes) {
        SCOPED_TRACE(visible(request));
        EXPECT_EQ(request.find('\n'), request.size() - 1);
    }
}

TEST(plusGrand2, PrintsTheDrawsOfAKnownSecond) {
    const auto outcome = run({.program = "plusGrand2", .environment = clockAt(knownSecond)});
    EXPECT_BYTES(R"( Le maximum dans le tableau est : 20
 et il apparait 4 fois.
 Pour vérification, voici les éléments du tableau : 
    élément    1  :   20
    élément    2  :   10
    élément    3  :   17
    élément    4  :   20
    élément    5  :   12
    élément    6  :   14
    élément    7  :   15
    élément    8  :   20
    élément    9  :   20
    élément   10  :   19
    élément   11  :   12
    élément   12  :   18
    élément   13  :   10
    élément   14  :   13
    élément   15  :   10
)"_latin1,
                 outcome.output);
    EXPECT_EQ("", outcome.error);
    EXPECT_EQ(0, outcome.status);
}

// Arrays that put the one-pass maximum to the test. The test looks for a
// second whose draws give such an array and runs the program at it.
struct ArrayCase {
    const char* name;
    bool (*fits)(const Elements& e);
};

void PrintTo(const ArrayCase& arrayCase, std::ostream* out) { *out << arrayCase.name; }

int greatestBetween(const Elements& e, std::size_t first, std::size_t last) {
    return *std::max_element(e.begin() + static_cast<long>(first), e.begin() + static_cast<long>(last) + 1);
}

const ArrayCase arrayCases[] = {
    // The element the scan starts from is counted once, and not again.
    {"GreatestOnlyInTheLastElement", [](const Elements& e) { return e[14] > greatestBetween(e, 0, 13); }},
    {"GreatestOnlyInTheFirstElement", [](const Elements& e) { return e[0] > greatestBetween(e, 1, 14); }},
    {"GreatestInTheFirstAndLastOnly",
     [](const Elements& e) { return e[0] == e[14] && e[0] > greatestBetween(e, 1, 13); }},
    // The first element matches the starting one (count 2), then a greater
    // value occurring once must bring the count back to 1.
    {"GreaterValueResetsTheCount",
     [](const Elements& e) {
         const int greatest = greatestBetween(e, 0, 14);
         return e[0] == e[14] && greatest > e[0] && std::count(e.begin(), e.end(), greatest) == 1;
     }},
};

class plusGrandArrays : public ::testing::TestWithParam<std::tuple<Program, ArrayCase>> {};

TEST_P(plusGrandArrays, CountsTheGreatestInOnePass) {
    const auto& [program, arrayCase] = GetParam();
    std::uint32_t second = 1'700'000'000;
    while (!arrayCase.fits(program.drawn(second))) {
        ++second;
        ASSERT_LT(second, 1'700'000'000u + 1'000'000u) << "no second gives such an array";
    }
    const auto outcome = run({.program = program.name, .environment = clockAt(second)});
    EXPECT_BYTES(expectedOutput(program, program.drawn(second)), outcome.output);
    EXPECT_EQ("", outcome.error);
    EXPECT_EQ(0, outcome.status);
}

INSTANTIATE_TEST_SUITE_P(, plusGrandArrays,
                         ::testing::Combine(::testing::Values(plusGrand1, plusGrand2),
                                            ::testing::ValuesIn(arrayCases)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
