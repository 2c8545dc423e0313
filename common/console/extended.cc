#include "common/console/extended.h"

#include <bit>
#include <cstdint>
#include <utility>

// How the rule is computed. A double is taken apart into sign, exponent and
// significand, and held exactly in the extended form used here: a 64-bit
// significand whose top bit is the integer bit, and an exponent in an int. The
// 80-bit format's exponent has 15 bits, and no operation on two doubles
// overflows or underflows it, so its range never shows and an int stands in
// for it. Each operation then forms its exact result in 128 bits from the
// significands, with integers only: the sum by aligning the smaller operand,
// the product from four 32-bit partial products, the quotient by long division
// one bit at a time. Bits that fall off the 128 are only ever known as
// "something nonzero", so they are folded into the lowest bit (the sticky
// bit); that bit lies so far below the 64th that it can still tip a rounding
// which would otherwise be an exact tie, and nothing else. The exact result is
// rounded once to 64 bits, to nearest with ties to even, and the extended
// value is rounded a second time to the destination format, double or single,
// again to nearest with ties to even. Rounding twice is the point: it is what
// the 80-bit unit does, and in rare cases it gives another last bit than a
// single rounding to double would. A value below the normal range of the
// destination is rounded at the precision its subnormal form has left; one
// beyond its range becomes an infinity.

