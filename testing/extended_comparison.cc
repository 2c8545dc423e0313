#include "testing/extended_comparison.h"

#if defined(__x86_64__)

#include <bit>
#include <cmath>
#include <cstdio>

#include "common/console/extended.h"
#include "testing/extended_x87.h"

namespace {

using std::uint64_t;

constexpr uint64_t bit(int n) { return uint64_t{1} << n; }

double fromBits(uint64_t bits) { return std::bit_cast<double>(bits); }
uint64_t bitsOf(double x) { return std::bit_cast<uint64_t>(x); }
uint64_t bitsOf(float x) { return std::bit_cast<std::uint32_t>(x); }

// significand * 2^exponent, for a significand below 2^53.
double scaled(uint64_t significand, int exponent) { return std::ldexp(static_cast<double>(significand), exponent); }

double randomSign(Random& random, double x) { return random.below(2) ? -x : x; }

// The inverse of an odd number modulo 2^64 (Newton's iteration doubles the
// number of correct low bits at each step, from 3).
uint64_t inverse(uint64_t odd) {
    uint64_t x = odd;
    for (int i = 0; i < 5; ++i) x *= 2 - odd * x;
    return x;
}

// The 128-bit product of a and b.
void multiplyWide(uint64_t a, uint64_t b, uint64_t& high, uint64_t& low) {
    const uint64_t lowLow = (a & 0xFFFFFFFF) * (b & 0xFFFFFFFF), lowHigh = (a & 0xFFFFFFFF) * (b >> 32);
    const uint64_t highLow = (a >> 32) * (b & 0xFFFFFFFF);
    const uint64_t middle = (lowLow >> 32) + (lowHigh & 0xFFFFFFFF) + (highLow & 0xFFFFFFFF);
    low = middle << 32 | (lowLow & 0xFFFFFFFF);
    high = (a >> 32) * (b >> 32) + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32);
}

// An exponent for a result: mostly moderate, sometimes where the destination's
// results turn subnormal or vanish, or overflow.
int resultExponent(Random& random, int minExponent, int maxExponent, int digits) {
    switch (random.below(8)) {
    case 0: return minExponent - static_cast<int>(random.below(digits + 4));
    case 1: return maxExponent - 2 + static_cast<int>(random.below(4));
    default: return static_cast<int>(random.below(121)) - 60;
    }
}

// The low `width` bits of an exact result whose destination keeps every bit
// above them, and whose rounding to 64 bits keeps ten bits more: the
// destination's round bit and those ten read 1 000...0, then a 0 and something
// nonzero (the 64-bit rounding falls back onto the midpoint), or 0 111...1,
// then a 1 (it climbs onto the midpoint).
uint64_t nearMidpointPattern(Random& random, int width) {
    const int below = width - 12;  // the bits under the 64-bit round bit
    const uint64_t low = random.next() & (bit(below) - 1);
    if (random.below(2)) return bit(width - 1) | (low == 0 ? 1 : low);
    return (bit(width - 1) - bit(below)) | low;
}

Operands nearMidpointSum(Random& random) {
    // a = A * 2^(e-52); b half of a's last unit, a little more or less.
    const uint64_t significand = bit(52) | (random.next() & (bit(52) - 1));
    const int e = resultExponent(random, -1022, 1023, 53);
    const double offset = std::ldexp(1.0, -1 - static_cast<int>(random.below(52)));
    const double a = randomSign(random, scaled(significand, e - 52));
    const double b = randomSign(random, std::ldexp(random.below(2) ? 1.0 + offset : 1.0 - offset, e - 53));
    const bool swap = random.below(4) == 0;
    return {random.below(2) ? Operation::add : Operation::subtract, swap ? b : a, swap ? a : b, 0};
}

Operands nearMidpointProduct(Random& random) {
    // The low 53 bits of the 106-bit product A * B are chosen: B = T / A
    // modulo 2^53.
    for (;;) {
        const uint64_t a = bit(52) | (random.next() & (bit(52) - 1)) | 1;
        const uint64_t b = nearMidpointPattern(random, 53) * inverse(a) & (bit(53) - 1);
        uint64_t high, low;
        multiplyWide(a, b, high, low);
        if (high < bit(41)) continue;  // the product must have 106 bits
        const int e = resultExponent(random, -1022, 1023, 53);
        const int ea = e / 2 + static_cast<int>(random.below(61)) - 30;
        return {Operation::multiply, randomSign(random, scaled(a, ea - 52)), randomSign(random, scaled(b, e - ea - 53)), 0};
    }
}

