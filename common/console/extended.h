// La règle de calcul des réels de la série 1 : chaque opération est évaluée
// avec une mantisse de 64 bits (le format étendu sur 80 bits), puis son
// résultat est arrondi en double, au plus proche, à égalité vers le pair. Tout
// calcul sur les réels de la couche de la série 1 et de ses programmes passe
// par ces fonctions : les chiffres affichés ne dépendent ainsi ni du
// compilateur ni de la machine.
//
// Les opérations sont exactes pour tout couple de doubles : les résultats qui
// deviennent sous-normaux ou débordent en double, les zéros signés, les infinis
// et NaN sortent comme les donne l'unité x87 des processeurs x86. Un opérande
// NaN garde son signe et sa charge utile (un NaN signalant devient
// silencieux) ; de deux opérandes NaN, celui qui a la plus grande charge utile
// l'emporte, le positif à charges égales ; une opération invalide (infini moins
// infini, 0 fois infini, 0/0, infini sur infini) donne le NaN silencieux
// négatif sans charge utile.
#pragma once

namespace extended {

double add(double a, double b);
double subtract(double a, double b);
double multiply(double a, double b);
double divide(double a, double b);

// sum + digit * weight avec un seul arrondi de la somme : le produit, exact
// avec une mantisse de 64 bits pour un chiffre et un double, n'est pas arrondi
// en double avant d'être ajouté.
double addProduct(double sum, double digit, double weight);

// a / b évalué avec une mantisse de 64 bits, puis arrondi en simple précision
// (au plus proche, à égalité vers le pair ; au-delà du domaine de la simple
// précision, il devient un infini).
float divideToSingle(double a, double b);

// x arrondi en simple précision, au plus proche, à égalité vers le pair : à
// partir de FLT_MAX plus la moitié de sa dernière unité, un infini ; les
// résultats sous-normaux sont arrondis à leur propre précision.
float toSingle(double x);

}  // namespace extended
