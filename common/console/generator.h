// Le générateur pseudo-aléatoire de la série 1 : une suite congruentielle
// linéaire sur 32 bits.
#pragma once

#include <cstdint>

// L'état du générateur ; 0 au lancement du programme, pour qu'un programme qui
// ne l'initialise pas tire les mêmes nombres à chaque exécution.
extern std::uint32_t randomSeed;

// randomSeed := l'heure du calendrier en secondes entières depuis 1970, modulo
// 2^32.
void seedRandom();

// Fait avancer le générateur d'un pas et rend un nombre de 0 à n - 1 ; à partir
// de randomSeed 0, n = 11 donne 1, 8, 5, 4, 10, 6. Pour n inférieur à 1, il
// avance quand même et rend 0.
std::int32_t randomBelow(std::int32_t n);
