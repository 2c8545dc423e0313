/*
 * Checks the extended functions bit for bit, in two layers. Tables of stored patterns run on every
 * machine and pin chosen roundings, zeros, infinities and NaNs. On x86-64 builds a second layer
 * feeds operands to compare(), which yields the result of the rule beside that of the x87 unit,
 * and the two must match. The tests share no mutable state, so they can run in any order.
 */
#include "common/console/extended.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

#include "testing/extended_comparison.h"

namespace {

using std::uint64_t;

// Operands and results are handled as bit patterns because == on doubles takes -0 for 0 and finds
// a NaN unequal to itself: a lost zero sign would pass and a correct NaN would fail.
double real(uint64_t bits) { return std::bit_cast<double>(bits); }
uint64_t bitsOf(double x) { return std::bit_cast<uint64_t>(x); }

// Exponent bits all set, fraction zero; the tables OR in 0x8000000000000000 to get minus infinity.
const uint64_t infinity = 0x7FF0000000000000;
// Sign and quiet bits set, the rest of the payload zero: the result expected of every invalid
// operation below.
const uint64_t defaultNaN = 0xFFF8000000000000;

// Results of the x87 unit, kept as bits, so that every machine checks them.
// The first ones are double-rounding cases: rounded once, straight to double,
// they would end in another bit.
TEST(extended, GivesTheResultsOfTheX87Unit) {
    struct Case {
        const char* what;
        // One signature fits the four two-operand functions, so a single table covers them;
        // addProduct takes three operands and needs its own.
        double (*operation)(double, double);
        uint64_t a, b, expected;
    };
    // In the first row the last unit of a 64-bit mantissa near 1 is 2^-63, so 2^-73 is lost and 1
    // + 2^-53 remains, a tie that goes to 1; rounding once would give 1 + 2^-52. In the subnormal
    // row the exact product is 3 * 2^-1075 * (1 - 2^-70): the first rounding makes it 1.5 units of
    // 2^-1074, and the tie then goes to 2 instead of 1.
    const Case cases[] = {
        {"1 + 2^-53 + 2^-73: the 64-bit sum is the midpoint, which goes to the even 1", extended::add,
         bitsOf(1.0), bitsOf(0x1.00001p-53), bitsOf(1.0)},
        {"a midpoint approached from below goes up to the even neighbour", extended::add,
         bitsOf(0x1.0000000000001p0), bitsOf(0x1.fffffp-54), bitsOf(0x1.0000000000002p0)},
        {"a difference", extended::subtract, 0x3F8226CC9729AA37, 0x3C2FFFFFFE000000, 0x3F8226CC9729AA36},
        {"a difference with a large exponent gap", extended::subtract, 0x405FFFFFFFFFFFF0, 0xC3BB60201ADD70DB,
         0x43BB60201ADD70DC},
        {"(1 + 2^-20 + 2^-45)(1 + 2^-33)", extended::multiply, bitsOf(0x1.00001000008p0), bitsOf(0x1.000000008p0),
         0x3FF0000100080800},
        {"a product of opposite signs", extended::multiply, 0x3FD7A70619BE0A4D, 0xBE964C5A5B50490B,
         0xBE807B43A96F43BA},
        {"a quotient", extended::divide, 0x42A0E1081A543C64, 0xC4A341CDDE015440, 0xBDEC0C62872E193C},
        {"a quotient", extended::divide, 0x43E243A843B3E8C4, 0xC0B198ABAFD99E26, 0xC3209B797643AA1C},
        {"a product just under 1.5 units of the smallest subnormal: the 64-bit rounding reaches 1.5, then 2",
         extended::multiply, bitsOf(0x1.800000003p-499), bitsOf(0x1.ffffffffcp-576), 0x0000000000000002},
        {"half the smallest subnormal becomes +0", extended::multiply, 0x0000000000000001, bitsOf(0.5), 0},
        {"-1.5 smallest subnormals become -2", extended::multiply, 0x8000000000000003, bitsOf(0.5),
         0x8000000000000002},
        {"beyond the largest double", extended::multiply, bitsOf(0x1.fffffffffffffp1023), bitsOf(0x1.0000000000001p0),
         infinity},
        {"just under half a unit above the largest double: the 64-bit rounding reaches the half, then infinity",
         extended::add, bitsOf(0x1.fffffffffffffp1023), bitsOf(0x1.fffffffffffffp969), infinity},
        {"-0 + -0", extended::add, 0x8000000000000000, 0x8000000000000000, 0x8000000000000000},
        {"0 + -0", extended::add, 0, 0x8000000000000000, 0},
        {"-0 - 0", extended::subtract, 0x8000000000000000, 0, 0x8000000000000000},
        {"1 - 1", extended::subtract, bitsOf(1.0), bitsOf(1.0), 0},
        {"-0 * 5", extended::multiply, 0x8000000000000000, bitsOf(5.0), 0x8000000000000000},
        {"1 / -infinity", extended::divide, bitsOf(1.0), infinity | 0x8000000000000000, 0x8000000000000000},
        {"-1 / 0", extended::divide, bitsOf(-1.0), 0, infinity | 0x8000000000000000},
        {"the NaN with the greater payload wins, sign and all", extended::add, 0x7FF8000000000001, 0xFFF8000000000002,
         0xFFF8000000000002},
        {"on equal payloads the positive NaN wins", extended::add, 0xFFF8000000000001, 0x7FF8000000000001,
         0x7FF8000000000001},
        {"a NaN keeps its sign when subtracted", extended::subtract, bitsOf(1.0), 0xFFF8000000000001,
         0xFFF8000000000001},
        {"a signalling NaN is made quiet", extended::multiply, 0x7FF0000000000001, bitsOf(1.0), 0x7FF8000000000001},
        {"a quiet NaN wins over a signalling one with a smaller payload", extended::divide, 0x7FF4000000000000,
         0x7FF8000000000001, 0x7FFC000000000000},
        {"infinity - infinity", extended::subtract, infinity, infinity, defaultNaN},
        {"0 * infinity", extended::multiply, 0, infinity, defaultNaN},
        {"0 / 0", extended::divide, 0, 0, defaultNaN},
        {"-infinity / infinity", extended::divide, infinity | 0x8000000000000000, infinity, defaultNaN},
    };
    for (const auto& c : cases) {
        // Attaches the row's description to a failure. EXPECT_EQ doesn't stop the loop, so one run
        // reports every wrong row.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.expected, bitsOf(c.operation(real(c.a), real(c.b))));
    }
}

TEST(extended, addProductRoundsTheSumOnly) {
    struct Case {
        const char* what;
        uint64_t sum, digit, weight, expected;
    };
    // The digits 7 and 5 have 3 significant bits and a weight has at most 53, so their product
    // needs at most 56 and fits a 64-bit mantissa exactly. In the NaN rows the invalid product
    // comes first: its default NaN then meets the sum under the usual choice between NaNs, or
    // replaces the plain 1.
    const Case cases[] = {
        {"7 times a weight", 0x3EC22BE4B8BEB6F5, bitsOf(7.0), 0xBDB06B2BD6DC248E, 0x3EC22BAB41A546F2},
        {"5 times a weight", 0x3E289E6B5C40ECFC, bitsOf(5.0), 0x3B01332DD028FD70, 0x3E289E6B5C40ED12},
        {"NaN + 0 * infinity: the default NaN loses to the positive NaN", 0x7FF8000000000000, 0, infinity,
         0x7FF8000000000000},
        {"1 + 0 * infinity", bitsOf(1.0), 0, infinity, defaultNaN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.expected, bitsOf(extended::addProduct(real(c.sum), real(c.digit), real(c.weight))));
    }
}

TEST(extended, RoundsToSinglePrecision) {
    struct Case {
        const char* what;
        // Holds a finished result, not a function, because divideToSingle and toSingle take
        // different numbers of operands. The calls thus run while the table is built, before any
        // trace is set.
        float result;
        std::uint32_t expected;
    };
    // The smallest subnormal single is 2^-149: 2^-150 is a tie between 0 and 1 unit and goes to 0,
    // while 1.5 units tie between 1 and 2 and go to 2. A NaN loses the low 29 bits of its
    // fraction, so bit 29 of 0xFFF8000020000000 becomes bit 0 of 0xFFC00001.
    const Case cases[] = {
        {"100 francs in euros", extended::divideToSingle(100, 6.55957), 0x4173EB1E},
        {"a quotient near a midpoint of singles", extended::divideToSingle(real(0x43E52A6892387800), real(0xC2EF266043C65400)),
         0xC72DF23B},
        {"a quotient near a midpoint of singles", extended::divideToSingle(real(0x4232250A358485E0), real(0xC474146C5221C580)),
         0xAD675449},
        {"the largest single plus half its last unit", extended::toSingle(0x1.ffffffp127), 0x7F800000},
        {"just under it", extended::toSingle(0x1.fffffefffffffp127), 0x7F7FFFFF},
        {"a double too large for a single", extended::toSingle(1e39), 0x7F800000},
        {"half the smallest subnormal single", extended::toSingle(0x1p-150), 0},
        {"a little more", extended::toSingle(0x1.0000000000001p-150), 1},
        {"1.5 smallest subnormal singles", extended::toSingle(0x1.8p-149), 2},
        {"minus half the smallest subnormal single", extended::toSingle(-0x1p-150), 0x80000000},
        {"a signalling NaN", extended::toSingle(real(0x7FF0000000000001)), 0x7FC00000},
        {"a NaN keeps the top of its payload", extended::toSingle(real(0xFFF8000020000000)), 0xFFC00001},
        {"a quotient beyond the single range", extended::divideToSingle(0x1p127, 0x1p-10), 0x7F800000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.expected, std::bit_cast<std::uint32_t>(c.result));
    }
}

#if defined(__x86_64__)

// Runs `count` operands from the source through both computations and stops
// at the first few differences. Returns how many results came from a double
// rounding that mattered.
template <class Source>
int expectAgreement(int count, Source source) {
    int roundedTwice = 0, differences = 0;
    // Ten differences end the loop, which keeps a broken rule from flooding the log; the returned
    // count then covers only the operands tried so far.
    for (int i = 0; i < count && differences < 10; ++i) {
        const Operands operands = source();
        const auto results = compare(operands);
        if (results.rule != results.x87) {
            ++differences;
            // ADD_FAILURE records the failure without leaving the function, so the loop can go on
            // and count.
            ADD_FAILURE() << describe(operands) << std::hex << " gives " << results.rule << ", the x87 unit "
                          << results.x87;
        }
        roundedTwice += results.roundedTwice;
    }
    return roundedTwice;
}

// With n special values this makes 5n² two-operand comparisons, n³ for addProduct and n for
// toSingle, so each value added to the list costs cubically more.
TEST(extendedAgainstX87, EveryPairOfSpecialValues) {
    const auto values = specialValues();
    for (const double a : values) {
        for (const double b : values) {
            for (const auto operation : {Operation::add, Operation::subtract, Operation::multiply, Operation::divide,
                                         Operation::divideToSingle}) {
                // The last operand is filled only for addProduct; the two-operand operations get 0
                // there.
                const Operands operands{operation, a, b, 0};
                const auto results = compare(operands);
                EXPECT_EQ(results.x87, results.rule) << describe(operands);
            }
            for (const double c : values) {
                const Operands operands{Operation::addProduct, a, b, c};
                const auto results = compare(operands);
                EXPECT_EQ(results.x87, results.rule) << describe(operands);
            }
        }
        // toSingle depends on a alone, hence its place outside the loop over b.
        const auto results = compare({Operation::toSingle, a, 0, 0});
        EXPECT_EQ(results.x87, results.rule) << describe({Operation::toSingle, a, 0, 0});
    }
}

TEST(extendedAgainstX87, ResultsNearAMidpoint) {
    Random random(1);
    const int count = 200'000;
    // expectAgreement copies the lambda, but the lambda refers to this one Random, so all draws
    // come from the same generator.
    const int roundedTwice = expectAgreement(count, [&] { return nearMidpointOperands(random); });
    // The operands are built for the cases where the double rounding decides:
    // a good share of them must be such cases, or the test proves little.
    EXPECT_GT(roundedTwice, count / 10);
}

TEST(extendedAgainstX87, RandomBitPatterns) {
    Random random(2);
    // The returned count is dropped: no minimum of decisive double roundings is asked of these
    // operands.
    expectAgreement(1'000'000, [&] { return randomOperands(random); });
}

TEST(extendedAgainstX87, TheShapesOfTheProgramsOperands) {
    Random random(3);
    expectAgreement(300'000, [&] { return programShapeOperands(random); });
}

#endif

}  // namespace
