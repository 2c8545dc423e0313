// The arithmetic rule computed by the x87 unit of x86-64 processors, through
// long double: what extended.h computes with integers must give the same bits.
// For the tests only.
#pragma once

#if defined(__x86_64__)

#include <cfloat>
#include <limits>

namespace x87 {

static_assert(std::numeric_limits<long double>::digits == 64, "long double is the x87 extended format");

// Through memory, so that the compiler cannot fold a constant operation in its
// own way: every operation below runs on the x87 unit.
inline long double widened(double x) {
    const volatile double stored = x;
    return stored;
}

inline double add(double a, double b) { return static_cast<double>(widened(a) + widened(b)); }
inline double subtract(double a, double b) { return static_cast<double>(widened(a) - widened(b)); }
inline double multiply(double a, double b) { return static_cast<double>(widened(a) * widened(b)); }
inline double divide(double a, double b) { return static_cast<double>(widened(a) / widened(b)); }

inline double addProduct(double sum, double digit, double weight) {
    const long double product = widened(digit) * widened(weight);
    return static_cast<double>(widened(sum) + product);
}

// x rounded to single precision by the unit; a finite value beyond the largest
// single-precision real is sorted out first, because C++ leaves converting it
// undefined.
inline float single(long double x) {
    constexpr long double halfBeyond = 0x1.ffffffp127L;  // FLT_MAX plus half its last unit
    if (x >= halfBeyond) return std::numeric_limits<float>::infinity();
    if (x <= -halfBeyond) return -std::numeric_limits<float>::infinity();
    if (x > FLT_MAX) return FLT_MAX;
    if (x < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(x);
}

inline float divideToSingle(double a, double b) { return single(widened(a) / widened(b)); }
inline float toSingle(double x) { return single(widened(x)); }

}  // namespace x87

#endif
