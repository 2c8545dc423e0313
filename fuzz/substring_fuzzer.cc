// sousChaine, mot, concatene and caractereNumero with any texts and any
// positions, lengths and word numbers, each compared with a plain model of
// what its header promises.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/substring.h"
#include "fuzz/check.h"

namespace {

std::string modelSousChaine(std::string_view texte, int debut, int longueur) {
    const long long premier = debut < 1 ? 1 : debut;
    if (premier > static_cast<long long>(texte.size())) return "";
    const std::string_view reste = texte.substr(static_cast<std::size_t>(premier - 1));
    return std::string(longueur < 0 ? reste : reste.substr(0, static_cast<std::size_t>(longueur)));
}

// The words of a line: word 1 is what stands before the first blank, each
// later one a run of other characters after a run of blanks.
std::vector<std::string_view> words(std::string_view ligne) {
    std::vector<std::string_view> found;
    std::size_t end = std::min(ligne.find(' '), ligne.size());
    found.push_back(ligne.substr(0, end));
    while (true) {
        const std::size_t begin = ligne.find_first_not_of(' ', end);
        if (begin == std::string_view::npos) break;
        end = std::min(ligne.find(' ', begin), ligne.size());
        found.push_back(ligne.substr(begin, end - begin));
    }
    return found;
}

std::string modelMot(std::string_view ligne, int n) {
    const auto found = words(ligne);
    const long long numero = n < 1 ? 1 : n;
    return numero <= static_cast<long long>(found.size()) ? std::string(found[static_cast<std::size_t>(numero - 1)]) : "";
}

int modelCaractereNumero(std::string_view texte, int position) {
    if (position < 1 || static_cast<std::size_t>(position) > texte.size()) return 0;
    const int code = static_cast<unsigned char>(texte[static_cast<std::size_t>(position) - 1]);
    return code < 128 ? code : code - 256;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    const int debut = provider.ConsumeIntegral<int>();
    const int longueur = provider.ConsumeIntegral<int>();
    const int n = provider.ConsumeIntegral<int>();
    const int position = provider.ConsumeIntegral<int>();
    const std::string premier = provider.ConsumeRandomLengthString();
    const std::string texte = provider.ConsumeRemainingBytesAsString();

    CHECK(sousChaine(texte, debut, longueur) == modelSousChaine(texte, debut, longueur));
    CHECK(mot(texte, n) == modelMot(texte, n));
    CHECK(concatene(premier, texte) == premier + texte);
    CHECK(caractereNumero(texte, position) == modelCaractereNumero(texte, position));
    return 0;
}
