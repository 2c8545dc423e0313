// plusGrand1 fills an array with fifteen random integers from 10 to 20, finds
// in a single pass the greatest of them and how many times it occurs, prints
// both, and lists the array so that the user can check them. Series 1: 16-bit
// integers, every line flushed as it ends.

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

    writeLine(" Le maximum dans le tableau est : "_latin1, VALMAX);
    writeLine(" et il apparait "_latin1, NBMAX, " fois."_latin1);
    writeLine(" Pour vérification, voici les éléments du tableau : "_latin1);
    for (INDB = 1; INDB <= NBELT; INDB++)
        writeLine("    élément  "_latin1, FORMAT(INDB, 3), " : "_latin1, FORMAT(MONT[INDB], 4));
}
