// Le générateur pseudo-aléatoire derrière entierAuHasard (série 2) : le
// générateur additif à rétroaction de random() et rand() de la bibliothèque C
// de GNU, dans sa forme par défaut (un registre de rétroaction de 31 mots, avec
// les prises 31 et 3). Les programmes le portent eux-mêmes, pour que plusGrand2
// tire les mêmes nombres à partir de la même graine sur toute plate-forme et
// toute bibliothèque C, la version WebAssembly comprise ; avec la bibliothèque
// C de GNU, les tirages sont ceux de std::rand après std::srand avec la même
// graine.
#pragma once

#include <cstdint>

// Initialise le générateur, comme le fait std::srand ; une graine 0 compte
// pour 1. Sans initialisation, le générateur tire comme si la graine était 1.
void seedAdditiveGenerator(std::uint32_t seed);

// Fait avancer le générateur d'un pas et rend un nombre de 0 à 2^31 - 1.
std::int32_t additiveDraw();
