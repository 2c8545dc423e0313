// Entiers au hasard dans un intervalle fermé, un tirage du générateur par
// appel. L'appelant initialise le générateur une fois par exécution :
// seedRandom pour la série 1, seedAdditiveGenerator
// (common/additive_generator.h) avec l'heure en secondes pour la série 2.
#pragma once

#include <cstdint>

// Série 1 : lower + randomBelow(upper - lower + 1), de lower à upper compris ;
// les appelants passent lower <= upper.
std::int16_t ENTIERAUHASARD(std::int16_t lower, std::int16_t upper);

// Série 2 : le tirage suivant r de additiveDraw (0 à 2^31 - 1) ramené sur
// l'intervalle : lower + (r / 2^31 * (upper - lower + 1), tronqué), la largeur
// formée sans débordement, pour que tout intervalle reste dans ses bornes,
// INT_MIN à INT_MAX compris ; r = 0 donne lower, et r = 2^31 - 1 donne upper
// pour les intervalles d'au plus 2^31 valeurs. Les appelants passent
// lower <= upper.
int entierAuHasard(int lower, int upper);

// La mise à l'échelle de entierAuHasard pour un tirage r donné.
int scaleDraw(int r, int lower, int upper);
