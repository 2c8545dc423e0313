// A line of an input file of the merge programs, held whole whatever its
// length.
#pragma once

#include <cstddef>
#include <string_view>

// texte holds the longueur characters of the line, without its line end and
// followed by a zero byte, in a buffer of capacite bytes taken with malloc.
// The buffer grows with realloc when a longer line comes and serves again for
// the next line, so a line is copied once, from the file into the buffer, and
// memory follows the longest line (realloc moves a large buffer without
// copying it).
struct Ligne {
    char* texte = nullptr;
    std::size_t capacite = 0;
    std::size_t longueur = 0;

    operator std::string_view() const { return {texte, longueur}; }
};
