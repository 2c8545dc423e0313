#include "common/additive_generator.h"

#include <array>

namespace {

// The register holds the last 31 words of the sequence r; oldest is the
// position of r[i - 31], the word that the next step replaces.
struct Register {
    std::array<std::uint32_t, 31> words;
    std::size_t oldest;
};

// The sequence starts from the seed, r[0], with 30 steps of the "minimal
// standard" multiplicative generator (16807 r mod 2^31 - 1, the seed taken as
// a signed 32-bit number and a negative remainder made positive), then
// r[31..33] repeat r[0..2]. From there on each word is the sum modulo 2^32 of
// the words 31 and 3 places back. The first 310 sums are dropped; each draw
// is a later sum without its lowest bit.
constexpr Register seeded(std::uint32_t seed) {
    std::array<std::uint32_t, 34> r{};
    r[0] = seed == 0 ? 1 : seed;
    for (std::size_t i = 1; i < 31; ++i) {
        std::int64_t word = (16807 * static_cast<std::int64_t>(static_cast<std::int32_t>(r[i - 1]))) % 2147483647;
        if (word < 0) word += 2147483647;
        r[i] = static_cast<std::uint32_t>(word);
    }
    for (std::size_t i = 31; i < 34; ++i) r[i] = r[i - 31];
    Register state{};
    for (std::size_t i = 0; i < 31; ++i) state.words[i] = r[i + 3];
    return state;
}

constexpr std::uint32_t step(Register& state) {
    // r[i - 3] is 28 places after r[i - 31] in the register.
    const std::uint32_t sum = state.words[state.oldest] + state.words[(state.oldest + 28) % 31];
    state.words[state.oldest] = sum;
    state.oldest = (state.oldest + 1) % 31;
    return sum;
}

constexpr Register discarded(Register state) {
    for (int i = 0; i < 310; ++i) step(state);
    return state;
}

constinit Register generator = discarded(seeded(1));

}  // namespace

void seedAdditiveGenerator(std::uint32_t seed) { generator = discarded(seeded(seed)); }

std::int32_t additiveDraw() { return static_cast<std::int32_t>(step(generator) >> 1); }
