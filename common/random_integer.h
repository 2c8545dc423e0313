// Random integers in a closed range, one draw of a generator per call. The
// caller seeds the generator once per run: seedRandom for series 1,
// seedAdditiveGenerator (common/additive_generator.h) with the time in seconds
// for series 2.
#pragma once

#include <cstdint>

// Series 1: lower + randomBelow(upper - lower + 1), from lower to upper
// inclusive; callers pass lower <= upper.
std::int16_t ENTIERAUHASARD(std::int16_t lower, std::int16_t upper);

// Series 2: the next draw r of additiveDraw (0 to 2^31 - 1) scaled onto the range:
// lower + (r / 2^31 * (upper - lower + 1), truncated), the width formed without
// overflow, so that every range stays within its bounds, INT_MIN to INT_MAX
// included; r = 0 gives lower, and r = 2^31 - 1 gives upper for ranges of up
// to 2^31 values. Callers pass lower <= upper.
int entierAuHasard(int lower, int upper);

// The scaling of entierAuHasard for a given draw r.
int scaleDraw(int r, int lower, int upper);
