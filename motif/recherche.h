// La recherche brute de motif2, à part pour pouvoir l'essayer sur d'autres
// données que le motif et le texte fixes du programme.
#pragma once

// La position dans le texte (1 à N) où commence la première apparition du
// motif, ou 0 quand le motif n'apparaît pas. tabP[1..M] et tabA[1..N]
// contiennent les codes des caractères du motif et du texte ; la case 0 de
// chacun ne sert pas. Un motif vide (M = 0) est trouvé en position 1 ; un motif
// plus long que le texte n'est jamais trouvé.
int recherche(const int tabP[], int M, const int tabA[], int N);
