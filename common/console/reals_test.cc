/*
 * Pins the conversions between text and reals down to the last digit and the exact error position.
 * Tables of cases run through a loop, with SCOPED_TRACE naming the one that failed, and convert
 * wraps a plain string for textToReal. The expected digits follow the stepwise arithmetic, so a
 * change in the order or rounding of the steps shows up here.
 */
#include "common/console/reals.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>

namespace {

RealConversion convert(const std::string& texte) { return textToReal(Chaine(texte)); }

TEST(textToReal, ConvertsValidNumbers) {
    struct Case {
        std::string texte;
        double expected;
    };
    // "1e-400" is valid and sinks to 0, while "1e-320" survives as a subnormal.
    const Case cases[] = {
        {"12", 12.0},
        {"  42", 42.0},
        {"\t7", 7.0},
        {"+7", 7.0},
        {"-7", -7.0},
        {".5", 0.5},
        {"1e3", 1000.0},
        {"1E-2", 0.01},
        {"1e+2", 100.0},
        {"100", 100.0},
        {"0042", 42.0},
        {"6.55957", 6.55957},
        {"-999.99", -999.99},
        {"1e-400", 0.0},
        {"0e99999999999", 0.0},
        {"1e-320", 1e-320},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("'" + c.texte + "'");
        const auto result = convert(c.texte);
        EXPECT_EQ(0, result.errorPosition);
        EXPECT_EQ(c.expected, result.value);
    }
}

TEST(textToReal, FailsWhereTheNumberStopsFitting) {
    struct Case {
        std::string texte;
        int position;
    };
    // Leading blanks count in the position: " 12 " fails at 4, on the blank after the number, and
    // "  -1e400" at 3, where the sign stands. "12." gives 4, one past its three characters.
    const Case cases[] = {
        {"", 1},     {"abc", 1},  {"e5", 1},     {"12abc", 3}, {" 12 ", 4},  {"12.", 4},
        {".", 2},    {"-", 2},    {"1,5", 2},    {"1e", 3},    {"1e+", 4},   {"1.5.2", 4},
        {"+", 2},    {"1e-", 4},  {"--1", 2},    {"1 2", 2},   {"12,5", 3},
        // Beyond the double range: rejected where the number begins.
        {"1e400", 1}, {"  -1e400", 3}, {"1e99999999999", 1}, {std::string(250, '9') + "e60", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("'" + c.texte + "'");
        const auto result = convert(c.texte);
        EXPECT_EQ(c.position, result.errorPosition);
        EXPECT_EQ(0.0, result.value);
    }
}

TEST(textToReal, AddsEachDecimalWithASingleRounding) {
    // The fraction step lands on the double just above 4841.69409.
    const double value = convert("4841.69409").value;
    // nextafter towards 1e9 is one step up from the literal's own double, and the printed form
    // shows that step in its last digit.
    EXPECT_EQ(std::nextafter(4841.69409, 1e9), value);
    EXPECT_EQ(" 4.841694090000001E+003", realToText(value).view());
}

TEST(textToReal, HugeExponentsEndAtOnce) {
    const auto start = std::chrono::steady_clock::now();
    // The results are dropped, as only the time counts. Without the early stop, an exponent capped
    // at a billion would cost that many steps.
    for (const char* texte : {"1e99999999999999999999", "1e-99999999999999999999", "0e2147483647", "1e2147483648"})
        convert(texte);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST(realToText, WritesTheTwentyThreeCharacterForm) {
    struct Case {
        double x;
        std::string expected;
    };
    // 42.0 ends in 1 because x plus the correction is itself rounded to a double.
    // 9.9999999999999999 is already 10.0 as a double, hence the exponent 1, and -0.0 is not below
    // 0, so it gets a blank sign.
    const Case cases[] = {
        {100.0, " 1.000000000000000E+002"},
        {0.0, " 0.000000000000000E+000"},
        {-0.0, " 0.000000000000000E+000"},
        {-999.99, "-9.999900000000000E+002"},
        {0.1, " 1.000000000000000E-001"},
        {42.0, " 4.200000000000001E+001"},
        {9.839355, " 9.839354999999999E+000"},
        {1e300, " 1.000000000000001E+300"},
        {1.0 / 3.0, " 3.333333333333333E-001"},
        {-10.0, "-1.000000000000000E+001"},
        {1.0, " 1.000000000000000E+000"},
        {9.9999999999999999, " 1.000000000000000E+001"},
        {6.55957, " 6.559570000000000E+000"},
        {DBL_MAX, " 1.797693134862316E+308"},
        {std::numeric_limits<double>::infinity(), "                   +Inf"},
        {-std::numeric_limits<double>::infinity(), "                   -Inf"},
        {std::numeric_limits<double>::quiet_NaN(), "                    NaN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.expected, realToText(c.x).view());
    }
}

TEST(realToText, EndsOnSubnormals) {
    const auto texte = realToText(std::numeric_limits<double>::denorm_min());
    EXPECT_EQ(23, texte.length());
    // Offset 18 is where the E stands, after the sign, a digit, the point and fifteen decimals.
    EXPECT_EQ("E-324", std::string(texte.view().substr(18)));
}

TEST(truncReal, DropsTheFractionWithinThe32BitRange) {
    struct Case {
        double x;
        std::int32_t expected;
    };
    // The fraction goes before the range counts, so 2147483647.9 still fits while 2147483648.0
    // gives INT32_MIN.
    const Case cases[] = {
        {2.9, 2},
        {-2.9, -2},
        {0.5, 0},
        {100000.5, 100000},
        {2147483647.9, 2147483647},
        {-2147483648.9, -2147483648},
        {2147483648.0, INT32_MIN},
        {1e10, INT32_MIN},
        {-1e10, INT32_MIN},
        {std::numeric_limits<double>::infinity(), INT32_MIN},
        {std::numeric_limits<double>::quiet_NaN(), INT32_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(c.expected, truncReal(c.x));
    }
    // Narrowing keeps the low 16 bits: 100000 - 2 * 65536 = -31072.
    EXPECT_EQ(-31072, static_cast<std::int16_t>(truncReal(100000.5)));
}

}  // namespace
