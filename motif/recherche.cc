#include "motif/recherche.h"

// Chaque position de départ dans le texte est essayée de gauche à droite ; i
// parcourt le texte et j le motif. Tant que les caractères coïncident, les deux
// avancent. Au premier désaccord, l'essai commencé en i - j + 1 a échoué : le
// suivant commence une seule position plus loin, en i - j + 2, avec j ramené
// à 1. Aucune position de départ n'est sautée, et la première qui réussit est
// la première apparition. La recherche s'arrête avec j > M quand tout le motif
// a coïncidé, à partir de la position i - M, ou avec i > N quand le texte est
// épuisé.
int recherche(const int tabP[], int M, const int tabA[], int N) {
    int i = 1;
    int j = 1;
    while (j <= M && i <= N) {
        if (tabA[i] == tabP[j]) {
            i = i + 1;
            j = j + 1;
        } else {
            i = i - j + 2;
            j = 1;
        }
    }
    if (j > M) return i - M;
    return 0;
}
