/*
 * Pins the generator's draws and its raw state; randomSeed is a global shared by all these tests,
 * so each sets it before relying on it.
 */
#include "common/console/generator.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

TEST(randomBelow, FollowsTheSequenceFromSeedZero) {
    randomSeed = 0;
    const std::int32_t expected[] = {1, 8, 5, 4, 10, 6};
    for (const auto value : expected) EXPECT_EQ(value, randomBelow(11));
}

TEST(randomBelow, AdvancesTheStateOneStepPerCall) {
    randomSeed = 0;
    randomBelow(11);
    EXPECT_EQ(1u, randomSeed);
    randomBelow(5);
    // 1 * 134775813 + 1: the bound changes the number returned, not the state.
    EXPECT_EQ(134775814u, randomSeed);
}

TEST(randomBelow, FoldsNegativeStatesOntoTheRange) {
    randomSeed = 0xFFFFFFFFu;  // next state: -134775812 as a signed number
    // The signed remainder is -6, so the draw must be 6.
    EXPECT_EQ(134775812 % 11, randomBelow(11));
}

TEST(randomBelow, BoundsBelowOneYieldZero) {
    randomSeed = 7;
    EXPECT_EQ(0, randomBelow(0));
    EXPECT_EQ(0, randomBelow(-4));
    // Both refused bounds still advance the state: 7m + 1, then (7m + 1)m + 1, modulo 2^32.
    EXPECT_EQ(7u * 134775813u * 134775813u + 134775813u + 1u, randomSeed);
}

TEST(seedRandom, TakesTheClockInSeconds) {
    const auto before = static_cast<std::uint32_t>(std::time(nullptr));
    seedRandom();
    const auto after = static_cast<std::uint32_t>(std::time(nullptr));
    // Two readings bracket the call, as the second may change during it.
    EXPECT_GE(randomSeed, before);
    EXPECT_LE(randomSeed, after);
}

}  // namespace
