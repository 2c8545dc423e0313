/*
 * Runs the four text routines over tables of inputs and expected results, one table per test.
 * Every loop uses EXPECT_EQ, which lets the remaining rows run after a failure, and a trace that
 * prints the row's inputs. Texts are held as std::string, so a zero byte or a byte above 127 is
 * compared like any other.
 */
#include "common/substring.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "common/latin1.h"

namespace {

TEST(sousChaine, TakesWhatLiesWithinTheText) {
    struct Case {
        std::string texte;
        int debut, longueur;
        std::string expected;
    };
    // With debut 5 and longueur 10, the copy starts at index 4 and ends with the text: "EF". A
    // debut of 0 or -5 becomes index 0 before the length is applied, so a length of 2 still gives
    // "AB". The row with a zero byte passes its size explicitly, since a plain literal would end
    // at that byte.
    const Case cases[] = {
        {"ABCDEF", 2, 3, "BCD"},
        {"ABCDEF", 1, 6, "ABCDEF"},
        {"ABCDEF", 5, 10, "EF"},
        {"ABCDEF", 6, 1, "F"},
        {"ABCDEF", 7, 1, ""},
        {"ABCDEF", 9, 2, ""},
        {"ABCDEF", 3, 0, ""},
        {"ABCDEF", 3, -1, "CDEF"},
        {"ABCDEF", 3, INT_MIN, "CDEF"},
        {"ABCDEF", 0, 2, "AB"},
        {"ABCDEF", -5, 2, "AB"},
        {"ABCDEF", INT_MIN, -1, "ABCDEF"},
        {"ABCDEF", INT_MAX, INT_MAX, ""},
        {"ABCDEF", 2, INT_MAX, "BCDEF"},
        {"", 1, 1, ""},
        {"", 0, -1, ""},
        {"", 3, 5, ""},
        {std::string("a\0b", 3), 2, 2, std::string("\0b", 2)},
        {"déjà"_latin1, 2, 1, "\xE9"},
        {std::string(300, 'x') + "yz", 300, 5, "xyz"},
    };
    for (const auto& c : cases) {
        // PrintToString quotes the text and escapes unprintable bytes, so blanks and zero bytes
        // can be told apart in a failure message.
        SCOPED_TRACE(testing::Message() << testing::PrintToString(c.texte) << " from " << c.debut << " for "
                                        << c.longueur);
        EXPECT_EQ(c.expected, sousChaine(c.texte, c.debut, c.longueur));
    }
}

TEST(mot, FindsTheWordBetweenRunsOfBlanks) {
    struct Case {
        std::string ligne;
        int n;
        std::string expected;
    };
    // For " ab cd" and n = 2, the start stays at position 1 for the empty first word, then skips
    // the blank to 2, giving "ab". With INT_MAX, "ab cd" runs out of line while looking for word
    // 3, and the search returns there instead of counting on.
    const Case cases[] = {
        {"a bc d", 2, "bc"},
        {"ab   cd", 2, "cd"},
        {" ab cd", 2, "ab"},
        {"a b c", 2, "b"},
        {"ab", 2, ""},
        {"ab ", 2, ""},
        {"ab    ", 2, ""},
        {"", 2, ""},
        {"a\tb cd", 2, "cd"},
        {"ab cd", 1, "ab"},
        {" ab", 1, ""},
        {"", 1, ""},
        {"ab cd ef gh", 3, "ef"},
        {"ab cd ef gh", 4, "gh"},
        {"ab cd ef gh", 5, ""},
        {" ab cd", 3, "cd"},
        {"ab cd", 0, "ab"},
        {"ab cd", -7, "ab"},
        {"ab cd", INT_MAX, ""},
        {"1 abricot", 2, "abricot"},
        {"3 élan x"_latin1, 2, "\xE9lan"},
        {"1 " + std::string(300, 'k') + " fin", 2, std::string(300, 'k')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(c.ligne) << " word " << c.n);
        EXPECT_EQ(c.expected, mot(c.ligne, c.n));
    }
}

TEST(concatene, JoinsTheTwoTexts) {
    struct Case {
        std::string premier, second, expected;
    };
    // The last row makes 300 characters, more than a 249-character buffer holds; the row before it
    // shows that leading blanks survive.
    const Case cases[] = {
        {"ab", "cd", "abcd"},
        {"", "cd", "cd"},
        {"ab", "", "ab"},
        {"", "", ""},
        {"      83", " S", "      83 S"},
        {std::string(200, 'a'), std::string(100, 'b'), std::string(200, 'a') + std::string(100, 'b')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.premier) + " + " + testing::PrintToString(c.second));
        EXPECT_EQ(c.expected, concatene(c.premier, c.second));
    }
}

TEST(caractereNumero, GivesSignedEightBitCodes) {
    struct Case {
        std::string texte;
        int position, expected;
    };
    // Bytes from 128 up lose 256: \x80 gives -128, \xFF gives -1. A real zero byte also gives 0,
    // so the result alone does not distinguish it from a position outside the text.
    const Case cases[] = {
        {"STING", 1, 83},
        {"STING", 5, 71},
        {"éa"_latin1, 1, -23},
        {"aà"_latin1, 2, -32},
        {"\x7F\x80\xFF", 1, 127},
        {"\x7F\x80\xFF", 2, -128},
        {"\x7F\x80\xFF", 3, -1},
        {std::string(1, '\0'), 1, 0},
        {" ", 1, 32},
        {"STING", 0, 0},
        {"STING", 6, 0},
        {"STING", -1, 0},
        {"STING", INT_MAX, 0},
        {"", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(c.texte) << " at " << c.position);
        EXPECT_EQ(c.expected, caractereNumero(c.texte, c.position));
    }
}

}  // namespace
