// Routines de texte des séries 2 et 3 : une partie d'un texte, un mot d'une
// ligne, deux textes mis bout à bout, et le code d'un caractère. Les positions
// comptent à partir de 1 ; le blanc est le seul séparateur de mots. Chaque
// routine rend un nouveau texte et laisse inchangés les textes qu'on lui donne.
// Les textes plus longs que les 249 caractères d'un tampon de la série 2 sont
// traités comme les autres.
#pragma once

#include <string>
#include <string_view>

// Les caractères de texte à partir de la position debut, au plus longueur
// d'entre eux : moins quand le texte finit avant, aucun quand longueur vaut 0
// ou que debut est au-delà du dernier caractère. Un debut inférieur à 1 compte
// pour 1 ; une longueur négative pour illimitée.
std::string sousChaine(std::string_view texte, int debut, int longueur);

// Le mot n de ligne, les mots étant séparés par des suites de blancs (les
// tabulations font partie des mots). Le mot 1 est ce qui précède le premier
// blanc, vide quand la ligne commence par un blanc ; vide quand la ligne finit
// avant le début du mot n. Un n inférieur à 1 compte pour 1.
std::string mot(std::string_view ligne, int n);

// premier suivi de second.
std::string concatene(std::string_view premier, std::string_view second);

// Le code du caractère numéro position (de 1 à la longueur de texte), comme
// valeur signée sur 8 bits : 0 à 127 tels quels, 128 à 255 moins 256 (é donne
// -23). Une position hors du texte donne 0.
int caractereNumero(std::string_view texte, int position);
