// The sort key of a line for the merge programs, taken once when the line is
// read.
#pragma once

#include <cstddef>
#include <string_view>

// The comparison of two keys looks at their first 20 characters only.
constexpr std::size_t longueurCle = 20;

// Word 2 of ligne, as mot(ligne, 2) gives it, cut to its first 20 characters:
// the part of the key that the comparison looks at, as a view into ligne. The
// routine reads the line only up to the end of that part, so its cost does not
// depend on what follows the key. Two such keys compare as texts (a < b),
// character by character by unsigned code, a beginning of the other being the
// smaller.
std::string_view cle(std::string_view ligne);
