/*
 * Converts between text and doubles one decimal digit at a time, with the arithmetic on the digits
 * done by the extended helpers rather than by plain operators. textToReal moves a single position
 * through the text, and a part that does not fit ends the conversion right there. realToText goes
 * the other way: it scales the magnitude to one digit before the point, adds a rounding term and
 * peels off sixteen digits.
 */
#include "common/console/reals.h"

#include <cmath>
#include <string_view>

#include "common/console/extended.h"
#include "common/digit.h"

namespace {

// Le caractère à une position comptée à partir de 1, ou -1 après la fin du
// texte.
int characterAt(std::string_view text, int position) {
    // Bytes go through unsigned char so that 0xFF reads as 255 and not as the -1 of the end. Since
    // -1 matches no digit, the scanning loops stop there by themselves.
    return position <= static_cast<int>(text.size()) ? static_cast<unsigned char>(text[position - 1]) : -1;
}

RealConversion failAt(int position) { return {0.0, static_cast<std::int16_t>(position)}; }

}  // namespace

RealConversion textToReal(const Chaine& texte) {
    const auto text = texte.view();
    int position = 1;
    auto current = [&] { return characterAt(text, position); };

    while (current() == ' ' || current() == '\t') ++position;
    const int start = position;

    // Passe un signe facultatif ; vrai quand c'était "-".
    auto takeSign = [&] {
        const int sign = current();
        if (sign == '+' || sign == '-') ++position;
        return sign == '-';
    };

    const bool negative = takeSign();

    double value = 0.0;
    bool sawDigit = false;
    while (isDigit(current())) {
        value = extended::multiply(value, 10.0);
        value = extended::add(value, current() - '0');
        sawDigit = true;
        ++position;
    }

    if (current() == '.') {
        ++position;
        if (!isDigit(current())) return failAt(position);
        double weight = 0.1;
        while (isDigit(current())) {
            // Product and sum are one call here: rounding the product first could change the last
            // digit.
            value = extended::addProduct(value, current() - '0', weight);
            weight = extended::divide(weight, 10.0);
            sawDigit = true;
            ++position;
        }
    }
    if (!sawDigit) return failAt(position);

    if (current() == 'E' || current() == 'e') {
        ++position;
        const bool negativeExponent = takeSign();
        if (!isDigit(current())) return failAt(position);
        long long exponent = 0;
        while (isDigit(current())) {
            // The cap keeps a long row of exponent digits from overflowing, yet lies far beyond
            // the few hundred steps that matter below.
            exponent = std::min(exponent * 10 + (current() - '0'), 1'000'000'000LL);
            ++position;
        }
        // Une fois la valeur à 0 ou infinie, les pas suivants la laissent telle
        // quelle : la boucle s'arrête donc là, et un énorme exposant coûte
        // quelques centaines de pas.
        for (long long k = 0; k < exponent && value != 0.0 && !std::isinf(value); ++k)
            value = negativeExponent ? extended::divide(value, 10.0) : extended::multiply(value, 10.0);
    }

    // Leftovers are checked before the range, so "1e400x" fails at 6, on the x, and not at 1.
    if (position <= static_cast<int>(text.size())) return failAt(position);
    if (std::isinf(value)) return failAt(start);
    return {negative ? -value : value, 0};
}

Chaine realToText(double x) {
    if (std::isnan(x)) return Chaine("                    NaN"_latin1);
    if (std::isinf(x)) return x > 0 ? Chaine("                   +Inf"_latin1) : Chaine("                   -Inf"_latin1);

    const bool negative = x < 0;
    if (negative) x = -x;

    int exponent = 0;
    // Zero takes neither branch: multiplying it by 10 would never bring it up to 1.
    if (x >= 10) {
        while (x >= 10) {
            x = extended::divide(x, 10.0);
            ++exponent;
        }
    } else if (x < 1 && x != 0) {
        while (x < 1) {
            x = extended::multiply(x, 10.0);
            --exponent;
        }
    }

    // Une demi-unité du seizième chiffre, pour que tronquer les chiffres
    // arrondisse.
    double correction = 0.5;
    for (int i = 0; i < 15; ++i) correction = extended::divide(correction, 10.0);
    x = extended::add(x, correction);
    // The rounding can carry x to 10, whose first digit would come out as ':'; one more division
    // gives 1 and the next exponent.
    if (x >= 10) {
        x = extended::divide(x, 10.0);
        ++exponent;
    }

    char text[23];
    int n = 0;
    text[n++] = negative ? '-' : ' ';
    for (int digit = 0; digit < 16; ++digit) {
        if (digit > 0) x = extended::multiply(x, 10.0);
        const double whole = std::trunc(x);
        text[n++] = static_cast<char>('0' + static_cast<int>(whole));
        if (digit == 0) text[n++] = '.';
        x = extended::subtract(x, whole);
    }
    text[n++] = 'E';
    text[n++] = exponent < 0 ? '-' : '+';
    const int magnitude = exponent < 0 ? -exponent : exponent;
    text[n++] = static_cast<char>('0' + magnitude / 100);
    text[n++] = static_cast<char>('0' + magnitude / 10 % 10);
    text[n++] = static_cast<char>('0' + magnitude % 10);
    return Chaine(std::string_view(text, n));
}

std::int32_t truncReal(double x) {
    // The bounds are open because the cast drops the fraction: -2147483648.9 passes and gives
    // -2147483648. NaN fails both comparisons and takes the last line.
    if (x > -2147483649.0 && x < 2147483648.0) return static_cast<std::int32_t>(x);
    return INT32_MIN;
}
