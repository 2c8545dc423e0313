// produits2 asks for a whole number below 3276 until the line typed is one,
// and prints the multiplication table of the number for the multipliers 1 to
// 10. Series 2: 32-bit integers, C stdio. A line is read 249 characters at a
// time: the rest of a longer line is judged as a line of its own. When the
// input ends before an acceptable line, the program ends the open prompt line
// and stops with exit status 1, without a table.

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

    // The line holds digits only (and perhaps its line feed), with a value
    // below 3276, so the conversion cannot overflow; no digit at all gives 0.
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
