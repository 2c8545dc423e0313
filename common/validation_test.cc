/*
 * Checks the number validators, the conversion with its fallback and the string copy against
 * tables or short lists of texts. The series 1 routines receive each text as a Chaine, the series
 * 2 routines as a pointer to zero-terminated characters. The accepted forms differ between them: a
 * sign is fine for VALEUR but not for ENTIER or entier, and only entier lets a line feed pass.
 */
#include "common/validation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

namespace {

TEST(VALEUR, ConvertsAWholeNumberOrFallsBack) {
    struct Case {
        std::string texte;
        double expected;
    };
    // A leading blank is accepted but a trailing one is not, and a point needs a digit after it.
    // "1e400" is well formed but exceeds the range of a double, so it falls back too. "-999.99"
    // converts to the same value as the fallback: callers cannot tell the two apart by the result.
    const Case cases[] = {
        {"12", 12.0},
        {"0042", 42.0},
        {" 7", 7.0},
        {"+7", 7.0},
        {"1.5", 1.5},
        {"1e3", 1000.0},
        {"-999.99", -999.99},
        {std::string(255, '9'), 1e255},
        {"", -999.99},
        {"12abc", -999.99},
        {"12 ", -999.99},
        {"abc", -999.99},
        {"12.", -999.99},
        {"-", -999.99},
        {"1e400", -999.99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.texte));
        // 255 nines round to a double near 1e255; every other case is exact.
        if (c.texte.size() == 255)
            EXPECT_DOUBLE_EQ(c.expected, VALEUR(Chaine(c.texte)));
        else
            EXPECT_EQ(c.expected, VALEUR(Chaine(c.texte)));
    }
}

TEST(ENTIER, AcceptsDigitsOnly) {
    struct Case {
        std::string texte;
        bool expected;
    };
    // The empty text is true because no character counts as a fault. The last row puts its only
    // fault at character 255, so a loop that stopped early would miss it.
    const Case cases[] = {
        {"", true},
        {"0", true},
        {"0042", true},
        {"0123456789", true},
        {std::string(255, '7'), true},
        {"-5", false},
        {"+7", false},
        {"1.0", false},
        {" 5", false},
        {"5 ", false},
        {"12abc", false},
        {"12\r", false},
        {"/", false},  // the bytes just below "0"
        {":", false},  // and just above "9"
        {"1\xB2", false},  // superscript two in ISO 8859-1
        {"\xE9", false},
        {std::string(254, '7') + "x", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.texte));
        EXPECT_EQ(c.expected, ENTIER(Chaine(c.texte)));
    }
}

TEST(entier, AcceptsDigitsAndAFinalLineFeedBelow3276) {
    struct Case {
        std::string ligne;
        int expected;
    };
    // 3275 and 3276 lie on either side of the limit. Leading zeros add nothing, so even 249 digits
    // can be valid. For "32760" the value grows 3, 32, 327, 3276 and the loop stops before the
    // fifth digit; it therefore never exceeds 3275 * 10 + 9 = 32759.
    const Case cases[] = {
        {"\n", 1},
        {"", 1},
        {"0\n", 1},
        {"12", 1},
        {"0042\n", 1},
        {"3275\n", 1},
        {"0003275\n", 1},
        {std::string(248, '0') + "1", 1},
        {"3276\n", 0},
        {"3276", 0},
        {"32760\n", 0},
        {"99999999999\n", 0},
        {"4294967296\n", 0},  // 2^32: a value that wrapped around would read 0
        {"4294970000\n", 0},  // 2^32 + 2704: would wrap to a valid 2704
        {std::string(249, '9'), 0},
        {"12\r\n", 0},
        {"-1\n", 0},
        {"+1\n", 0},
        {" 5\n", 0},
        {"5 \n", 0},
        {"abc\n", 0},
        {"1.0\n", 0},
        {"/\n", 0},
        {":\n", 0},
        {"1\xB2\n", 0},
        {"\xE9\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.ligne));
        EXPECT_EQ(c.expected, entier(c.ligne.c_str()));
    }
}

TEST(affecterChaine, CopiesUpToAndWithTheZeroByte) {
    for (const std::string source : {"", " 1", "32750", "10"}) {
        SCOPED_TRACE(testing::PrintToString(source));
        char destination[250];
        // The filler makes a write past the zero byte visible. For "32750" the copy fills six
        // bytes, and the seventh must still be '#'.
        std::fill(std::begin(destination), std::end(destination), '#');
        affecterChaine(destination, source.c_str());
        // The explicit size keeps the zero byte in the comparison; building the string from the
        // pointer alone would stop before it.
        EXPECT_EQ(source + '\0' + '#', std::string(destination, source.size() + 2));
    }
}

}  // namespace
