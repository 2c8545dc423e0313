// plusGrand1 remplit un tableau de quinze entiers tirés au hasard entre 10
// et 20, trouve en un seul passage le plus grand d'entre eux et combien de fois
// il apparaît, affiche les deux, puis le tableau pour que l'utilisateur puisse
// vérifier. Série 1 : entiers sur 16 bits, chaque ligne envoyée dès qu'elle est
// finie.

#include <cstdint>

#include "common/console/generator.h"
#include "common/console/output.h"
#include "common/format.h"
#include "common/random_integer.h"

std::int16_t NBELT, INDB;
std::int16_t MONT[101];
std::int16_t VALMAX, NBMAX, ELTCOURANT;

int main() {
    seedRandom();

    NBELT = 15;
    for (INDB = 1; INDB <= NBELT; INDB++) MONT[INDB] = ENTIERAUHASARD(10, 20);

    // Un seul passage : VALMAX est le plus grand des éléments vus jusqu'ici et
    // NBMAX son nombre d'apparitions parmi eux. Partir du dernier élément rend
    // cela vrai avant la boucle, avec un élément vu : la boucle n'examine donc
    // que les autres. Un élément plus grand recommence le compte, car aucun
    // élément vu avant lui ne lui est égal ; un élément égal l'augmente.
    VALMAX = MONT[NBELT];
    NBMAX = 1;
    for (INDB = 1; INDB <= NBELT - 1; INDB++) {
        ELTCOURANT = MONT[INDB];
        if (ELTCOURANT > VALMAX) {
            VALMAX = ELTCOURANT;
            NBMAX = 1;
        } else if (ELTCOURANT == VALMAX) {
            NBMAX = NBMAX + 1;
        }
    }

    writeLine(" Le maximum dans le tableau est : "_latin1, VALMAX);
    writeLine(" et il apparait "_latin1, NBMAX, " fois."_latin1);
    writeLine(" Pour vérification, voici les éléments du tableau : "_latin1);
    for (INDB = 1; INDB <= NBELT; INDB++)
        writeLine("    élément  "_latin1, FORMAT(INDB, 3), " : "_latin1, FORMAT(MONT[INDB], 4));
}
