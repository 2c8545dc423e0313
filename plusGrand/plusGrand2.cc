// plusGrand2 fills an array with fifteen random integers from 10 to 20, finds
// in a single pass the greatest of them and how many times it occurs, prints
// both, and lists the array so that the user can check them. Series 2: 32-bit
// integers, output through the buffered standard output.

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

    // One pass: VALMAX is the greatest of the elements seen so far and NBMAX
    // how often it occurs among them. Starting from the last element makes
    // that true before the loop with one element seen, so the loop examines
    // only the others. A greater element starts the count afresh, because no
    // element seen before it equals it; an equal one adds to the count.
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
