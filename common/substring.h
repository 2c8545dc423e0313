// Text routines of series 2 and 3: a part of a text, a word of a line, two
// texts joined, and the code of one character. Positions count from 1; the
// blank is the only word separator. Every routine returns a new text and
// leaves the texts it is given unchanged. Texts longer than the 249
// characters of a series-2 buffer are treated like the others.
#pragma once

#include <string>
#include <string_view>

// The characters of texte from position debut on, at most longueur of them:
// fewer when the text ends first, none when longueur is 0 or debut lies beyond
// the last character. A debut below 1 counts as 1; a negative longueur as
// unlimited.
std::string sousChaine(std::string_view texte, int debut, int longueur);

// Word n of ligne, the words being separated by runs of blanks (tabs belong to
// words). Word 1 is what stands before the first blank, empty when the line
// begins with one; empty when the line ends before word n begins. An n below 1
// counts as 1.
std::string mot(std::string_view ligne, int n);

// premier followed by second.
std::string concatene(std::string_view premier, std::string_view second);

// The code of the character at position (1 to the length of texte) as a signed
// 8-bit value: 0 to 127 as they are, 128 to 255 less 256 (é gives -23).
// A position outside the text gives 0.
int caractereNumero(std::string_view texte, int position);
