// Saisie des nombres : dire si un texte tapé est un nombre entier, convertir un
// texte en réel avec une valeur de repli, et copier une chaîne.
#pragma once

#include "common/chaine.h"

// Série 1 : le réel que représente le texte entier (textToReal), ou -999.99
// quand le texte n'est pas entièrement un nombre valide (le texte vide
// compris).
double VALEUR(Chaine texte);

// Série 1 : vrai quand chaque caractère est un chiffre décimal de 0 à 9 ; vrai
// pour le texte vide.
bool ENTIER(Chaine texte);

// Série 2 : 1 quand la ligne ne contient que des chiffres décimaux et des fins
// de ligne et que la valeur de ses chiffres est inférieure à 3276 (quel que
// soit leur nombre), sinon 0. Une ligne qui ne contient que sa fin de ligne a
// la valeur 0 et est valide ; un retour chariot, un signe ou un blanc rend la
// ligne invalide.
int entier(const char* ligne);

// Série 2 : copie source et son octet nul dans destination, que l'appelant a
// fait assez grande.
void affecterChaine(char* destination, const char* source);
