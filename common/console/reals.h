// Series-1 reals as texts and as integers. Every arithmetic step follows the
// rule of extended.h, so the digits are those the series-1 programs have always
// printed, down to the last one.
#pragma once

#include <cstdint>

#include "common/chaine.h"

struct RealConversion {
    double value;                // 0 when the conversion failed
    std::int16_t errorPosition;  // 0 for a valid number, else where it went wrong (from 1)
};

// Converts a whole text: blanks and tabs, an optional sign, digits with an
// optional fraction, an optional exponent ("1e3", "-.5", "+7E-2"), nothing
// after. On failure the position is that of the first character that does not
// fit (the length plus 1 when the text ended too early). A number beyond the
// double range ("1e400", 400 digits) fails at the position where it begins;
// tiny ones become 0 or subnormal as the arithmetic gives.
RealConversion textToReal(const Chaine& texte);

// The 23-character form: the sign ("-" or a blank), one digit, ".", fifteen
// digits, "E", the exponent's sign and three digits: " 1.000000000000000E+002".
// Infinities and NaN are written right-justified: "+Inf", "-Inf", "NaN".
Chaine realToText(double x);

// x with its fraction dropped (2.9 gives 2, -2.9 gives -2); -2147483648 for
// anything outside the 32-bit range, infinities and NaN included.
std::int32_t truncReal(double x);
