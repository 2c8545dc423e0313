// produits2 demande un nombre entier inférieur à 3276 jusqu'à ce que la ligne
// tapée en soit un, et affiche la table de multiplication du nombre pour les
// multiplicateurs 1 à 10. Série 2 : entiers sur 32 bits, entrées-sorties
// standard du C. Une ligne est lue par morceaux de 249 caractères : le reste
// d'une ligne plus longue est jugé comme une ligne à part. Quand l'entrée se
// termine avant une ligne acceptable, le programme termine la ligne de l'invite
// ouverte et s'arrête avec le statut de sortie 1, sans table.

#include <cstdio>
#include <cstdlib>

#include "common/format.h"
#include "common/validation.h"

int main() {
    char ligne[250];
    char chaineIndice[250];
    char chaineProduit[250];
    int nombre, produit, indice;

    std::fputs(" Donner un entier < 3276 : ", stdout);
    bool lue = std::fgets(ligne, sizeof ligne, stdin) != nullptr;
    while (lue && entier(ligne) == 0) {
        std::fputs("\n", stdout);
        std::fputs(" nombre incorrect. Redonner un nombre ENTIER < 3276 : ", stdout);
        lue = std::fgets(ligne, sizeof ligne, stdin) != nullptr;
    }
    if (!lue) {
        std::fputs("\n", stdout);
        return 1;
    }

    // La ligne ne contient que des chiffres (et peut-être sa fin de ligne),
    // pour une valeur inférieure à 3276 : la conversion ne peut donc pas
    // déborder ; aucun chiffre du tout donne 0.
    nombre = static_cast<int>(std::strtol(ligne, nullptr, 10));

    std::fputs(" Table de ", stdout);
    ecrireEntier(nombre);
    std::fputs("\n", stdout);
    for (indice = 1; indice <= 10; indice++) {
        produit = nombre * indice;
        affecterChaine(chaineIndice, formatEntier(indice, 2).c_str());
        affecterChaine(chaineProduit, formatEntier(produit, 5).c_str());
        std::fputs(chaineIndice, stdout);
        std::fputs(" fois ", stdout);
        ecrireEntier(nombre);
        std::fputs(" = ", stdout);
        std::fputs(chaineProduit, stdout);
        std::fputs("\n", stdout);
    }
    return 0;
}
