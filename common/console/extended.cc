#include "common/console/extended.h"

#include <bit>
#include <cstdint>
#include <utility>

// Comment la règle est calculée. Un double est décomposé en signe, exposant et
// mantisse, et tenu exactement dans la forme étendue utilisée ici : une
// mantisse de 64 bits dont le bit de poids fort est le bit entier, et un
// exposant dans un int. L'exposant du format sur 80 bits a 15 bits, et aucune
// opération sur deux doubles ne le fait déborder ni par le haut ni par le bas :
// son domaine ne se voit jamais, et un int en tient lieu. Chaque opération
// forme ensuite son résultat exact sur 128 bits à partir des mantisses, avec
// des entiers seulement : la somme en alignant le plus petit opérande, le
// produit à partir de quatre produits partiels de 32 bits, le quotient par
// division posée, un bit à la fois. Des bits qui tombent hors des 128, on ne
// sait jamais que « quelque chose de non nul » : ils sont donc repliés dans le
// bit le plus bas (le bit collant) ; ce bit est si loin sous le 64e qu'il peut
// encore faire pencher un arrondi qui serait sinon une égalité exacte, et rien
// d'autre. Le résultat exact est arrondi une fois sur 64 bits, au plus proche,
// à égalité vers le pair, et la valeur étendue est arrondie une seconde fois au
// format de destination, double ou simple, là encore au plus proche, à égalité
// vers le pair. Arrondir deux fois est le but : c'est ce que fait l'unité sur
// 80 bits, et dans de rares cas cela donne un autre dernier bit qu'un seul
// arrondi en double. Une valeur sous le domaine normal de la destination est
// arrondie à la précision qui reste à sa forme sous-normale ; une valeur
// au-delà de son domaine devient un infini.

