// Operands on which to compare the arithmetic rule of extended.h with the x87
// unit, and the comparison itself: special values, exact results within 2^-64
// of a midpoint between two doubles (or singles), random bit patterns over all
// exponents, and the shapes of operands the programs use. For the tests only,
// and only on x86-64, where the x87 unit is there to compare with.
#pragma once

#if defined(__x86_64__)

#include <cstdint>
#include <string>
#include <vector>

enum class Operation { add, subtract, multiply, divide, addProduct, divideToSingle, toSingle };

// The operation on a and b; addProduct computes a + b * c, toSingle uses a only.
struct Operands {
    Operation operation;
    double a, b, c;
};

// A small deterministic generator (splitmix64).
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    std::uint64_t below(std::uint64_t bound) { return next() % bound; }

private:
    std::uint64_t state_;
};

// Zeros of both signs, the smallest and largest subnormals, the smallest
// normal, the largest double, infinities, quiet and signalling NaN with
// payloads and signs, and a few ordinary values.
std::vector<double> specialValues();

// Any bit patterns, half of the time with b near a's exponent.
Operands randomOperands(Random& random);

// Operands built so that the exact result lies just above or below a midpoint
// of the destination format, close enough that the rounding to 64 bits lands
// on the midpoint: there the two roundings give another last bit than one.
Operands nearMidpointOperands(Random& random);

// x * 10, x / 10, digit-times-weight sums, sums near half a euro, amounts over
// the rate 6.55957, and the other steps of the text and real conversions.
Operands programShapeOperands(Random& random);

struct Results {
    std::uint64_t rule;  // the bits extended.h gives (a float's in the low 32)
    std::uint64_t x87;   // the bits the x87 unit gives
    bool roundedTwice;   // the x87 result differs from one rounding straight to the destination
};

Results compare(const Operands& operands);

// The operation and its operands in hexadecimal, for a failure message.
std::string describe(const Operands& operands);

#endif
