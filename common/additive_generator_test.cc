#include "common/additive_generator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace {

// The first draws after seeding with 1, the generator's best-known sequence,
// so that a platform without the GNU C library checks the generator too.
TEST(additiveDraw, DrawsTheKnownSequenceOfSeedOne) {
    for (const std::uint32_t seed : {1u, 0u}) {
        SCOPED_TRACE(seed);
        seedAdditiveGenerator(seed);
        for (const std::int32_t expected : {1804289383, 846930886, 1681692777, 1714636915, 1957747793, 424238335})
            EXPECT_EQ(expected, additiveDraw());
    }
}

#ifdef __GLIBC__
// The same draws as the C library's rand() after srand() with the same seed:
// seeds of both signs as a 32-bit number (the seeding steps take it as
// signed), 0 (taken as 1), and seconds as plusGrand2 takes them, each over
// enough draws to go many times round the feedback register.
TEST(additiveDraw, DrawsAsTheGnuCLibrarysRand) {
    for (const std::uint32_t seed : {0u, 1u, 2u, 42u, 16807u, 127773u, 2147483646u, 2147483647u, 2147483648u,
                                     2147483649u, 4294967295u, 1078650342u, 1700000000u}) {
        SCOPED_TRACE(seed);
        std::srand(seed);
        seedAdditiveGenerator(seed);
        for (int i = 0; i < 5000; ++i) {
            const int expected = std::rand();
            ASSERT_EQ(expected, additiveDraw()) << "draw " << i;
        }
    }
}
#endif

}  // namespace
