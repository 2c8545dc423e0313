// Mise en forme des entiers en texte : entiers cadrés à droite, textes répétés
// et le plus grand de deux nombres, dans une version pour la série 1 (entiers
// sur 16 bits, Chaine) et une pour la série 2 (entiers sur 32 bits,
// std::string, réels en simple précision).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/chaine.h"

// Série 1.

// Le texte décimal de valeur ("-" devant une valeur négative, pas de zéros en
// tête), précédé de blancs jusqu'à largeur caractères. Une largeur inférieure
// ou égale à la longueur du texte (zéro et négatives comprises) le laisse tel
// quel ; rien n'est coupé. Une largeur au-delà de 255 ne complète que jusqu'à
// 255 caractères.
Chaine FORMAT(std::int16_t valeur, std::int16_t largeur);

// texte répété nombre fois, coupé à 255 caractères ; vide pour nombre <= 0.
Chaine COPIES(Chaine texte, std::int16_t nombre);

// premier quand second est plus petit que lui, sinon second.
std::int16_t MAX(std::int16_t premier, std::int16_t second);

// Série 2.

// Le texte décimal de valeur précédé de blancs jusqu'à largeur caractères (les
// blancs viennent avant le signe) ; une largeur inférieure ou égale à la
// longueur du texte le laisse inchangé. Les appelants s'en tiennent à des
// valeurs de -99999 à 99999 et à des largeurs de 0 à 99 ; une valeur plus
// grande est écrite avec tous ses chiffres.
std::string formatEntier(int valeur, int largeur);

// Écrit reel sur la sortie standard comme un nombre entier, sans sa partie
// fractionnaire (2.9 donne 2, -0.5 donne 0), sans blanc ni fin de ligne. Une
// valeur au-delà des entiers sur 32 bits est écrite avec tous ses chiffres ;
// les infinis et NaN comme "inf", "-inf" et "nan".
void ecrireEntier(float reel);

// texte répété nombre fois ; vide pour nombre <= 0, et tout de suite pour un
// texte vide quel que soit le nombre (2147483647 compris).
std::string copies(std::string_view texte, int nombre);

// Le plus grand de deux réels (second à valeurs égales), sans sa partie
// fractionnaire. second est pris chaque fois que premier n'est pas plus grand,
// y compris avec un NaN d'un côté ou de l'autre ; un NaN pris donne 0, une
// valeur au-delà des entiers sur 32 bits la borne la plus proche (-2147483648
// ou 2147483647).
int maxEntier(float premier, float second);
