// Numeric input: telling whether a typed text is a whole number, converting a
// text to a real with a fallback, and copying a text.
#pragma once

#include "common/chaine.h"

// Series 1: the real the whole text stands for (textToReal), or -999.99 when
// the text is not entirely a valid number (the empty text included).
double VALEUR(Chaine texte);

// Series 1: true when every character is a decimal digit 0 to 9; true for the
// empty text.
bool ENTIER(Chaine texte);

// Series 2: 1 when the line holds only decimal digits and line feeds and the
// value of its digits is below 3276 (however many digits there are), else 0.
// A line holding only its line feed has the value 0 and is valid; a carriage
// return, a sign or a blank makes the line invalid.
int entier(const char* ligne);

// Series 2: copies source and its zero byte into destination, which the caller
// has made large enough.
void affecterChaine(char* destination, const char* source);
