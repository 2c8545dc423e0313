// Les réels de la série 1 en texte et en entier. Chaque étape de calcul suit la
// règle de extended.h : les chiffres sont donc ceux que les programmes de la
// série 1 ont toujours affichés, jusqu'au dernier.
#pragma once

#include <cstdint>

#include "common/chaine.h"

struct RealConversion {
    double value;                // 0 quand la conversion a échoué
    std::int16_t errorPosition;  // 0 pour un nombre valide, sinon la position fautive (à partir de 1)
};

// Convertit un texte entier : des blancs et tabulations, un signe facultatif,
// des chiffres avec une partie fractionnaire facultative, un exposant
// facultatif ("1e3", "-.5", "+7E-2"), rien après. En cas d'échec, la position
// est celle du premier caractère qui ne convient pas (la longueur plus 1 quand
// le texte s'est terminé trop tôt). Un nombre au-delà du domaine des doubles
// ("1e400", 400 chiffres) échoue à la position où il commence ; les tout petits
// deviennent 0 ou sous-normaux, comme le calcul le donne.
RealConversion textToReal(const Chaine& texte);

// La forme sur 23 caractères : le signe ("-" ou un blanc), un chiffre, ".",
// quinze chiffres, "E", le signe de l'exposant et trois chiffres :
// " 1.000000000000000E+002". Les infinis et NaN sont écrits cadrés à droite :
// "+Inf", "-Inf", "NaN".
Chaine realToText(double x);

// x sans sa partie fractionnaire (2.9 donne 2, -2.9 donne -2) ; -2147483648
// pour tout ce qui est hors des entiers sur 32 bits, infinis et NaN compris.
std::int32_t truncReal(double x);