namespace {

using std::uint64_t;

constexpr uint64_t topBit = uint64_t{1} << 63;
constexpr uint64_t quietBit = uint64_t{1} << 62;

enum class Kind { zero, number, infinity, nan };

// A value of the extended form. For a number, significand has its top bit set
// and the value is significand * 2^(exponent - 63). For a NaN, significand
// holds the integer bit, the quiet bit and the payload.
struct Extended {
    Kind kind;
    bool negative;
    int exponent;
    uint64_t significand;
};

constexpr Extended defaultNaN{Kind::nan, true, 0, topBit | quietBit};

Extended fromDouble(double x) {
    const auto bits = std::bit_cast<uint64_t>(x);
    const bool negative = bits >> 63;
    const int biased = static_cast<int>(bits >> 52 & 0x7FF);
    const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
    if (biased == 0x7FF) {
        if (fraction == 0) return {Kind::infinity, negative, 0, 0};
        return {Kind::nan, negative, 0, topBit | quietBit | fraction << 11};
    }
    if (biased == 0) {
        if (fraction == 0) return {Kind::zero, negative, 0, 0};
        const int shift = std::countl_zero(fraction);
        return {Kind::number, negative, -1074 + 63 - shift, fraction << shift};
    }
    return {Kind::number, negative, biased - 1023, topBit | fraction << 11};
}

// value rounded to nearest, ties to even, after dropping its `count` low bits
// (count from 1 up).
uint64_t shiftRounded(uint64_t value, int count) {
    if (count > 64) return 0;
    const uint64_t kept = count == 64 ? 0 : value >> count;
    const uint64_t rest = count == 64 ? value : value & ((uint64_t{1} << count) - 1);
    const uint64_t half = uint64_t{1} << (count - 1);
    return kept + (rest > half || (rest == half && (kept & 1) != 0));
}

// The bits of x in a binary interchange format with `digits` significand bits
// (the integer bit included) and `exponentBits` exponent bits.
uint64_t encode(const Extended& x, int digits, int exponentBits) {
    const int fractionBits = digits - 1;
    const int bias = (1 << (exponentBits - 1)) - 1;
    const uint64_t sign = uint64_t{x.negative} << (exponentBits + fractionBits);
    const uint64_t infinity = ((uint64_t{1} << exponentBits) - 1) << fractionBits;
    switch (x.kind) {
    case Kind::zero:
        return sign;
    case Kind::infinity:
        return sign | infinity;
    case Kind::nan:
        return sign | infinity | (x.significand << 1) >> (64 - fractionBits);
    case Kind::number:
        break;
    }
    // A number below the normal range keeps fewer bits, as many as reach down
    // to the last bit of the smallest subnormal.
    int biased = x.exponent + bias;
    int dropped = 64 - digits;
    if (biased < 1) {
        dropped += 1 - biased;
        biased = 1;
    }
    // The rounded significand carries the integer bit, which adds one to the
    // exponent field; a carry out of the rounding, from a subnormal into the
    // normal range or into the next binade, lands there the same way.
    const uint64_t bits = (uint64_t(biased - 1) << fractionBits) + shiftRounded(x.significand, dropped);
    return bits >= infinity ? sign | infinity : sign | bits;
}

double toDouble(const Extended& x) { return std::bit_cast<double>(encode(x, 53, 11)); }

float toFloat(const Extended& x) {
    return std::bit_cast<float>(static_cast<std::uint32_t>(encode(x, 24, 8)));
}

// The exact value (high:low) * 2^(exponent - 127) rounded to 64 bits; low's
// lowest bit may be a sticky bit. A zero result is +0: exact cancellation
// gives +0 when rounding to nearest.
Extended rounded(bool negative, int exponent, uint64_t high, uint64_t low) {
    if (high == 0 && low == 0) return {Kind::zero, false, 0, 0};
    if (high == 0) {
        high = std::exchange(low, 0);
        exponent -= 64;
    }
    if (const int shift = std::countl_zero(high); shift > 0) {
        high = high << shift | low >> (64 - shift);
        low <<= shift;
        exponent -= shift;
    }
    if (low > topBit || (low == topBit && (high & 1) != 0)) {
        if (++high == 0) {
            high = topBit;
            ++exponent;
        }
    }
    return {Kind::number, negative, exponent, high};
}

// The NaN an operation with a NaN operand yields.
Extended propagatedNaN(const Extended& a, const Extended& b) {
    if (b.kind != Kind::nan) return a;
    if (a.kind != Kind::nan) return b;
    if (a.significand != b.significand) return a.significand > b.significand ? a : b;
    return a.negative ? b : a;
}

Extended sumOf(Extended a, Extended b) {
    if (a.kind == Kind::nan || b.kind == Kind::nan) return propagatedNaN(a, b);
    if (a.kind == Kind::infinity) return b.kind == Kind::infinity && b.negative != a.negative ? defaultNaN : a;
    if (b.kind == Kind::infinity) return b;
    if (a.kind == Kind::zero && b.kind == Kind::zero) return {Kind::zero, a.negative && b.negative, 0, 0};
    if (a.kind == Kind::zero) return b;
    if (b.kind == Kind::zero) return a;

    if (a.exponent < b.exponent) std::swap(a, b);
    // b's significand shifted into the 128-bit frame of a's, with what falls
    // off the end kept as the sticky bit.
    const int shift = a.exponent - b.exponent;
    uint64_t high = 0, low = 0;
    if (shift == 0) {
        high = b.significand;
    } else if (shift < 64) {
        high = b.significand >> shift;
        low = b.significand << (64 - shift);
    } else if (shift == 64) {
        low = b.significand;
    } else if (shift < 128) {
        low = b.significand >> (shift - 64) | (b.significand << (128 - shift) != 0);
    } else {
        low = 1;
    }

    int exponent = a.exponent;
    bool negative = a.negative;
    if (a.negative == b.negative) {
        high += a.significand;
        if (high < a.significand) {
            // The carry out of the top: one bit more, so shift right by one.
            low = low >> 1 | (low & 1) | high << 63;
            high = high >> 1 | topBit;
            ++exponent;
        }
    } else if (high > a.significand) {
        // Only with equal exponents can b be the greater.
        negative = b.negative;
        high -= a.significand;
    } else {
        high = a.significand - high - (low != 0);
        low = 0 - low;
    }
    return rounded(negative, exponent, high, low);
}

// The 128-bit product of a and b from 32-bit halves.
void multiplyWide(uint64_t a, uint64_t b, uint64_t& high, uint64_t& low) {
    const uint64_t aLow = a & 0xFFFFFFFF, aHigh = a >> 32;
    const uint64_t bLow = b & 0xFFFFFFFF, bHigh = b >> 32;
    const uint64_t lowLow = aLow * bLow, lowHigh = aLow * bHigh, highLow = aHigh * bLow;
    const uint64_t middle = (lowLow >> 32) + (lowHigh & 0xFFFFFFFF) + (highLow & 0xFFFFFFFF);
    low = middle << 32 | (lowLow & 0xFFFFFFFF);
    high = aHigh * bHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32);
}

