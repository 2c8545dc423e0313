/*
 * Checks that _latin1 literals hold one byte per character and end in a zero byte, and that Chaine
 * keeps at most 255 bytes.
 */
#include "common/latin1.h"

#include <gtest/gtest.h>

#include <string_view>

#include "common/chaine.h"

namespace {

TEST(Latin1, AccentedLettersBecomeSingleBytes) {
    EXPECT_EQ(std::string_view("\xE0"), std::string_view("à"_latin1));
    EXPECT_EQ(std::string_view("d\xE9j\xE0 \xE8 \xC9l\xE9ment"), std::string_view("déjà è Élément"_latin1));
    EXPECT_EQ(std::string_view("plain ASCII\n"), std::string_view("plain ASCII\n"_latin1));
    EXPECT_EQ(std::string_view(""), std::string_view(""_latin1));
    // "ÿ" is C3 BF in UTF-8: 3 << 6 plus 3F gives FF, the top of the range.
    EXPECT_EQ(std::string_view("\xFF\xA0"), std::string_view("ÿ\u00A0"_latin1));
}

TEST(Latin1, IsAlsoAZeroEndedCString) {
    const char* text = " durée "_latin1;
    // The literal is split because "\xE9e" would take the e as a further hex digit.
    EXPECT_STREQ(" dur\xE9" "e ", text);
}

TEST(Chaine, KeepsAtMost255Bytes) {
    Chaine texte(std::string(300, 'a'));
    EXPECT_EQ(255, texte.length());
    texte.append("more");
    EXPECT_EQ(255, texte.length());
    Chaine court("ab"_latin1);
    court.append("cé"_latin1);
    EXPECT_EQ(std::string_view("abc\xE9"), court.view());
}

}  // namespace
