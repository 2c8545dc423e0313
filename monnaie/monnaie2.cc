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

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "common/format.h"

namespace {

// x rounded to single precision, to nearest with ties to even. A finite
// value beyond the largest single-precision real becomes that real or an
// infinity, as the hardware rounding does; it is sorted out before the
// conversion because C++ leaves converting such a value undefined.
float enSimple(long double x) {
    constexpr long double moitieAuDela = 0x1.ffffffp127L;  // FLT_MAX plus half its last unit
    if (x >= moitieAuDela) return std::numeric_limits<float>::infinity();
    if (x <= -moitieAuDela) return -std::numeric_limits<float>::infinity();
    if (x > FLT_MAX) return FLT_MAX;
    if (x < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(x);
}

}  // namespace

// One line of standard input, at most 129 bytes of it (a longer line leaves
// its rest unread), read as far as it forms a number. 0 when the line holds no
// number and when the input has ended before any byte.
float lireReel() {
    char ligne[130];
    if (std::fgets(ligne, sizeof ligne, stdin) == nullptr) return 0;
    return enSimple(std::strtod(ligne, nullptr));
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
        francs = enSimple(std::strtod(parametre(argv, 1), nullptr));
    }

    // The quotient is taken with a 64-bit significand and only then rounded
    // to single precision; so is the sum below, rounded to double before the
    // floor. Spelling out long double keeps the compiler from choosing.
    euros = enSimple(static_cast<long double>(francs) / static_cast<long double>(taux));
    ecrireReel(francs);
    std::fputs("  Francs font ", stdout);
    ecrireReel(euros);
    std::fputs("  Euros \n", stdout);

    std::fputs(" et si on arrondit : ", stdout);
    const double somme = static_cast<double>(static_cast<long double>(euros) + 0.5L);
    arrondi = enSimple(std::floor(somme));
    ecrireEntier(arrondi);
    std::fputs(" euros.\n", stdout);
    return 0;
}
