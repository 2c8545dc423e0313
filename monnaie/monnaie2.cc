// monnaie2 convertit en euros une somme en francs, au taux fixe, et affiche le
// résultat exact et le résultat arrondi à un nombre entier d'euros. La somme
// est le premier argument de la ligne de commande quand il y en a un ; sinon le
// programme la demande. Rien n'est jamais refusé : un texte est lu tant qu'il
// forme un nombre, et un texte qui ne commence pas par un nombre compte pour 0.
// Série 2 : réels en simple précision, écriture dans la sortie standard
// tamponnée.
//
// Une somme au-delà du domaine de la simple précision ('1e400', '1e39') devient
// un infini, comme le fait le calcul en simple précision, et 'inf' ou 'nan'
// sont pris tels quels : les lignes montrent alors 'inf', '-inf' ou 'nan' à la
// place des nombres.

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/console/extended.h"
#include "common/format.h"

// Une ligne de l'entrée standard, au plus 129 octets (le reste d'une ligne plus
// longue n'est pas lu), lue tant qu'elle forme un nombre. 0 quand la ligne ne
// contient pas de nombre et quand l'entrée s'est terminée avant tout octet.
float lireReel() {
    char ligne[130];
    if (std::fgets(ligne, sizeof ligne, stdin) == nullptr) return 0;
    return extended::toSingle(std::strtod(ligne, nullptr));
}

// Le mot de la ligne de commande à la place indice ; 1 est le premier argument.
const char* parametre(char** mots, int indice) {
    return mots[indice];
}

// reel en notation fixe avec six décimales, sans blanc autour : 100.1 s'écrit
// 100.099998. Zéro n'est pas négatif et n'a pas de signe ("-0" donne
// 0.000000) ; un montant négatif trop petit pour six décimales garde son "-"
// (-0.0000001 donne -0.000000).
void ecrireReel(float reel) {
    if (reel == 0) reel = 0;  // moins zéro devient zéro
    std::printf("%f", static_cast<double>(reel));
}

int main(int argc, char** argv) {
    const double taux = 6.55957;  // francs pour un euro
    float francs, euros, arrondi;

    if (argc < 2) {
        std::fputs(" Quel est le montant en Francs ? ", stdout);
        francs = lireReel();
    } else {
        francs = extended::toSingle(std::strtod(parametre(argv, 1), nullptr));
    }

    // Le quotient est calculé avec une mantisse de 64 bits, et seulement
    // ensuite arrondi en simple précision ; de même pour la somme plus bas,
    // arrondie en double avant l'appel de floor.
    euros = extended::divideToSingle(francs, taux);
    ecrireReel(francs);
    std::fputs("  Francs font ", stdout);
    ecrireReel(euros);
    std::fputs("  Euros \n", stdout);

    std::fputs(" et si on arrondit : ", stdout);
    const double somme = extended::add(euros, 0.5);
    arrondi = extended::toSingle(std::floor(somme));
    ecrireEntier(arrondi);
    std::fputs(" euros.\n", stdout);
    return 0;
}
