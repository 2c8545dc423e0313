// Entrée console de la série 1. L'entrée standard a un tampon de 128 octets ;
// quand chaque octet du tampon a été pris et qu'il en faut un autre, une
// requête de lecture d'au plus 128 octets le remplit à nouveau. C'est le seul
// endroit où un programme attend. Les octets lus d'avance (une deuxième ligne,
// une entrée par un tube) restent pour la lecture suivante. La fin de l'entrée
// (ou une lecture ratée) laisse le tampon vide pour le reste de l'exécution :
// aucune requête de lecture ne la suit, et toute lecture se termine alors tout
// de suite.
#pragma once

#include "common/chaine.h"

// Les octets jusqu'à la prochaine fin de ligne, qui reste non lue ; les 255
// premiers sont gardés, le reste abandonné. Un retour chariot juste avant la
// fin de ligne (ou la fin de l'entrée) n'est pas gardé. À la fin de l'entrée :
// la chaîne vide, tout de suite.
Chaine readLine();

// Prend les octets jusqu'à la prochaine fin de ligne comprise (en attendant
// l'entrée quand rien n'est dans le tampon) ; ne fait rien de plus à la fin de
// l'entrée.
void skipLine();

// Saute les blancs, les tabulations et les fins de ligne (après une ligne vide,
// elle attend encore), prend un nombre ([signe] chiffres [. chiffres]
// [E [signe] chiffres]) et laisse non lu l'octet qui arrête le nombre : '12,5'
// donne 12 et laisse ',5'. À la fin de l'entrée, les caractères pris jusque-là
// sont convertis. S'ils ne forment pas un nombre ('abc', '-', '12.', rien avant
// la fin de l'entrée), le programme se termine par l'erreur d'exécution 106.
double readReal();
