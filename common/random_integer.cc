#include "common/random_integer.h"

#include "common/additive_generator.h"
#include "common/console/generator.h"

std::int16_t ENTIERAUHASARD(std::int16_t lower, std::int16_t upper) {
    const std::int32_t n = static_cast<std::int32_t>(upper) - lower + 1;
    return static_cast<std::int16_t>(lower + randomBelow(n));
}

int entierAuHasard(int lower, int upper) { return scaleDraw(additiveDraw(), lower, upper); }

// In double precision the largest draw stays below 1 once divided by 2^31;
// in single precision it would round to 1 and give upper + 1. The width is
// formed in double, where it is exact up to 2^32: in int it would overflow
// for ranges of more than 2^31 - 1 values. The offset y (0 <= y < width) is
// truncated before lower is added, in 64 bits since it may exceed the int
// range: truncating lower + y toward zero would, for a negative range, round
// the largest draws up to upper + 1 and give lower only for r = 0. For
// lower >= 0 both ways agree.
int scaleDraw(int r, int lower, int upper) {
    const double x = r / 2147483648.0;
    const double width = static_cast<double>(upper) - lower + 1;
    const double y = x * width;
    return static_cast<int>(lower + static_cast<long long>(y));
}
