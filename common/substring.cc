#include "common/substring.h"

#include <cstddef>

std::string sousChaine(std::string_view texte, int debut, int longueur) {
    const std::size_t premier = debut < 1 ? 0 : static_cast<std::size_t>(debut) - 1;
    if (premier >= texte.size()) return "";
    const std::size_t nombre = longueur < 0 ? std::string_view::npos : static_cast<std::size_t>(longueur);
    return std::string(texte.substr(premier, nombre));
}

// On ajoute un blanc à la ligne, pour que chaque mot, le dernier compris, se
// termine devant un blanc. Le mot 1 commence en position 1 ; chaque mot suivant
// au premier caractère après la suite de blancs qui termine le mot d'avant.
std::string mot(std::string_view ligne, int n) {
    const std::string copie = std::string(ligne) + ' ';
    const int longueur = static_cast<int>(copie.size());
    int debut = 1;
    for (int numero = 2; numero <= n; ++numero) {
        while (debut <= longueur && copie[debut - 1] != ' ') ++debut;
        while (debut <= longueur && copie[debut - 1] == ' ') ++debut;
        if (debut > longueur) return "";
    }
    int fin = debut - 1;
    while (copie[fin] != ' ') ++fin;
    return sousChaine(copie, debut, fin - debut + 1);
}

std::string concatene(std::string_view premier, std::string_view second) {
    std::string texte(premier);
    texte += second;
    return texte;
}

int caractereNumero(std::string_view texte, int position) {
    if (position < 1 || static_cast<std::size_t>(position) > texte.size()) return 0;
    return static_cast<signed char>(texte[static_cast<std::size_t>(position) - 1]);
}
