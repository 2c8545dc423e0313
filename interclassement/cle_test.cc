#include "interclassement/cle.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "common/latin1.h"
#include "common/substring.h"

namespace {

using namespace std::string_literals;

TEST(cle, WordTwoCutToTwentyCharacters) {
    const struct {
        std::string ligne;
        std::string cle;
    } cases[] = {
        {"", ""},
        {"un", ""},
        {"un ", ""},
        {"un    ", ""},
        {" ", ""},
        {"1 abricot", "abricot"},
        {"1 abricot suite", "abricot"},
        {"1    abricot   suite", "abricot"},
        {" abricot suite", "abricot"},
        {"   abricot", "abricot"},
        {"1\tabricot suite", "suite"},
        {"1 a\tb c", "a\tb"},
        {"1 a\0b c"s, "a\0b"s},
        {"1 abcdefghijklmnopqrst", "abcdefghijklmnopqrst"},
        {"1 abcdefghijklmnopqrstu", "abcdefghijklmnopqrst"},
        {"1 abcdefghijklmnopqrstuvwxyz suite", "abcdefghijklmnopqrst"},
        {"1 zèbre"_latin1, "zèbre"_latin1},
        {std::string(300, 'x') + " cle", "cle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ligne);
        EXPECT_EQ(c.cle, cle(c.ligne));
        // The same as word 2 of the line compared on its first 20 characters.
        EXPECT_EQ(mot(c.ligne, 2).substr(0, longueurCle), cle(c.ligne));
    }
}

// Two keys compare as the words they come from compare on their first 20
// characters: by unsigned code, a beginning of the other being the smaller.
TEST(cle, OrderIsTheOrderOfTheWordsOnTwentyCharacters) {
    const std::string lignes[] = {
        "",
        "seul",
        "1 A",
        "1 Z",
        "1 a",
        "1 ab",
        "1 abc",
        "1 abcdefghijklmnopqrstA",
        "1 abcdefghijklmnopqrstB",
        "1 abcdefghijklmnopqrs",
        "1 zèbre"_latin1,
        "1 élan"_latin1,
        "1 \xff",
        "1 a\0"s,
        "1 a\x7f",
    };
    auto signe = [](int n) { return (n > 0) - (n < 0); };
    for (const auto& a : lignes) {
        for (const auto& b : lignes) {
            SCOPED_TRACE(a + " / " + b);
            const int attendu = signe(mot(a, 2).compare(0, 20, mot(b, 2), 0, 20));
            EXPECT_EQ(attendu, signe(cle(a).compare(cle(b))));
            EXPECT_EQ(attendu < 0, cle(a) < cle(b));
        }
    }
}

// The routine reads the line no further than the end of the key: a line whose
// characters after that lie in a page that cannot be read is handled like any
// other, whatever length it claims.
TEST(cle, ReadsNothingAfterTheKey) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    void* pages = ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(MAP_FAILED, pages);
    ASSERT_EQ(0, ::mprotect(static_cast<char*>(pages) + page, page, PROT_NONE));
    const struct {
        std::string debut;  // the readable characters, up to the end of the key
        std::string cle;
    } cases[] = {
        {"1 abcdefghijklmnopqrst", "abcdefghijklmnopqrst"},
        {"1   abcdefghijklmnopqrst", "abcdefghijklmnopqrst"},
        {"un-long-premier-mot abcdefghijklmnopqrst", "abcdefghijklmnopqrst"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.debut);
        char* ligne = static_cast<char*>(pages) + page - c.debut.size();
        std::memcpy(ligne, c.debut.data(), c.debut.size());
        for (const std::size_t longueur : {c.debut.size() + 1, c.debut.size() + page, std::size_t{1} << 30})
            EXPECT_EQ(c.cle, cle(std::string_view(ligne, longueur)));
    }
    ::munmap(pages, 2 * page);
}

}  // namespace
