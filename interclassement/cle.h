// La clé de tri d'une ligne pour les programmes d'interclassement, prise une
// seule fois, à la lecture de la ligne.
#pragma once

#include <cstddef>
#include <string_view>

// La comparaison de deux clés ne regarde que leurs 20 premiers caractères.
constexpr std::size_t longueurCle = 20;

// Le mot 2 de ligne, tel que mot(ligne, 2) le donne, coupé à ses 20 premiers
// caractères : la partie de la clé que regarde la comparaison, vue dans ligne.
// La routine ne lit la ligne que jusqu'à la fin de cette partie : son coût ne
// dépend pas de ce qui suit la clé. Deux telles clés se comparent comme des
// chaînes (a < b), caractère par caractère selon leur code non signé ; une clé
// qui est le début de l'autre est la plus petite.
std::string_view cle(std::string_view ligne);
