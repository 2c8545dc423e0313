// produits1 asks for a whole number until the line typed holds digits only,
// echoes the line, and prints the multiplication table of the number for the
// multipliers 1 to 10. Series 1: 16-bit integers, so a number or a product
// beyond 16 bits wraps around; every prompt and line is flushed as written.

#include <cstdint>

#include "common/chaine.h"
#include "common/console/input.h"
#include "common/console/output.h"
#include "common/console/reals.h"
#include "common/format.h"
#include "common/validation.h"

Chaine CHNBCHOISI;
std::int16_t NBCHOISI, INDB, PRODUIT;
Chaine FIND, FPRO;

int main() {
    writePrompt(" Donner un entier "_latin1);
    CHNBCHOISI = readLine();
    skipLine();
    while (!ENTIER(CHNBCHOISI)) {
        writePrompt(" nombre incorrect. Redonner un nombre ENTIER "_latin1);
        CHNBCHOISI = readLine();
        skipLine();
    }
    writeLine(" le nombre est "_latin1, CHNBCHOISI);

    // Only the low 16 bits of the truncated value are kept: 40000 becomes
    // -25536, 65536 becomes 0. The empty line is no number, and VALEUR's
    // -999.99 gives the table of -999.
    NBCHOISI = static_cast<std::int16_t>(truncReal(VALEUR(CHNBCHOISI)));

    writeLine(" Table de "_latin1, NBCHOISI);
    for (INDB = 1; INDB <= 10; INDB++) {
        PRODUIT = static_cast<std::int16_t>(NBCHOISI * INDB);
        FIND = FORMAT(INDB, 2);
        FPRO = FORMAT(PRODUIT, 5);
        writeLine(FIND, " fois "_latin1, NBCHOISI, " = "_latin1, FPRO);
    }
}
