// Integer text formatting: right-justified integers, repeated texts and the
// larger of two numbers, in a series-1 version (16-bit integers, Chaine) and a
// series-2 version (32-bit integers, std::string, single-precision reals).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/chaine.h"

// Series 1.

// The decimal text of valeur ("-" before a negative one, no leading zeros),
// with blanks in front up to largeur characters. A width at or below the
// text's length (zero and negative included) leaves it as it is; nothing is
// cut. Widths above 255 pad only up to 255 characters.
Chaine FORMAT(std::int16_t valeur, std::int16_t largeur);

// texte repeated nombre times, cut at 255 characters; empty for nombre <= 0.
Chaine COPIES(Chaine texte, std::int16_t nombre);

// premier when second is smaller than it, else second.
std::int16_t MAX(std::int16_t premier, std::int16_t second);

// Series 2.

// The decimal text of valeur with blanks in front up to largeur characters
// (the blanks come before the sign); a width at or below the text's length
// leaves it unchanged. Callers keep to values of -99999 to 99999 and widths of
// 0 to 99; a larger value is written with all its digits.
std::string formatEntier(int valeur, int largeur);

// Writes reel to standard output as a whole number, its fraction dropped
// (2.9 gives 2, -0.5 gives 0), with no blank and no line end. A value beyond
// the 32-bit range is written with all its digits; infinities and NaN as
// "inf", "-inf" and "nan".
void ecrireEntier(float reel);

// texte repeated nombre times; empty for nombre <= 0, and at once for an empty
// texte whatever the count (2147483647 included).
std::string copies(std::string_view texte, int nombre);

// The larger of two reals (second on equal values), its fraction dropped.
// second is taken whenever premier is not greater, a NaN on either side
// included; a NaN taken gives 0, a value beyond the 32-bit range the nearest
// end (-2147483648 or 2147483647).
int maxEntier(float premier, float second);