// A / B = M / 2^(digits+1) + t / (B * 2^(digits+1)) with M odd of digits+1
// bits, a midpoint of the destination, and t small: B is chosen so that
// M * B + t is a multiple of 2^(digits+1), and A is that multiple.
Operands nearMidpointQuotient(Random& random, int digits) {
    const int width = digits + 1;
    for (;;) {
        const uint64_t m = bit(digits) | (random.next() & (bit(digits) - 1)) | 1;
        const int size = static_cast<int>(random.below(digits - 12));
        const uint64_t t = random.below(bit(size)) + 1;
        const bool negative = random.below(2);
        uint64_t b = (negative ? t : 0 - t) * inverse(m) & (bit(width) - 1);
        if (width < 53) b |= random.next() & (bit(53) - 1) & ~(bit(width) - 1);
        if (b == 0 || b >= bit(53)) continue;
        uint64_t high, low;
        multiplyWide(m, b, high, low);
        if (negative) {
            high -= low < t;
            low -= t;
        } else {
            low += t;
            high += low < t;
        }
        const uint64_t a = high << (64 - width) | low >> width;
        if (a == 0) continue;
        const bool single = digits == 24;
        const int e = single ? resultExponent(random, -126, 127, 24) : resultExponent(random, -1022, 1023, 53);
        const int ea = e / 2 + static_cast<int>(random.below(61)) - 30;
        return {single ? Operation::divideToSingle : Operation::divide, randomSign(random, scaled(a, ea)),
                randomSign(random, scaled(b, ea - e)), 0};
    }
}

Operands nearMidpointAddProduct(Random& random) {
    // sum's last unit is 2^j units of the product digit * W; the low j bits
    // of the product are chosen: W = T / digit modulo 2^j, for an odd digit.
    for (;;) {
        const uint64_t digit = 1 + 2 * random.below(5);
        const int j = 13 + static_cast<int>(random.below(41));
        uint64_t w = nearMidpointPattern(random, j) * inverse(digit) & (bit(j) - 1);
        w |= random.next() & (bit(53) - 1) & ~(bit(j) - 1);
        if (w == 0) continue;
        const uint64_t s = bit(52) | (random.next() & (bit(52) - 1));
        const int e = resultExponent(random, -1022, 1023, 53) - 52 - j;
        return {Operation::addProduct, randomSign(random, scaled(s, e + j)), static_cast<double>(digit),
                randomSign(random, scaled(w, e))};
    }
}

Operands nearMidpointSingle(Random& random) {
    // A double on a midpoint between two singles, or a few units away.
    const auto away = static_cast<std::int64_t>(random.below(5)) - 2;
    double x;
    switch (random.below(4)) {
    case 0:  // between two subnormal singles
        x = scaled(2 * random.below(bit(23)) + 1, -150);
        break;
    case 1:  // between the largest single and the next power of two
        x = 0x1.ffffffp127;
        break;
    default:
        x = scaled(bit(24) | (random.next() & (bit(24) - 1)) | 1, resultExponent(random, -126, 127, 24) - 24);
    }
    return {Operation::toSingle, randomSign(random, fromBits(bitsOf(x) + away)), 0, 0};
}

}  // namespace

uint64_t Random::next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
    return z ^ (z >> 31);
}

std::vector<double> specialValues() {
    const uint64_t patterns[] = {
        0x0000000000000000, 0x0000000000000001, 0x000FFFFFFFFFFFFF, 0x0010000000000000, 0x0010000000000001,
        0x7FEFFFFFFFFFFFFF, 0x7FE0000000000000, 0x3FF0000000000000, 0x3FF0000000000001, 0x3FE0000000000000,
        0x4024000000000000, 0x3CA0000000000000, 0x7FF0000000000000,
        0x7FF8000000000000, 0x7FF8000000000001, 0x7FF8000000000002, 0x7FFFFFFFFFFFFFFF, 0x7FFC000000000000,
        0x7FF0000000000001, 0x7FF4000000000000, 0x7FF7FFFFFFFFFFFF,
    };
    std::vector<double> values;
    for (const auto pattern : patterns) {
        values.push_back(fromBits(pattern));
        values.push_back(fromBits(pattern | bit(63)));
    }
    return values;
}

Operands randomOperands(Random& random) {
    const auto operation = static_cast<Operation>(random.below(7));
    uint64_t a = random.next();
    uint64_t b = random.next();
    if (operation == Operation::toSingle && random.below(2)) {
        // An exponent where singles are normal or subnormal, or just beyond.
        const uint64_t exponent = 1023 - 160 + random.below(290);
        a = (a & ~(uint64_t{0x7FF} << 52)) | exponent << 52;
    }
    if (random.below(2)) {
        // b's exponent within 70 of a's, so that sums cancel and align.
        const uint64_t exponent = ((a >> 52 & 0x7FF) + random.below(141) - 70) & 0x7FF;
        b = (b & ~(uint64_t{0x7FF} << 52)) | exponent << 52;
    }
    const double c = random.below(2) ? static_cast<double>(random.below(10)) : fromBits(random.next());
    return {operation, fromBits(a), fromBits(b), c};
}

