#include "interclassement/cle.h"

#include <cstring>

// Word 1 runs up to the first blank (it is empty when the line begins with
// one); word 2 begins after the run of blanks that follows and ends in front
// of the next blank or at the end of the line. A line that ends before word 2
// begins has the empty key. The search for the end of word 2 looks at no more
// than the 20 characters that count.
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
