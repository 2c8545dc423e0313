/*
 * Checks that both random functions stay inside their range and use up one draw of their generator
 * per call. A test sets the seed before it draws, so the results repeat exactly: randomSeed for
 * ENTIERAUHASARD, seedAdditiveGenerator for entierAuHasard. Where the draws themselves matter, a
 * test records them, seeds again with the same number and compares. scaleDraw needs no seed and is
 * tested with given draws.
 */
#include "common/random_integer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <map>

#include "common/additive_generator.h"
#include "common/console/generator.h"

namespace {

// The widest range in the table has 11 values, so each is expected about 1800 times.
constexpr int draws = 20000;

struct Range {
    int lower, upper;
};

// The last two ranges touch the ends of the 16-bit integers.
const Range ranges[] = {{10, 20}, {0, 1}, {-5, 5}, {-20, -10}, {-32768, -32760}, {32760, 32767}};

// Every value of the range comes out, and nothing outside it.
void expectCovered(const std::map<int, int>& seen, Range range) {
    // The map is sorted, so its first and last keys are the extremes; with as many keys as the
    // range has values, none in between is missing.
    EXPECT_EQ(range.lower, seen.begin()->first);
    EXPECT_EQ(range.upper, seen.rbegin()->first);
    EXPECT_EQ(static_cast<std::size_t>(range.upper - range.lower + 1), seen.size());
}

TEST(ENTIERAUHASARD, DrawsTheWholeRangeAndNothingElse) {
    randomSeed = 12345;
    for (const auto range : ranges) {
        SCOPED_TRACE(testing::Message() << range.lower << " to " << range.upper);
        std::map<int, int> seen;
        for (int i = 0; i < draws; ++i) ++seen[ENTIERAUHASARD(range.lower, range.upper)];
        expectCovered(seen, range);
    }
}

TEST(ENTIERAUHASARD, TakesOneRandomBelowPerCall) {
    randomSeed = 0;
    // From seed 0 these six values fix the sequence, so an extra or missing draw would shift them.
    for (const int expected : {11, 18, 15, 14, 20, 16}) EXPECT_EQ(expected, ENTIERAUHASARD(10, 20));
}

TEST(ENTIERAUHASARD, EqualBoundsGiveTheBoundAndStillDraw) {
    for (const std::int16_t bound : {7, 0, -32768, 32767}) {
        SCOPED_TRACE(bound);
        randomSeed = 99;
        EXPECT_EQ(bound, ENTIERAUHASARD(bound, bound));
        // This is one step of the generator, modulo 2^32 in unsigned arithmetic; a skipped draw
        // would leave 99, a second one yet another seed.
        EXPECT_EQ(99u * 134775813u + 1u, randomSeed);
    }
}

// The width 65536 does not fit in 16 bits; formed there it would be 0 and
// every draw would give the lower bound.
TEST(ENTIERAUHASARD, TheWidestRangeSpreadsOverBothSigns) {
    randomSeed = 0;
    std::map<int, int> seen;
    for (int i = 0; i < draws; ++i) ++seen[ENTIERAUHASARD(-32768, 32767)];
    EXPECT_LT(seen.begin()->first, -30000);
    EXPECT_GT(seen.rbegin()->first, 30000);
    // Even draws would hit about 17200 different values out of 65536, so 15000 leaves some margin.
    EXPECT_GT(seen.size(), 15000u);
}

TEST(entierAuHasard, DrawsTheWholeRangeAndNothingElse) {
    seedAdditiveGenerator(12345);
    for (const auto range : ranges) {
        SCOPED_TRACE(testing::Message() << range.lower << " to " << range.upper);
        std::map<int, int> seen;
        for (int i = 0; i < draws; ++i) ++seen[entierAuHasard(range.lower, range.upper)];
        expectCovered(seen, range);
    }
}

TEST(entierAuHasard, ScalesExactlyOneDrawPerCall) {
    seedAdditiveGenerator(2024);
    int sequence[50];
    for (int& r : sequence) r = additiveDraw();
    // Seeding again rewinds the generator, so the calls below meet the recorded draws in the same
    // order.
    seedAdditiveGenerator(2024);
    for (const int r : sequence) EXPECT_EQ(scaleDraw(r, 10, 20), entierAuHasard(10, 20));
}

TEST(entierAuHasard, EqualBoundsGiveTheBoundAndStillDraw) {
    for (const int bound : {7, 0, -40000}) {
        SCOPED_TRACE(bound);
        seedAdditiveGenerator(77);
        additiveDraw();
        const int second = additiveDraw();
        seedAdditiveGenerator(77);
        EXPECT_EQ(bound, entierAuHasard(bound, bound));
        // The call took the first draw and no more, so the second one comes next.
        EXPECT_EQ(second, additiveDraw());
    }
}

TEST(scaleDraw, MapsTheEndsOfTheDrawOntoTheEndsOfTheRange) {
    struct Case {
        int r, lower, upper, expected;
    };
    // 2^31 / 11 is about 195225786.2, which is why the offset changes from 0 to 1 between those
    // two draws. With r = 1 a negative range must still yield its lower bound, as the offset is
    // truncated before lower is added.
    const Case cases[] = {
        {0, 10, 20, 10},
        {2147483647, 10, 20, 20},
        {1073741824, 10, 20, 15},  // exactly one half: 5.5 steps up
        {195225786, 10, 20, 10},   // just below 2^31 / 11
        {195225787, 10, 20, 11},   // just above it
        {2147483647, 0, 1000000, 1000000},
        {2147483647, 5, 5, 5},
        {0, -10, -5, -10},
        {1, -10, -5, -10},
        {2147483647, -10, -5, -5},
        {2147483647, -5, 5, 5},
        {1, -5, 5, -5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r << " onto " << c.lower << " to " << c.upper);
        EXPECT_EQ(c.expected, scaleDraw(c.r, c.lower, c.upper));
    }
}

// Ranges of more than 2^31 - 1 values: their width does not fit in an int.
TEST(scaleDraw, MapsDrawsOntoRangesWiderThanAnInt) {
    struct Case {
        int r, lower, upper, expected;
    };
    // For the top draw onto -2000000000 to 2000000000 the width is 4000000001 and the scaled draw
    // about 3999999999.1; truncated and added to lower, it gives 1999999999, one short of upper.
    const Case cases[] = {
        {0, 0, INT_MAX, 0},
        {1073741824, 0, INT_MAX, 1073741824},
        {2147483647, 0, INT_MAX, INT_MAX},
        {0, INT_MIN, -1, INT_MIN},
        {2147483647, INT_MIN, -1, -1},
        {0, -2000000000, 2000000000, -2000000000},
        {1073741824, -2000000000, 2000000000, 0},
        {2147483647, -2000000000, 2000000000, 1999999999},
        {0, INT_MIN, INT_MAX, INT_MIN},
        {1073741824, INT_MIN, INT_MAX, 0},
        {2147483647, INT_MIN, INT_MAX, INT_MAX - 1},  // 2^32 values, 2^31 draws
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r << " onto " << c.lower << " to " << c.upper);
        EXPECT_EQ(c.expected, scaleDraw(c.r, c.lower, c.upper));
    }
}

TEST(entierAuHasard, WideRangesStayWithinTheirBoundsOneDrawPerCall) {
    // The widths run from 2^31 to 2^32, beyond an int in each case.
    for (const Range range : {Range{0, INT_MAX}, Range{-2000000000, 2000000000}, Range{INT_MIN, INT_MAX},
                              Range{INT_MIN, 0}}) {
        SCOPED_TRACE(testing::Message() << range.lower << " to " << range.upper);
        seedAdditiveGenerator(4242);
        int sequence[1000];
        for (int& r : sequence) r = additiveDraw();
        seedAdditiveGenerator(4242);
        for (const int r : sequence) {
            const int value = entierAuHasard(range.lower, range.upper);
            EXPECT_EQ(scaleDraw(r, range.lower, range.upper), value);
            EXPECT_GE(value, range.lower);
            EXPECT_LE(value, range.upper);
        }
    }
}

}  // namespace