Operands nearMidpointOperands(Random& random) {
    switch (random.below(6)) {
    case 0: return nearMidpointSum(random);
    case 1: return nearMidpointProduct(random);
    case 2: return nearMidpointQuotient(random, 53);
    case 3: return nearMidpointQuotient(random, 24);
    case 4: return nearMidpointAddProduct(random);
    default: return nearMidpointSingle(random);
    }
}

Operands programShapeOperands(Random& random) {
    // An amount or a decimal as the programs meet them: a whole number, a
    // number of hundredths, or any value of moderate size.
    auto amount = [&] {
        switch (random.below(3)) {
        case 0: return static_cast<double>(random.below(10'000'000));
        case 1: return extended::divide(static_cast<double>(random.below(100'000'000)), 100.0);
        default: return scaled(random.next() & (bit(53) - 1), static_cast<int>(random.below(120)) - 90);
        }
    };
    const double rate = 6.55957;
    switch (random.below(8)) {
    case 0: return {Operation::multiply, amount(), 10.0, 0};
    case 1: return {Operation::divide, amount(), 10.0, 0};
    case 2: {
        // A step of the fraction of a decimal text: the weight of the k-th
        // decimal is 0.1 divided k-1 times by 10.
        double weight = 0.1;
        for (auto k = random.below(20); k > 0; --k) weight = extended::divide(weight, 10.0);
        return {Operation::addProduct, amount(), static_cast<double>(random.below(10)), weight};
    }
    case 3: {
        // Euros as single-precision values, plus 0.5.
        const double euros = extended::divideToSingle(amount(), rate);
        return {Operation::add, random.below(2) ? euros : -euros, 0.5, 0};
    }
    case 4: return {Operation::add, static_cast<double>(random.below(100'000)) - 0.5 + scaled(random.below(1000), -60), 0.5, 0};
    case 5: return {Operation::divide, randomSign(random, amount()), rate, 0};
    case 6: return {Operation::divideToSingle, extended::toSingle(randomSign(random, amount())), rate, 0};
    default: {
        // The digit loop of the real-to-text conversion: take off the whole
        // part, or add the half unit of the sixteenth digit.
        const double x = extended::divide(amount(), static_cast<double>(1 + random.below(1000)));
        if (random.below(2)) return {Operation::subtract, x, std::trunc(x), 0};
        return {Operation::add, x, 5e-16, 0};
    }
    }
}

Results compare(const Operands& o) {
    // Whether the x87 result differs from the one rounding straight to double
    // that the processor's double arithmetic gives; NaN results aside.
    auto twice = [](double reference, double once) { return reference == reference && reference != once; };
    switch (o.operation) {
    case Operation::add: {
        const double reference = x87::add(o.a, o.b);
        return {bitsOf(extended::add(o.a, o.b)), bitsOf(reference), twice(reference, o.a + o.b)};
    }
    case Operation::subtract: {
        const double reference = x87::subtract(o.a, o.b);
        return {bitsOf(extended::subtract(o.a, o.b)), bitsOf(reference), twice(reference, o.a - o.b)};
    }
    case Operation::multiply: {
        const double reference = x87::multiply(o.a, o.b);
        return {bitsOf(extended::multiply(o.a, o.b)), bitsOf(reference), twice(reference, o.a * o.b)};
    }
    case Operation::divide: {
        const double reference = x87::divide(o.a, o.b);
        return {bitsOf(extended::divide(o.a, o.b)), bitsOf(reference), twice(reference, o.a / o.b)};
    }
    case Operation::addProduct: {
        const double reference = x87::addProduct(o.a, o.b, o.c);
        return {bitsOf(extended::addProduct(o.a, o.b, o.c)), bitsOf(reference), twice(reference, std::fma(o.b, o.c, o.a))};
    }
    case Operation::divideToSingle:
        return {bitsOf(extended::divideToSingle(o.a, o.b)), bitsOf(x87::divideToSingle(o.a, o.b)), false};
    case Operation::toSingle:
        return {bitsOf(extended::toSingle(o.a)), bitsOf(x87::toSingle(o.a)), false};
    }
    return {};
}

std::string describe(const Operands& o) {
    static const char* const names[] = {"add", "subtract", "multiply", "divide", "addProduct", "divideToSingle", "toSingle"};
    char text[200];
    std::snprintf(text, sizeof text, "%s(%a [%016llx], %a [%016llx], %a [%016llx])",
                  names[static_cast<int>(o.operation)], o.a, static_cast<unsigned long long>(bitsOf(o.a)), o.b,
                  static_cast<unsigned long long>(bitsOf(o.b)), o.c, static_cast<unsigned long long>(bitsOf(o.c)));
    return text;
}

#endif
