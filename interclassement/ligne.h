// The lines of the merge programs' files: the lines of an input file, taken
// one at a time from a buffer that the file fills a large block at a time, and
// the lines of the output file, gathered in a block that goes to the file when
// it is full.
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

template <typename Lire>
int prendreLigneSuite(Ligne& ligne, Lire lire);

// Takes the next line of a file into ligne, without its line end, whatever its
// length; a last line without a line end is taken like the others. lire(place,
// taille) reads at most taille bytes of the file into place and returns how
// many it read, 0 only at the end of the file. The result is 1 for a line, 0
// when the file ends before any character, -1 when no memory is left for the
// line. The line taken before from the same file is gone once this is called.
template <typename Lire>
[[gnu::always_inline]] inline int prendreLigne(Ligne& ligne, Lire lire) {
    // Most lines end in the buffer: they take one search and no call into the
    // file.
    if (ligne.fin > ligne.examine) {
        const char* finLigne = static_cast<const char*>(
            std::memchr(ligne.tampon + ligne.examine, '\n', ligne.fin - ligne.examine));
        if (finLigne != nullptr) [[likely]] {
            ligne.texte = ligne.tampon + ligne.debut;
            ligne.longueur = static_cast<std::size_t>(finLigne - ligne.texte);
            ligne.debut = ligne.examine = ligne.debut + ligne.longueur + 1;
            return 1;
        }
        ligne.examine = ligne.fin;
    }
    return prendreLigneSuite(ligne, lire);
}

// prendreLigne for a line that does not end in the buffer, or ends with the
// file.
template <typename Lire>
[[gnu::noinline]] int prendreLigneSuite(Ligne& ligne, Lire lire) {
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

// The rules of the output block. A piece (a tag or a line) of grandMorceau
// bytes or more goes to the file straight behind what the block holds, so a
// long line is never copied; a shorter piece goes into the block, and when it
// fills the block's capaciteSortie places, the block goes to the file with it.
// These are the rules of a C++ file stream with a buffer of tailleBloc bytes,
// which keeps the buffer's last place for the character that fills it: the
// file receives its bytes at the same points as through such a stream, so a
// run that stops early leaves the same bytes in it.
constexpr std::size_t capaciteSortie = tailleBloc - 1;
constexpr std::size_t grandMorceau = 1024;

// The output file's block: the bytes written and not yet handed to the file,
// tampon[0] up to tampon[rempli], rempli at most capaciteSortie between two
// writes. A line costs one copy into the block and no call into the file's
// own layer; the file gets a few large write requests. The room behind the
// capaciteSortie places takes the short piece that fills the block, which then
// goes to the file in the same request.
struct Sortie {
    // The count comes first, so that a run that writes little touches one
    // page of the block, not also the one at its far end.
    std::size_t rempli = 0;
    char tampon[capaciteSortie + grandMorceau];
};

// Puts a piece of taille bytes behind what sortie holds, handing the block to
// the file when the piece is long or fills it. ecrire(octets, taille) writes
// taille bytes to the file; a failure is its own business.
template <typename Ecrire>
void poserMorceau(Sortie& sortie, const char* octets, std::size_t taille, Ecrire& ecrire) {
    if (taille >= grandMorceau) {
        if (sortie.rempli > 0) ecrire(sortie.tampon, sortie.rempli);
        sortie.rempli = 0;
        ecrire(octets, taille);
        return;
    }
    const bool pleine = taille >= capaciteSortie - sortie.rempli;
    if (taille > 0) std::memcpy(sortie.tampon + sortie.rempli, octets, taille);
    sortie.rempli += taille;
    if (pleine) {
        ecrire(sortie.tampon, sortie.rempli);
        sortie.rempli = 0;
    }
}

template <typename Ecrire>
void poserLigneMorceaux(Sortie& sortie, std::string_view etiquette, std::string_view ligne, Ecrire ecrire);

// Writes etiquette, ligne and a line end to the output file through sortie,
// byte for byte, a zero byte included; ecrire as for poserMorceau. A short
// line that leaves room in the block goes into it in one step; any other goes
// as its two pieces. Either way the line end finds a place in the block: a
// piece placed in it leaves at least one free, and a piece that fills it or
// goes to the file empties it.
template <typename Ecrire>
[[gnu::always_inline]] inline void poserLigne(Sortie& sortie, std::string_view etiquette, std::string_view ligne,
                                              Ecrire ecrire) {
    const std::size_t taille = etiquette.size() + ligne.size();
    if (ligne.size() < grandMorceau && taille < capaciteSortie - sortie.rempli) [[likely]] {
        char* place = sortie.tampon + sortie.rempli;
        std::memcpy(place, etiquette.data(), etiquette.size());
        std::memcpy(place + etiquette.size(), ligne.data(), ligne.size());
        place[taille] = '\n';
        sortie.rempli += taille + 1;
    } else {
        poserLigneMorceaux(sortie, etiquette, ligne, ecrire);
    }
}

// poserLigne for a line that does not go into the block in one step.
template <typename Ecrire>
[[gnu::noinline]] void poserLigneMorceaux(Sortie& sortie, std::string_view etiquette, std::string_view ligne,
                                          Ecrire ecrire) {
    poserMorceau(sortie, etiquette.data(), etiquette.size(), ecrire);
    poserMorceau(sortie, ligne.data(), ligne.size(), ecrire);
    sortie.tampon[sortie.rempli++] = '\n';
}

// Hands what sortie holds to the file and empties it; ecrire as for
// poserMorceau.
template <typename Ecrire>
void viderSortie(Sortie& sortie, Ecrire ecrire) {
    if (sortie.rempli > 0) ecrire(sortie.tampon, sortie.rempli);
    sortie.rempli = 0;
}
