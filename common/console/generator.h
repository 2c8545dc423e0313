// The series-1 pseudo-random generator: a 32-bit linear congruential sequence.
#pragma once

#include <cstdint>

// The generator's state; 0 when the program starts, so that an unseeded
// program draws the same numbers every run.
extern std::uint32_t randomSeed;

// randomSeed := the calendar time in whole seconds since 1970, modulo 2^32.
void seedRandom();

// Advances the generator one step and yields a number from 0 to n - 1; from
// randomSeed 0, n = 11 gives 1, 8, 5, 4, 10, 6. For n below 1 it still
// advances and yields 0.
std::int32_t randomBelow(std::int32_t n);
