// The random routines over every range lower <= upper and every state of
// their generators: the result stays within the range, the lowest draw gives
// lower, a larger draw never gives less, and each call takes exactly one draw.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "common/additive_generator.h"
#include "common/console/generator.h"
#include "common/random_integer.h"
#include "fuzz/check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    int lower = provider.ConsumeIntegral<int>();
    int upper = provider.ConsumeIntegral<int>();
    if (lower > upper) std::swap(lower, upper);
    const int r = provider.ConsumeIntegralInRange<int>(0, 2147483647);
    const auto seed = provider.ConsumeIntegral<std::uint32_t>();
    auto lower16 = provider.ConsumeIntegral<std::int16_t>();
    auto upper16 = provider.ConsumeIntegral<std::int16_t>();
    if (lower16 > upper16) std::swap(lower16, upper16);

    const int value = scaleDraw(r, lower, upper);
    CHECK(lower <= value && value <= upper);
    CHECK(scaleDraw(0, lower, upper) == lower);
    if (r < 2147483647) CHECK(value <= scaleDraw(r + 1, lower, upper));

    seedAdditiveGenerator(seed);
    const int draw = additiveDraw();
    seedAdditiveGenerator(seed);
    CHECK(entierAuHasard(lower, upper) == scaleDraw(draw, lower, upper));
    seedAdditiveGenerator(seed);
    additiveDraw();
    const int next = additiveDraw();
    seedAdditiveGenerator(seed);
    entierAuHasard(lower, upper);
    CHECK(additiveDraw() == next);

    randomSeed = seed;
    const auto value16 = ENTIERAUHASARD(lower16, upper16);
    CHECK(lower16 <= value16 && value16 <= upper16);
    CHECK(randomSeed == seed * 134775813u + 1u);
    return 0;
}
