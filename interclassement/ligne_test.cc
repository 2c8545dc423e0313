#include "interclassement/ligne.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// The lines prendreLigne takes from bytes that the file hands out at most
// morceau at a time.
std::vector<std::string> lignes(const std::string& octets, std::size_t morceau, Ligne& ligne) {
    std::size_t lu = 0;
    auto lire = [&](char* place, std::size_t taille) {
        const std::size_t n = std::min({taille, morceau, octets.size() - lu});
        octets.copy(place, n, lu);
        lu += n;
        return n;
    };
    std::vector<std::string> resultat;
    while (prendreLigne(ligne, lire) == 1) resultat.emplace_back(ligne);
    EXPECT_EQ(0, prendreLigne(ligne, lire)) << "the end of the file stays";
    return resultat;
}

TEST(prendreLigne, LinesWhateverTheReads) {
    const std::string longue(tailleBloc + 1000, 'x');
    const std::string pleine(tailleBloc, 'y');
    const struct {
        std::string nom;
        std::string octets;
        std::vector<std::string> lignes;
    } cases[] = {
        {"empty file", "", {}},
        {"one blank line", "\n", {""}},
        {"no line end", "a", {"a"}},
        {"lines", "1 a\n2 b\n", {"1 a", "2 b"}},
        {"blank lines kept", "a\n\n\nb\n", {"a", "", "", "b"}},
        {"last line without line end", "a\nbc", {"a", "bc"}},
        {"zero bytes kept", "a\0b\n\0\n"s, {"a\0b"s, "\0"s}},
        {"line longer than a block", "a\n" + longue + "\nb\n", {"a", longue, "b"}},
        {"last line longer than a block, no line end", "a\n" + longue, {"a", longue}},
        {"line of a whole block", pleine + "\n" + pleine, {pleine, pleine}},
    };
    for (const auto& c : cases) {
        for (const std::size_t morceau : {std::size_t{1}, std::size_t{3}, std::size_t{4096}, tailleBloc}) {
            if (morceau < 4096 && c.octets.size() > 100000) continue;  // too slow a byte at a time
            SCOPED_TRACE(c.nom + ", reads of at most " + std::to_string(morceau) + " bytes");
            Ligne ligne;
            EXPECT_EQ(c.lignes, lignes(c.octets, morceau, ligne));
            std::free(ligne.tampon);
        }
    }
}

// The buffer grows only for a line that does not fit: it stays under twice
// the longest line, or at the first size.
TEST(prendreLigne, BufferFollowsTheLongestLine) {
    const struct {
        std::size_t plusLongue;
        std::size_t capaciteMax;
    } cases[] = {
        {10, tailleBloc},
        {tailleBloc - 1, tailleBloc},
        {tailleBloc + 1, 2 * tailleBloc},
        {3 * tailleBloc, 4 * tailleBloc},
        {4 * tailleBloc - 1, 4 * tailleBloc},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plusLongue);
        std::string octets;
        for (int i = 0; i < 50; ++i) octets += std::string(100, 'a') + "\n";
        octets += std::string(c.plusLongue, 'b') + "\n";
        for (int i = 0; i < 50; ++i) octets += std::string(100, 'c') + "\n";
        Ligne ligne;
        EXPECT_EQ(101u, lignes(octets, tailleBloc, ligne).size());
        EXPECT_LE(ligne.capacite, c.capaciteMax);
        EXPECT_LT(ligne.capacite, std::max(2 * (c.plusLongue + 1), tailleBloc + 1));
        std::free(ligne.tampon);
    }
}

}  // namespace