Extended productOf(const Extended& a, const Extended& b) {
    if (a.kind == Kind::nan || b.kind == Kind::nan) return propagatedNaN(a, b);
    const bool negative = a.negative != b.negative;
    if (a.kind == Kind::infinity || b.kind == Kind::infinity) {
        if (a.kind == Kind::zero || b.kind == Kind::zero) return defaultNaN;
        return {Kind::infinity, negative, 0, 0};
    }
    if (a.kind == Kind::zero || b.kind == Kind::zero) return {Kind::zero, negative, 0, 0};
    uint64_t high, low;
    multiplyWide(a.significand, b.significand, high, low);
    return rounded(negative, a.exponent + b.exponent + 1, high, low);
}

Extended quotientOf(const Extended& a, const Extended& b) {
    if (a.kind == Kind::nan || b.kind == Kind::nan) return propagatedNaN(a, b);
    const bool negative = a.negative != b.negative;
    if (a.kind == Kind::infinity) return b.kind == Kind::infinity ? defaultNaN : Extended{Kind::infinity, negative, 0, 0};
    if (b.kind == Kind::infinity) return {Kind::zero, negative, 0, 0};
    if (b.kind == Kind::zero) return a.kind == Kind::zero ? defaultNaN : Extended{Kind::infinity, negative, 0, 0};
    if (a.kind == Kind::zero) return {Kind::zero, negative, 0, 0};

    // Long division of the significands, one quotient bit per step; the
    // remainder is kept below the divisor, and `carry` holds the bit that
    // doubling it pushes out of 64 bits. Starting from twice the dividend when
    // it is the smaller makes the first quotient bit a 1.
    const uint64_t divisor = b.significand;
    uint64_t remainder = a.significand;
    bool carry = false;
    int exponent = a.exponent - b.exponent;
    if (remainder < divisor) {
        carry = true;
        remainder <<= 1;
        --exponent;
    }
    auto nextBit = [&] {
        const bool bit = carry || remainder >= divisor;
        if (bit) remainder -= divisor;
        carry = (remainder & topBit) != 0;
        remainder <<= 1;
        return bit;
    };
    uint64_t bits = 0;
    for (int i = 0; i < 64; ++i) bits = bits << 1 | nextBit();
    const bool roundBit = nextBit();
    const bool sticky = carry || remainder != 0;
    return rounded(negative, exponent, bits, uint64_t{roundBit} << 63 | uint64_t{sticky});
}

}  // namespace

namespace extended {

double add(double a, double b) { return toDouble(sumOf(fromDouble(a), fromDouble(b))); }

double subtract(double a, double b) {
    // A NaN keeps its sign: only numbers, zeros and infinities are negated.
    Extended minusB = fromDouble(b);
    if (minusB.kind != Kind::nan) minusB.negative = !minusB.negative;
    return toDouble(sumOf(fromDouble(a), minusB));
}

double multiply(double a, double b) { return toDouble(productOf(fromDouble(a), fromDouble(b))); }

double divide(double a, double b) { return toDouble(quotientOf(fromDouble(a), fromDouble(b))); }

double addProduct(double sum, double digit, double weight) {
    return toDouble(sumOf(fromDouble(sum), productOf(fromDouble(digit), fromDouble(weight))));
}

float divideToSingle(double a, double b) { return toFloat(quotientOf(fromDouble(a), fromDouble(b))); }

float toSingle(double x) { return toFloat(fromDouble(x)); }

}  // namespace extended
