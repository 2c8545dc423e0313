// plusGrand2 remplit un tableau de quinze entiers tirés au hasard entre 10
// et 20, trouve en un seul passage le plus grand d'entre eux et combien de fois
// il apparaît, affiche les deux, puis le tableau pour que l'utilisateur puisse
// vérifier. Série 2 : entiers sur 32 bits, écriture dans la sortie standard
// tamponnée.

#include <cstdint>
#include <cstdio>
#include <ctime>

#include "common/additive_generator.h"
#include "common/format.h"
#include "common/latin1.h"
#include "common/random_integer.h"

int main() {
    int NBELT, INDB;
    int MONT[50];
    int VALMAX, NBMAX, ELTCOURANT;

    seedAdditiveGenerator(static_cast<std::uint32_t>(std::time(nullptr)));

    NBELT = 15;
    for (INDB = 1; INDB <= NBELT; INDB++) MONT[INDB] = entierAuHasard(10, 20);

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

    std::fputs(" Le maximum dans le tableau est : ", stdout);
    ecrireEntier(VALMAX);
    std::fputs("\n", stdout);
    std::fputs(" et il apparait ", stdout);
    ecrireEntier(NBMAX);
    std::fputs(" fois.\n", stdout);
    std::fputs(" Pour vérification, voici les éléments du tableau : \n"_latin1, stdout);
    for (INDB = 1; INDB <= NBELT; INDB++) {
        std::fputs("    élément  "_latin1, stdout);
        std::fputs(formatEntier(INDB, 3).c_str(), stdout);
        std::fputs("  : ", stdout);
        std::fputs(formatEntier(MONT[INDB], 4).c_str(), stdout);
        std::fputs("\n", stdout);
    }
    return 0;
}
