// doublement1 affiche les puissances de deux de 2^1 à 2^10, une par ligne,
// chacune à côté de son exposant, en doublant une valeur courante. Série 1 :
// entiers sur 16 bits, chaque ligne envoyée dès qu'elle est finie.

#include <cstdint>

#include "common/console/output.h"
#include "common/format.h"

std::int16_t PUISS, I;

int main() {
    // PUISS vaut 2^(I - 1) au début d'un tour ; on la double avant d'écrire la
    // ligne du tour : la première ligne montre donc 2 et la dernière 1024.
    PUISS = 1;
    for (I = 1; I <= 10; I++) {
        PUISS = PUISS + PUISS;
        writeLine(FORMAT(I, 2), FORMAT(PUISS, 10));
    }
}