namespace {

using std::uint64_t;

constexpr uint64_t topBit = uint64_t{1} << 63;
constexpr uint64_t quietBit = uint64_t{1} << 62;

enum class Kind { zero, number, infinity, nan };

// Une valeur de la forme étendue. Pour un nombre, significand a son bit de
// poids fort à 1 et la valeur est significand * 2^(exponent - 63). Pour un NaN,
// significand contient le bit entier, le bit silencieux et la charge utile.
struct Extended {
    Kind kind;
    bool negative;
    int exponent;
    uint64_t significand;
};

constexpr Extended defaultNaN{Kind::nan, true, 0, topBit | quietBit};

Extended fromDouble(double x) {
    const auto bits = std::bit_cast<uint64_t>(x);
    const bool negative = bits >> 63;
    const int biased = static_cast<int>(bits >> 52 & 0x7FF);
    const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
    if (biased == 0x7FF) {
        if (fraction == 0) return {Kind::infinity, negative, 0, 0};
        return {Kind::nan, negative, 0, topBit | quietBit | fraction << 11};
    }
    if (biased == 0) {
        if (fraction == 0) return {Kind::zero, negative, 0, 0};
        const int shift = std::countl_zero(fraction);
        return {Kind::number, negative, -1074 + 63 - shift, fraction << shift};
    }
    return {Kind::number, negative, biased - 1023, topBit | fraction << 11};
}

// value arrondi au plus proche, à égalité vers le pair, après avoir laissé
// tomber ses `count` bits de poids faible (count à partir de 1).
uint64_t shiftRounded(uint64_t value, int count) {
    if (count > 64) return 0;
    const uint64_t kept = count == 64 ? 0 : value >> count;
    const uint64_t rest = count == 64 ? value : value & ((uint64_t{1} << count) - 1);
    const uint64_t half = uint64_t{1} << (count - 1);
    return kept + (rest > half || (rest == half && (kept & 1) != 0));
}

// Les bits de x dans un format binaire d'échange à `digits` bits de mantisse
// (bit entier compris) et `exponentBits` bits d'exposant.
uint64_t encode(const Extended& x, int digits, int exponentBits) {
    const int fractionBits = digits - 1;
    const int bias = (1 << (exponentBits - 1)) - 1;
    const uint64_t sign = uint64_t{x.negative} << (exponentBits + fractionBits);
    const uint64_t infinity = ((uint64_t{1} << exponentBits) - 1) << fractionBits;
    switch (x.kind) {
    case Kind::zero:
        return sign;
    case Kind::infinity:
        return sign | infinity;
    case Kind::nan:
        return sign | infinity | (x.significand << 1) >> (64 - fractionBits);
    case Kind::number:
        break;
    }
    // Un nombre sous le domaine normal garde moins de bits, autant qu'il en
    // faut pour descendre jusqu'au dernier bit du plus petit sous-normal.
    int biased = x.exponent + bias;
    int dropped = 64 - digits;
    if (biased < 1) {
        dropped += 1 - biased;
        biased = 1;
    }
    // La mantisse arrondie porte le bit entier, qui ajoute un au champ
    // d'exposant ; une retenue sortie de l'arrondi, d'un sous-normal vers le
    // domaine normal ou vers la puissance de deux suivante, y arrive de la même
    // façon.
    const uint64_t bits = (uint64_t(biased - 1) << fractionBits) + shiftRounded(x.significand, dropped);
    return bits >= infinity ? sign | infinity : sign | bits;
}

double toDouble(const Extended& x) { return std::bit_cast<double>(encode(x, 53, 11)); }

float toFloat(const Extended& x) {
    return std::bit_cast<float>(static_cast<std::uint32_t>(encode(x, 24, 8)));
}

// La valeur exacte (high:low) * 2^(exponent - 127) arrondie sur 64 bits ; le
// bit le plus bas de low peut être un bit collant. Un résultat nul est +0 : une
// annulation exacte donne +0 en arrondi au plus proche.
Extended rounded(bool negative, int exponent, uint64_t high, uint64_t low) {
    if (high == 0 && low == 0) return {Kind::zero, false, 0, 0};
    if (high == 0) {
        high = std::exchange(low, 0);
        exponent -= 64;
    }
    if (const int shift = std::countl_zero(high); shift > 0) {
        high = high << shift | low >> (64 - shift);
        low <<= shift;
        exponent -= shift;
    }
    if (low > topBit || (low == topBit && (high & 1) != 0)) {
        if (++high == 0) {
            high = topBit;
            ++exponent;
        }
    }
    return {Kind::number, negative, exponent, high};
}

// Le NaN que rend une opération dont un opérande est un NaN.
Extended propagatedNaN(const Extended& a, const Extended& b) {
    if (b.kind != Kind::nan) return a;
    if (a.kind != Kind::nan) return b;
    if (a.significand != b.significand) return a.significand > b.significand ? a : b;
    return a.negative ? b : a;
}

Extended sumOf(Extended a, Extended b) {
    if (a.kind == Kind::nan || b.kind == Kind::nan) return propagatedNaN(a, b);
    if (a.kind == Kind::infinity) return b.kind == Kind::infinity && b.negative != a.negative ? defaultNaN : a;
    if (b.kind == Kind::infinity) return b;
    if (a.kind == Kind::zero && b.kind == Kind::zero) return {Kind::zero, a.negative && b.negative, 0, 0};
    if (a.kind == Kind::zero) return b;
    if (b.kind == Kind::zero) return a;

    if (a.exponent < b.exponent) std::swap(a, b);
    // La mantisse de b décalée dans le cadre de 128 bits de celle de a, ce qui
    // tombe au bout étant gardé comme bit collant.
    const int shift = a.exponent - b.exponent;
    uint64_t high = 0, low = 0;
    if (shift == 0) {
        high = b.significand;
    } else if (shift < 64) {
        high = b.significand >> shift;
        low = b.significand << (64 - shift);
    } else if (shift == 64) {
        low = b.significand;
    } else if (shift < 128) {
        low = b.significand >> (shift - 64) | (b.significand << (128 - shift) != 0);
    } else {
        low = 1;
    }

    int exponent = a.exponent;
    bool negative = a.negative;
    if (a.negative == b.negative) {
        high += a.significand;
        if (high < a.significand) {
            // La retenue qui sort par le haut : un bit de plus, donc un
            // décalage d'un cran vers la droite.
            low = low >> 1 | (low & 1) | high << 63;
            high = high >> 1 | topBit;
            ++exponent;
        }
    } else if (high > a.significand) {
        // b ne peut être le plus grand qu'avec des exposants égaux.
        negative = b.negative;
        high -= a.significand;
    } else {
        high = a.significand - high - (low != 0);
        low = 0 - low;
    }
    return rounded(negative, exponent, high, low);
}

// Le produit sur 128 bits de a et b à partir de moitiés de 32 bits.
void multiplyWide(uint64_t a, uint64_t b, uint64_t& high, uint64_t& low) {
    const uint64_t aLow = a & 0xFFFFFFFF, aHigh = a >> 32;
    const uint64_t bLow = b & 0xFFFFFFFF, bHigh = b >> 32;
    const uint64_t lowLow = aLow * bLow, lowHigh = aLow * bHigh, highLow = aHigh * bLow;
    const uint64_t middle = (lowLow >> 32) + (lowHigh & 0xFFFFFFFF) + (highLow & 0xFFFFFFFF);
    low = middle << 32 | (lowLow & 0xFFFFFFFF);
    high = aHigh * bHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32);
}

