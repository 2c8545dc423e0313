// The pseudo-random generator behind entierAuHasard (series 2): the
// additive-feedback generator of the GNU C library's random() and rand(), in
// its default form (a feedback register of 31 words with taps 31 and 3). The
// programs carry it themselves, so that plusGrand2 draws the same numbers
// from the same seed on every platform and C library, the WebAssembly build
// among them; with the GNU C library the draws are those of std::rand after
// std::srand with the same seed.
#pragma once

#include <cstdint>

// Seeds the generator, as std::srand does; a seed of 0 counts as 1. Without
// seeding, the generator draws as if seeded with 1.
void seedAdditiveGenerator(std::uint32_t seed);

// Advances the generator one step and yields a number from 0 to 2^31 - 1.
std::int32_t additiveDraw();
