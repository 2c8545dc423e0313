#include "common/additive_generator.h"

#include <array>

namespace {

// Le registre contient les 31 derniers mots de la suite r ; oldest est la place
// de r[i - 31], le mot que le pas suivant remplace.
struct Register {
    std::array<std::uint32_t, 31> words;
    std::size_t oldest;
};

// La suite part de la graine, r[0], avec 30 pas du générateur multiplicatif
// « standard minimal » (16807 r mod 2^31 - 1, la graine prise comme un nombre
// signé sur 32 bits et un reste négatif rendu positif), puis r[31..33] répètent
// r[0..2]. Ensuite, chaque mot est la somme modulo 2^32 des mots situés 31 et 3
// places avant lui. Les 310 premières sommes sont jetées ; chaque tirage est
// une somme suivante sans son bit le plus bas.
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
    // r[i - 3] est 28 places après r[i - 31] dans le registre.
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
