// motif2 looks for the first occurrence of the pattern "STING" in the text
// "A STRING SEARCHING EXAMPLE CONSISTING OF..." by brute force, trying every
// start position from left to right. It prints where the pattern was seen (or
// that it was not), then a table with one row per character of the text: the
// position, the code and the character of the pattern, and the code and the
// character of the text. Codes are signed 8-bit values, so accented letters
// would show negative. Series 2: 32-bit integers, buffered standard output.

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
