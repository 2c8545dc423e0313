#include "common/console/generator.h"

#include <ctime>

constinit std::uint32_t randomSeed = 0;

void seedRandom() { randomSeed = static_cast<std::uint32_t>(std::time(nullptr)); }

// Le reste de l'état signé garde le signe de l'état : on en prend donc la
// valeur absolue, ce qui replie la moitié négative de la suite sur 0..n-1.
std::int32_t randomBelow(std::int32_t n) {
    randomSeed = randomSeed * 134775813u + 1u;
    if (n < 1) return 0;
    const auto r = static_cast<std::int32_t>(randomSeed);
    const std::int32_t q = r % n;
    return q < 0 ? -q : q;
}
