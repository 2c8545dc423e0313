// The lines of an input file of the merge programs, taken one at a time from
// a buffer that the file fills a large block at a time.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>

// The buffer holds what has been read from the file and not yet taken as a
// line: tampon[debut] up to tampon[fin]; the bytes up to tampon[examine] are
// known to hold no line end. The current line, texte and longueur, lies in
// the buffer: it stays as it is until the next line of the same file is
// taken, so a line is copied once, from the file into the buffer, and written
// from there.
//
// The buffer grows (realloc, which moves a large buffer without copying it)
// only when a line does not fit in it, so it stays under twice the longest
// line, or the first size when that is larger.
struct Ligne {
    char* tampon = nullptr;
    std::size_t capacite = 0;
    std::size_t debut = 0;
    std::size_t examine = 0;
    std::size_t fin = 0;
    bool finFichier = false;
    const char* texte = nullptr;
    std::size_t longueur = 0;

    operator std::string_view() const { return {texte, longueur}; }
};

// The first size of a buffer, and the size of most reads.
constexpr std::size_t tailleBloc = 256 * 1024;

// Takes the next line of a file into ligne, without its line end, whatever its
// length; a last line without a line end is taken like the others. lire(place,
// taille) reads at most taille bytes of the file into place and returns how
// many it read, 0 only at the end of the file. The result is 1 for a line, 0
// when the file ends before any character, -1 when no memory is left for the
// line. The line taken before from the same file is gone once this is called.
template <typename Lire>
int prendreLigne(Ligne& ligne, Lire lire) {
    for (;;) {
        const char* finLigne = nullptr;
        if (ligne.fin > ligne.examine)
            finLigne = static_cast<const char*>(std::memchr(ligne.tampon + ligne.examine, '\n', ligne.fin - ligne.examine));
        if (finLigne != nullptr || (ligne.finFichier && ligne.debut < ligne.fin)) {
            const std::size_t bout = finLigne != nullptr ? static_cast<std::size_t>(finLigne - ligne.tampon) : ligne.fin;
            ligne.texte = ligne.tampon + ligne.debut;
            ligne.longueur = bout - ligne.debut;
            ligne.debut = ligne.examine = finLigne != nullptr ? bout + 1 : bout;
            return 1;
        }
        if (ligne.finFichier) return 0;
        // The bytes left begin a line that goes on in the file: they move to
        // the front of the buffer, which grows when they fill it, and the
        // file fills the room behind them.
        if (ligne.debut > 0 && ligne.fin > ligne.debut)
            std::memmove(ligne.tampon, ligne.tampon + ligne.debut, ligne.fin - ligne.debut);
        ligne.fin -= ligne.debut;
        ligne.examine = ligne.fin;
        ligne.debut = 0;
        if (ligne.fin == ligne.capacite) {
            const std::size_t capacite = ligne.capacite < tailleBloc ? tailleBloc : 2 * ligne.capacite;
            char* tampon = static_cast<char*>(std::realloc(ligne.tampon, capacite));
            if (tampon == nullptr) return -1;
            ligne.tampon = tampon;
            ligne.capacite = capacite;
        }
        const std::size_t lus = lire(ligne.tampon + ligne.fin, ligne.capacite - ligne.fin);
        if (lus == 0) ligne.finFichier = true;
        ligne.fin += lus;
    }
}
