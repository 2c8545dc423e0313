// The arithmetic rule of the series-1 reals: each operation is evaluated with a
// 64-bit significand (the x87 extended format) and its result is then rounded to
// double, to nearest with ties to even. Every real computation of the series-1
// layer and programs goes through these functions, so the printed digits do not
// depend on what the compiler would choose.
#pragma once

#include <limits>

static_assert(std::numeric_limits<long double>::digits == 64,
              "series-1 reals need long double to be the x87 extended format "
              "(64-bit significand); on this platform their printed digits would differ");

namespace extended {

inline double add(double a, double b) {
    return static_cast<double>(static_cast<long double>(a) + static_cast<long double>(b));
}

inline double subtract(double a, double b) {
    return static_cast<double>(static_cast<long double>(a) - static_cast<long double>(b));
}

inline double multiply(double a, double b) {
    return static_cast<double>(static_cast<long double>(a) * static_cast<long double>(b));
}

inline double divide(double a, double b) {
    return static_cast<double>(static_cast<long double>(a) / static_cast<long double>(b));
}

// sum + digit * weight with a single rounding of the sum: the product of a
// digit and a double is exact with a 64-bit significand and is not rounded
// before it is added.
inline double addProduct(double sum, double digit, double weight) {
    const long double product = static_cast<long double>(digit) * static_cast<long double>(weight);
    return static_cast<double>(static_cast<long double>(sum) + product);
}

}  // namespace extended
