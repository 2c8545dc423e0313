// monnaie2 converts an amount of French francs into euros at the fixed rate
// and prints the exact result and the result rounded to a whole number of
// euros. The amount is the first command-line argument when there is one;
// otherwise the program asks for it. Nothing is ever rejected: a text is read
// as far as it forms a number, and one with no number at its start counts as
// 0. Series 2: single-precision reals, output through the buffered standard
// output.
//
// An amount beyond the single-precision range ('1e400', '1e39') becomes an
// infinity, as single-precision arithmetic makes it, and 'inf' or 'nan' are
// taken as they are: the lines then read 'inf', '-inf' or 'nan' where the
// numbers would stand.

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/console/extended.h"
#include "common/format.h"

// One line of standard input, at most 129 bytes of it (a longer line leaves
// its rest unread), read as far as it forms a number. 0 when the line holds no
// number and when the input has ended before any byte.
float lireReel() {
    char ligne[130];
    if (std::fgets(ligne, sizeof ligne, stdin) == nullptr) return 0;
    return extended::toSingle(std::strtod(ligne, nullptr));
}

// The command-line word at indice; 1 is the first argument.
const char* parametre(char** mots, int indice) {
    return mots[indice];
}

// reel in fixed notation with six decimals, no blank around it:
// 100.1 is written 100.099998. Zero is not negative and has no sign ("-0"
// gives 0.000000); a negative amount too small for six decimals keeps its
// "-" (-0.0000001 gives -0.000000).
void ecrireReel(float reel) {
    if (reel == 0) reel = 0;  // minus zero becomes zero
    std::printf("%f", static_cast<double>(reel));
}

int main(int argc, char** argv) {
    const double taux = 6.55957;  // francs for one euro
    float francs, euros, arrondi;

    if (argc < 2) {
        std::fputs(" Quel est le montant en Francs ? ", stdout);
        francs = lireReel();
    } else {
        francs = extended::toSingle(std::strtod(parametre(argv, 1), nullptr));
    }

    // The quotient is taken with a 64-bit significand and only then rounded
    // to single precision; so is the sum below, rounded to double before the
    // floor.
    euros = extended::divideToSingle(francs, taux);
    ecrireReel(francs);
    std::fputs("  Francs font ", stdout);
    ecrireReel(euros);
    std::fputs("  Euros \n", stdout);

    std::fputs(" et si on arrondit : ", stdout);
    const double somme = extended::add(euros, 0.5);
    arrondi = extended::toSingle(std::floor(somme));
    ecrireEntier(arrondi);
    std::fputs(" euros.\n", stdout);
    return 0;
}
