#include "common/validation.h"

#include "common/console/reals.h"
#include "common/digit.h"

namespace {

constexpr int limiteTable = 3276;

}  // namespace

double VALEUR(Chaine texte) {
    const auto conversion = textToReal(texte);
    return conversion.errorPosition == 0 ? conversion.value : -999.99;
}

bool ENTIER(Chaine texte) {
    int fautes = 0;
    for (const char c : texte.view())
        if (!isDigit(c)) fautes = fautes + 1;
    return fautes == 0;
}

int entier(const char* ligne) {
    int fautes = 0;
    for (const char* c = ligne; *c != '\0'; ++c)
        if (!isDigit(*c) && *c != '\n') fautes = fautes + 1;
    if (fautes == 0) {
        // La valeur est comparée à mesure qu'elle grandit : aucune suite de
        // chiffres, si longue soit-elle, ne peut la faire déborder.
        int valeur = 0;
        for (const char* c = ligne; isDigit(*c) && valeur < limiteTable; ++c)
            valeur = valeur * 10 + (*c - '0');
        if (valeur >= limiteTable) fautes = fautes + 1;
    }
    return fautes == 0 ? 1 : 0;
}

void affecterChaine(char* destination, const char* source) {
    while ((*destination++ = *source++) != '\0') {
    }
}
