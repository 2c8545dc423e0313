// produits1 demande un nombre entier jusqu'à ce que la ligne tapée ne contienne
// que des chiffres, répète la ligne, et affiche la table de multiplication du
// nombre pour les multiplicateurs 1 à 10. Série 1 : entiers sur 16 bits, donc
// un nombre ou un produit qui dépasse 16 bits repart de l'autre bout de
// l'intervalle ; chaque invite et chaque ligne est envoyée dès qu'elle est
// écrite.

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

    // Seuls les 16 bits de poids faible de la valeur tronquée sont gardés :
    // 40000 devient -25536, 65536 devient 0. La ligne vide n'est pas un nombre,
    // et le -999.99 de VALEUR donne la table de -999.
    NBCHOISI = static_cast<std::int16_t>(truncReal(VALEUR(CHNBCHOISI)));

    writeLine(" Table de "_latin1, NBCHOISI);
    for (INDB = 1; INDB <= 10; INDB++) {
        PRODUIT = static_cast<std::int16_t>(NBCHOISI * INDB);
        FIND = FORMAT(INDB, 2);
        FPRO = FORMAT(PRODUIT, 5);
        writeLine(FIND, " fois "_latin1, NBCHOISI, " = "_latin1, FPRO);
    }
}
