// monnaie1 converts an amount of French francs into euros at the fixed rate
// and prints the exact result and the result rounded to a whole number of
// euros. The amount is the first command-line argument when there is one;
// otherwise the program asks for it. An argument that is not a number counts
// as -999.99; a typed amount that is not a number ends the program with
// run-time error 106. Series 1: double reals, a 16-bit rounded amount, every
// line flushed as it ends.

#include <cstdint>

#include "common/console/arguments.h"
#include "common/console/extended.h"
#include "common/console/input.h"
#include "common/console/output.h"
#include "common/console/reals.h"
#include "common/format.h"
#include "common/validation.h"

// Francs for one euro.
constexpr double TAUX = 6.55957;

double MNTF, MNTE;
std::int16_t MNTA;

int main() {
    if (argumentCount() == 0) {
        writePrompt(" Quel est le montant en Francs ? "_latin1);
        MNTF = readReal();
        skipLine();
    } else {
        MNTF = VALEUR(argumentText(1));
    }

    MNTE = extended::divide(MNTF, TAUX);
    writeLine(MNTF, " Francs font "_latin1, MNTE, " euros."_latin1);

    // Truncating after adding one half rounds a positive amount to the
    // nearest whole number; a negative one comes out one closer to zero when
    // its fraction is above one half. Only the low 16 bits are kept.
    MNTA = static_cast<std::int16_t>(truncReal(extended::add(MNTE, 0.5)));
    writeLine(" et si on arrondit : "_latin1, FORMAT(MNTA, 4), " euros."_latin1);
}
