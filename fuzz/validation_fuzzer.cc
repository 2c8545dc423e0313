// The validation and conversion routines on any text: VALEUR gives the
// converted number or its fallback, ENTIER and entier accept exactly the
// texts of digits they promise, and affecterChaine copies into a buffer just
// large enough (AddressSanitizer stops one byte written beyond it).

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/console/reals.h"
#include "common/digit.h"
#include "common/validation.h"
#include "fuzz/check.h"

namespace {

bool sameDouble(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// entier's rule: only digits and line feeds, and the digits before the first
// line feed worth less than 3276, however many there are.
int modelEntier(std::string_view ligne) {
    long long valeur = 0;
    bool inNumber = true;
    for (const char c : ligne) {
        if (!isDigit(c) && c != '\n') return 0;
        if (c == '\n') inNumber = false;
        if (inNumber) valeur = std::min(valeur * 10 + (c - '0'), 1'000'000LL);
    }
    return valeur < 3276 ? 1 : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const Chaine texte(bytes);
    const auto conversion = textToReal(texte);
    CHECK(sameDouble(VALEUR(texte), conversion.errorPosition == 0 ? conversion.value : -999.99));

    bool allDigits = true;
    for (const char c : texte.view()) allDigits = allDigits && c >= '0' && c <= '9';
    CHECK(ENTIER(texte) == allDigits);

    // A C string ends at its first zero byte.
    const std::string ligne(bytes.substr(0, bytes.find('\0')));
    CHECK(entier(ligne.c_str()) == modelEntier(ligne));

    std::vector<char> destination(ligne.size() + 1, 'x');
    affecterChaine(destination.data(), ligne.c_str());
    CHECK(std::string_view(destination.data(), destination.size()) == std::string_view(ligne.c_str(), ligne.size() + 1));
    return 0;
}
