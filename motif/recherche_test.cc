#include "motif/recherche.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/latin1.h"
#include "common/substring.h"

namespace {

// The codes of a text as motif2 lays them out: entry k for character k,
// entry 0 unused.
std::vector<int> codes(const std::string& texte) {
    std::vector<int> tab(texte.size() + 1, 0);
    for (int k = 1; k <= static_cast<int>(texte.size()); k++) tab[k] = caractereNumero(texte, k);
    return tab;
}

int chercher(const std::string& P, const std::string& A) {
    const auto tabP = codes(P);
    const auto tabA = codes(A);
    return recherche(tabP.data(), static_cast<int>(P.size()), tabA.data(), static_cast<int>(A.size()));
}

TEST(recherche, FindsTheFirstOccurrenceOrNone) {
    struct Case {
        std::string P, A;
        int expected;
    };
    const Case cases[] = {
        {"STING", "A STRING SEARCHING EXAMPLE CONSISTING OF...", 33},
        {"A ST", "A STRING SEARCHING EXAMPLE CONSISTING OF...", 1},
        {"OF...", "A STRING SEARCHING EXAMPLE CONSISTING OF...", 39},
        {"ING", "A STRING SEARCHING EXAMPLE CONSISTING OF...", 6},
        {"abc", "abc", 1},
        {"c", "abc", 3},
        {"STRUNG", "A STRING SEARCHING EXAMPLE CONSISTING OF...", 0},
        {"sting", "A STRING SEARCHING EXAMPLE CONSISTING OF...", 0},
        {"abcd", "abc", 0},
        {"abcdef", "", 0},
        {"", "abc", 1},
        {"", "", 1},
        // A failed attempt restarts one position after its start, not at the
        // mismatching character, which would miss these occurrences.
        {"aab", "aaab", 2},
        {"abac", "ababac", 3},
        {"ST", "SSST", 3},
        {"éa"_latin1, "aéé aéa"_latin1, 6},
        {"é"_latin1, "e"_latin1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.P) + " in " + testing::PrintToString(c.A));
        EXPECT_EQ(c.expected, chercher(c.P, c.A));
    }
}

}  // namespace
