// motif2 cherche la première apparition du motif "STING" dans le texte
// "A STRING SEARCHING EXAMPLE CONSISTING OF..." par la recherche brute, en
// essayant chaque position de départ de gauche à droite. Il affiche où le motif
// a été vu (ou qu'il ne l'a pas été), puis un tableau d'une ligne par caractère
// du texte : la position, le code et le caractère du motif, puis le code et le
// caractère du texte. Les codes sont des valeurs signées sur 8 bits : les
// lettres accentuées sortiraient négatives. Série 2 : entiers sur 32 bits,
// écriture dans la sortie standard tamponnée.

#include <cstdio>
#include <string>

#include "common/format.h"
#include "common/latin1.h"
#include "common/substring.h"
#include "motif/recherche.h"

int main() {
    std::string P, A;
    int tabP[250], tabA[250];
    int M, N, k, position;

    P = "STING";
    A = "A STRING SEARCHING EXAMPLE CONSISTING OF...";
    M = static_cast<int>(P.size());
    N = static_cast<int>(A.size());
    for (k = 1; k <= M; k++) tabP[k] = caractereNumero(P, k);
    for (k = 1; k <= N; k++) tabA[k] = caractereNumero(A, k);

    position = recherche(tabP, M, tabA, N);

    std::fputs(P.c_str(), stdout);
    if (position > 0) {
        std::fputs(" vue dans ", stdout);
        std::fputs(A.c_str(), stdout);
        std::fputs(" à partir de la position "_latin1, stdout);
        ecrireEntier(static_cast<float>(position));
    } else {
        std::fputs(" non vue dans ", stdout);
        std::fputs(A.c_str(), stdout);
    }
    std::fputs("\n", stdout);
    std::fputs(" Elément tableau P  tableau A \n"_latin1, stdout);
    for (k = 1; k <= N; k++) {
        std::fputs(formatEntier(k, 3).c_str(), stdout);
        std::fputs(" : ", stdout);
        if (k <= M)
            std::fputs(concatene(concatene(formatEntier(tabP[k], 8), " "), sousChaine(P, k, 1)).c_str(), stdout);
        else
            std::fputs(copies(" ", 10).c_str(), stdout);
        std::fputs(formatEntier(tabA[k], 8).c_str(), stdout);
        std::fputs(" ", stdout);
        std::fputs(sousChaine(A, k, 1).c_str(), stdout);
        std::fputs("\n", stdout);
    }
    return 0;
}
