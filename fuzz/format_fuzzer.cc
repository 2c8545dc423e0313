// The integer formatting routines over their whole argument range: every
// value, width and count of their types, every float bit pattern for
// maxEntier. Widths and results beyond 4096 characters are left out: they ask
// only for more of the same bytes, and would spend the fuzzing time on copying.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

#include "common/format.h"
#include "fuzz/check.h"

namespace {

// The subtraction is done in long long because a width near INT_MIN would overflow an int. A width
// that is negative or too small adds no blanks and never cuts digits: -12 in width 5 gets two
// blanks, in width 2 none.
std::string padded(const std::string& digits, long long width) {
    return std::string(static_cast<std::size_t>(std::max(0LL, width - static_cast<long long>(digits.size()))), ' ') +
           digits;
}

// A comparison with NaN is false, so a NaN in premier selects second, while a NaN in second is
// selected itself and gives 0. The limits are tested before the cast, which is undefined for
// values outside int.
int modelMaxEntier(float premier, float second) {
    const float plusGrand = premier > second ? premier : second;
    if (std::isnan(plusGrand)) return 0;
    if (plusGrand >= 2147483648.0f) return INT_MAX;
    if (plusGrand <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(std::trunc(plusGrand));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    const int valeur = provider.ConsumeIntegral<int>();
    const int largeur = provider.ConsumeIntegral<int>();
    const int nombre = provider.ConsumeIntegral<int>();
    const auto valeur16 = provider.ConsumeIntegral<std::int16_t>();
    const auto largeur16 = provider.ConsumeIntegral<std::int16_t>();
    const auto nombre16 = provider.ConsumeIntegral<std::int16_t>();
    // Copying the bits reaches NaNs, infinities and subnormals as well as ordinary values.
    const float premier = std::bit_cast<float>(provider.ConsumeIntegral<std::uint32_t>());
    const float second = std::bit_cast<float>(provider.ConsumeIntegral<std::uint32_t>());
    const std::string texte = provider.ConsumeRemainingBytesAsString();

    if (largeur <= 4096) CHECK(formatEntier(valeur, largeur) == padded(std::to_string(valeur), largeur));

    // A Chaine holds at most 255 characters, so a width of 300 is modelled as 255.
    CHECK(FORMAT(valeur16, largeur16).view() == padded(std::to_string(valeur16), std::min<int>(largeur16, 255)));

    // The product is taken in long long so that it cannot overflow before the comparison.
    if (texte.empty() || nombre <= 0 || static_cast<long long>(texte.size()) * nombre <= 4096) {
        const std::string repeated = copies(texte, nombre);
        CHECK(repeated.size() == texte.size() * static_cast<std::size_t>(std::max(nombre, 0)));
        // An empty texte would make the step zero, but the size check above has then established
        // that repeated is empty, so the loop does not start.
        for (std::size_t at = 0; at < repeated.size(); at += texte.size())
            CHECK(repeated.compare(at, texte.size(), texte) == 0);
    }

    const Chaine chaine(texte);
    std::string expected;
    // Stopping at 255 characters bounds the work; the last addition may overshoot, as 3 times 100
    // gives 300, and the comparison cuts the excess.
    for (int i = 0; i < nombre16 && expected.size() < 255 && chaine.length() > 0; ++i) expected += chaine.view();
    CHECK(COPIES(chaine, nombre16).view() == std::string_view(expected).substr(0, 255));

    CHECK(MAX(valeur16, largeur16) == std::max(valeur16, largeur16));
    CHECK(maxEntier(premier, second) == modelMaxEntier(premier, second));
    return 0;
}
