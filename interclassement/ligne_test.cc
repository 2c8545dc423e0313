#include "interclassement/ligne.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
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

// The output block: the bytes reach the file whole and in order, in the
// requests that its rules give: a short line waits in the block, a piece that
// fills it goes out with it, a piece of grandMorceau bytes or more goes out on
// its own behind what the block holds.
TEST(poserLigne, BytesAndRequests) {
    const std::string pleine(tailleBloc + 5, 'x');
    const struct {
        std::string nom;
        std::vector<std::string> lignes;
        std::vector<std::size_t> demandes;  // the sizes of the requests, vider included
    } cases[] = {
        {"nothing written", {}, {}},
        {"short lines wait for the end", {"1 a", "2 b"}, {24}},
        {"blank line is its tag alone", {""}, {9}},
        {"zero byte kept", {"a\0b"s}, {12}},
        {"line one short of a large piece is copied", {std::string(grandMorceau - 1, 'y')}, {grandMorceau + 8}},
        {"large piece goes out behind the block", {"a", std::string(grandMorceau, 'y')}, {18, grandMorceau, 1}},
        {"line longer than the block", {pleine, "b"}, {8, pleine.size(), 11}},
        // 256 lines of 1024 bytes with their tags: the last line's tag still
        // goes into the block, the line itself fills it and goes out with it.
        {"line that fills the block", std::vector<std::string>(256, std::string(1015, 'z')), {capaciteSortie, 1}},
        // 513 lines of 511 bytes fill the block to its last place: the next
        // tag goes out with it.
        {"block full to its last place", [] {
             std::vector<std::string> l(513, std::string(502, 'w'));
             l.push_back("z");
             return l;
         }(), {capaciteSortie + 8, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nom);
        auto sortie = std::make_unique<Sortie>();
        std::string fichier;
        std::vector<std::size_t> demandes;
        auto ecrire = [&](const char* octets, std::size_t taille) {
            fichier.append(octets, taille);
            demandes.push_back(taille);
        };
        std::string attendu;
        for (const auto& ligne : c.lignes) {
            poserLigne(*sortie, " (fic1) ", ligne, ecrire);
            attendu += " (fic1) " + ligne + "\n";
        }
        viderSortie(*sortie, ecrire);
        EXPECT_TRUE(fichier == attendu) << "the file differs";
        EXPECT_EQ(c.demandes, demandes);
        EXPECT_EQ(0u, sortie->rempli);
    }
}

}  // namespace
