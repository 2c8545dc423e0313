// La ligne de commande de la série 1 : les mots qui suivent le nom du
// programme.
#pragma once

#include "common/chaine.h"

// Combien de mots suivent le nom du programme.
int argumentCount();

// Le mot i (à partir de 1), coupé à ses 254 premiers caractères ; la chaîne
// vide quand il y a moins de i mots.
Chaine argumentText(int i);