Extended productOf(const Extended& a, const Extended& b) {
    if (a.kind == Kind::nan || b.kind == Kind::nan) return propagatedNaN(a, b);
    const bool negative = a.negative != b.negative;
    if (a.kind == Kind::infinity || b.kind == Kind::infinity) {
        if (a.kind == Kind::zero || b.kind == Kind::zero) return defaultNaN;
        return {Kind::infinity, negative, 0, 0};
    }
    if (a.kind == Kind::zero || b.kind == Kind::zero) return {Kind::zero, negative, 0, 0};
    uint64_t high, low;
    multiplyWide(a.significand, b.significand, high, low);
    return rounded(negative, a.exponent + b.exponent + 1, high, low);
}

Extended quotientOf(const Extended& a, const Extended& b) {
    if (a.kind == Kind::nan || b.kind == Kind::nan) return propagatedNaN(a, b);
    const bool negative = a.negative != b.negative;
    if (a.kind == Kind::infinity) return b.kind == Kind::infinity ? defaultNaN : Extended{Kind::infinity, negative, 0, 0};
    if (b.kind == Kind::infinity) return {Kind::zero, negative, 0, 0};
    if (b.kind == Kind::zero) return a.kind == Kind::zero ? defaultNaN : Extended{Kind::infinity, negative, 0, 0};
    if (a.kind == Kind::zero) return {Kind::zero, negative, 0, 0};

    // Division posée des mantisses, un bit du quotient par pas ; le reste est
    // gardé sous le diviseur, et `carry` contient le bit que son doublement
    // fait sortir des 64 bits. Partir du double du dividende quand c'est le
    // plus petit fait du premier bit du quotient un 1.
    const uint64_t divisor = b.significand;
    uint64_t remainder = a.significand;
    bool carry = false;
    int exponent = a.exponent - b.exponent;
    if (remainder < divisor) {
        carry = true;
        remainder <<= 1;
        --exponent;
    }
    auto nextBit = [&] {
        const bool bit = carry || remainder >= divisor;
        if (bit) remainder -= divisor;
        carry = (remainder & topBit) != 0;
        remainder <<= 1;
        return bit;
    };
    uint64_t bits = 0;
    for (int i = 0; i < 64; ++i) bits = bits << 1 | nextBit();
    const bool roundBit = nextBit();
    const bool sticky = carry || remainder != 0;
    return rounded(negative, exponent, bits, uint64_t{roundBit} << 63 | uint64_t{sticky});
}

}  // namespace

namespace extended {

double add(double a, double b) { return toDouble(sumOf(fromDouble(a), fromDouble(b))); }

double subtract(double a, double b) {
    // Un NaN garde son signe : seuls les nombres, les zéros et les infinis
    // changent de signe.
    Extended minusB = fromDouble(b);
    if (minusB.kind != Kind::nan) minusB.negative = !minusB.negative;
    return toDouble(sumOf(fromDouble(a), minusB));
}

double multiply(double a, double b) { return toDouble(productOf(fromDouble(a), fromDouble(b))); }

double divide(double a, double b) { return toDouble(quotientOf(fromDouble(a), fromDouble(b))); }

double addProduct(double sum, double digit, double weight) {
    return toDouble(sumOf(fromDouble(sum), productOf(fromDouble(digit), fromDouble(weight))));
}

float divideToSingle(double a, double b) { return toFloat(quotientOf(fromDouble(a), fromDouble(b))); }

float toSingle(double x) { return toFloat(fromDouble(x)); }

}  // namespace extended
