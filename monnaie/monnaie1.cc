// monnaie1 convertit en euros une somme en francs, au taux fixe, et affiche le
// résultat exact et le résultat arrondi à un nombre entier d'euros. La somme
// est le premier argument de la ligne de commande quand il y en a un ; sinon le
// programme la demande. Un argument qui n'est pas un nombre compte pour
// -999.99 ; une somme tapée qui n'est pas un nombre termine le programme par
// l'erreur d'exécution 106. Série 1 : réels en double précision, un montant
// arrondi sur 16 bits, chaque ligne envoyée dès qu'elle est finie.

#include <cstdint>

#include "common/console/arguments.h"
#include "common/console/extended.h"
#include "common/console/input.h"
#include "common/console/output.h"
#include "common/console/reals.h"
#include "common/format.h"
#include "common/validation.h"

// Francs pour un euro.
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

    // Tronquer après avoir ajouté une demie arrondit un montant positif à
    // l'entier le plus proche ; un montant négatif inférieur à -0,5 sort une
    // unité plus près de zéro (-1,3 donne 0 et -1,7 donne -1). Seuls les 16
    // bits de poids faible sont gardés.
    MNTA = static_cast<std::int16_t>(truncReal(extended::add(MNTE, 0.5)));
    writeLine(" et si on arrondit : "_latin1, FORMAT(MNTA, 4), " euros."_latin1);
}
