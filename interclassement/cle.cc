#include "interclassement/cle.h"

#include <cstring>

// Le mot 1 va jusqu'au premier blanc (il est vide quand la ligne commence par
// un blanc) ; le mot 2 commence après la suite de blancs qui le suit et
// s'arrête devant le blanc suivant ou à la fin de la ligne. Une ligne qui finit
// avant le début du mot 2 a la clé vide. La recherche de la fin du mot 2 ne
// regarde pas plus loin que les 20 caractères qui comptent.
std::string_view cle(std::string_view ligne) {
    if (ligne.empty()) return {};
    const char* fin = ligne.data() + ligne.size();
    const char* debut = static_cast<const char*>(std::memchr(ligne.data(), ' ', ligne.size()));
    if (debut == nullptr) return {};
    while (debut < fin && *debut == ' ') ++debut;
    const std::size_t reste = static_cast<std::size_t>(fin - debut);
    const std::size_t longueur = reste < longueurCle ? reste : longueurCle;
    const char* blanc = static_cast<const char*>(std::memchr(debut, ' ', longueur));
    return {debut, blanc != nullptr ? static_cast<std::size_t>(blanc - debut) : longueur};
}
