#include "interclassement/cle.h"

// Word 1 runs up to the first blank (it is empty when the line begins with
// one); word 2 begins after the run of blanks that follows and ends in front
// of the next blank or at the end of the line. A line that ends before word 2
// begins has the empty key.
std::string_view cle(std::string_view ligne) {
    std::size_t debut = 0;
    while (debut < ligne.size() && ligne[debut] != ' ') ++debut;
    while (debut < ligne.size() && ligne[debut] == ' ') ++debut;
    std::size_t fin = debut;
    while (fin < ligne.size() && fin - debut < longueurCle && ligne[fin] != ' ') ++fin;
    return ligne.substr(debut, fin - debut);
}
