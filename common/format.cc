/*
 * Turns whole numbers into padded text, repeats texts and picks maxima, once for each series.
 * FORMAT and formatEntier both get their digits from decimal and put blanks in front. ecrireEntier
 * and maxEntier check the range before they cast a real, since a cast outside the int range is
 * undefined.
 */
#include "common/format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// La forme décimale d'un entier : "-" et les chiffres, pas de zéros en tête.
std::string_view decimal(long long valeur, char (&buffer)[24]) {
    // A long long takes at most 20 characters, sign included, so the buffer suffices. The view
    // returned points into buffer, which must outlive it.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, valeur);
    return {buffer, static_cast<std::size_t>(result.ptr - buffer)};
}

}  // namespace

Chaine FORMAT(std::int16_t valeur, std::int16_t largeur) {
    char buffer[24];
    const auto digits = decimal(valeur, buffer);
    // Without this limit, a width of 300 would fill the text with blanks and cut the digits off.
    const int width = std::min<int>(largeur, Chaine::capacity);
    Chaine texte;
    for (int blanks = width - static_cast<int>(digits.size()); blanks > 0; --blanks)
        texte.append(" ");
    texte.append(digits);
    return texte;
}

Chaine COPIES(Chaine texte, std::int16_t nombre) {
    Chaine resultat;
    // i is an int so that it can pass a nombre of 32767 and end the loop.
    for (int i = 1; i <= nombre; ++i)
        resultat.append(texte.view());
    return resultat;
}

std::int16_t MAX(std::int16_t premier, std::int16_t second) {
    return second < premier ? premier : second;
}

std::string formatEntier(int valeur, int largeur) {
    char buffer[24];
    const auto digits = decimal(valeur, buffer);
    std::string texte;
    if (largeur > static_cast<int>(digits.size()))
        texte.assign(static_cast<std::size_t>(largeur) - digits.size(), ' ');
    texte += digits;
    return texte;
}

void ecrireEntier(float reel) {
    const double entier = std::trunc(static_cast<double>(reel));
    // The cast also turns the -0.0 left of -0.5 into a plain 0, where %.0f would write "-0".
    if (entier >= std::numeric_limits<int>::min() && entier <= std::numeric_limits<int>::max())
        std::printf("%d", static_cast<int>(entier));
    else if (std::isnan(entier))
        std::fputs("nan", stdout);
    else
        std::printf("%.0f", entier);
}

std::string copies(std::string_view texte, int nombre) {
    std::string resultat;
    // Des copies de rien ne font rien, quel que soit leur nombre.
    if (texte.empty()) return resultat;
    for (int i = 0; i < nombre; ++i)
        resultat += texte;
    return resultat;
}

int maxEntier(float premier, float second) {
    const float plusGrand = premier > second ? premier : second;
    if (std::isnan(plusGrand)) return 0;
    // INT_MAX has no exact float, so the test is against 2^31 with >=; the lower bound -2^31 is
    // exact and still fits, hence < there.
    if (plusGrand >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (plusGrand < -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(plusGrand);
}
