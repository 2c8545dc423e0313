/*
 * Checks number formatting, repetition and maxima for both series, largely as tables of inputs
 * with the expected text or value. The cases sit around the edges: widths below, at and above the
 * length, counts of zero and less, the 255-byte limit, and reals outside the int range.
 * ecrireEntier writes straight to standard output, so its test goes through written, which turns
 * descriptor 1 into a pipe for the length of one call.
 */
#include "common/format.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace {

TEST(FORMAT, RightJustifiesWithoutEverCutting) {
    struct Case {
        std::int16_t valeur, largeur;
        std::string expected;
    };
    // The sign counts towards the width: -5 in 4 gets two blanks, and -32768 fills 6 exactly.
    const Case cases[] = {
        {0, 1, "0"},
        {7, 0, "7"},
        {42, 0, "42"},
        {42, -3, "42"},
        {42, 2, "42"},
        {42, 3, " 42"},
        {1, 10, "         1"},
        {-5, 4, "  -5"},
        {-32768, 8, "  -32768"},
        {-32768, 6, "-32768"},
        {-32768, 2, "-32768"},
        {32767, 5, "32767"},
        {-999, 5, " -999"},
        {-9990, 5, "-9990"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.valeur << " width " << c.largeur);
        EXPECT_EQ(c.expected, FORMAT(c.valeur, c.largeur).view());
    }
}

TEST(FORMAT, WidthsBeyondTheTextLimitStopAt255WithTheDigitsKept) {
    const Chaine texte = FORMAT(42, 300);
    EXPECT_EQ(255, texte.length());
    // The blanks stop at 255 - 2 = 253, leaving room for the two digits.
    EXPECT_EQ(std::string(253, ' ') + "42", texte.view());
}

TEST(COPIES, RepeatsAndCutsAt255) {
    const Chaine cent(std::string(100, 'x'));
    struct Case {
        Chaine texte;
        std::int16_t nombre;
        std::string expected;
    };
    const Case cases[] = {
        {Chaine("  "_latin1), 6, std::string(12, ' ')},
        {Chaine("ab"_latin1), 1, "ab"},
        {Chaine("ab"_latin1), 0, ""},
        {Chaine("ab"_latin1), -3, ""},
        {Chaine(), 5, ""},
        {cent, 2, std::string(200, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.texte.view() << "' x " << c.nombre);
        EXPECT_EQ(c.expected, COPIES(c.texte, c.nombre).view());
    }
}

TEST(COPIES, CutsTheLastCopyAt255) {
    std::string centCaracteres;
    // The letters cycle so that the place of the cut is visible; with one repeated character only
    // the length would be checked.
    for (int i = 0; i < 100; ++i) centCaracteres += static_cast<char>('a' + i % 26);
    const Chaine resultat = COPIES(Chaine(centCaracteres), 3);
    // The limit leaves two full copies and 255 - 200 = 55 characters of the third.
    EXPECT_EQ(centCaracteres + centCaracteres + centCaracteres.substr(0, 55), resultat.view());
}

TEST(MAX, YieldsTheLargerAndTheSecondOnEqualValues) {
    EXPECT_EQ(4, MAX(4, 4));
    EXPECT_EQ(8, MAX(8, 5));
    EXPECT_EQ(8, MAX(5, 8));
    EXPECT_EQ(0, MAX(-1, 0));
    EXPECT_EQ(-32768, MAX(-32768, -32768));
}

TEST(formatEntier, RightJustifiesWithBlanksBeforeTheSign) {
    struct Case {
        int valeur, largeur;
        std::string expected;
    };
    const Case cases[] = {
        {0, 3, "  0"},
        {0, 0, "0"},
        {-5, 4, "  -5"},
        {-99999, 0, "-99999"},
        {99999, 5, "99999"},
        {12345, 2, "12345"},
        {100, 0, "100"},
        {10020, 6, " 10020"},
        {7, 8, "       7"},
        {83, 8, "      83"},
        {-23, 8, "     -23"},
        {32750, 5, "32750"},
        {123456, 3, "123456"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.valeur << " width " << c.largeur);
        EXPECT_EQ(c.expected, formatEntier(c.valeur, c.largeur));
    }
}

TEST(copies, RepeatsTheText) {
    EXPECT_EQ(std::string(12, ' '), copies("  ", 6));
    EXPECT_EQ(std::string(10, ' '), copies(" ", 10));
    EXPECT_EQ("", copies("abc", 0));
    EXPECT_EQ("", copies("abc", -3));
    EXPECT_EQ("abcabc", copies("abc", 2));
}

TEST(maxEntier, TruncatesTheLarger) {
    EXPECT_EQ(8, maxEntier(5.0f, 8.0f));
    EXPECT_EQ(8, maxEntier(8.0f, 5.0f));
    EXPECT_EQ(8, maxEntier(8.0f, 8.0f));
    EXPECT_EQ(2, maxEntier(2.5f, 2.0f));
    // -2.9 is the larger, and dropping its fraction goes towards zero, to -2.
    EXPECT_EQ(-2, maxEntier(-2.9f, -3.0f));
}

TEST(copies, KeepsItsCountWithinRangeAtTheLimits) {
    struct Case {
        const char* texte;
        int nombre;
        std::string expected;
    };
    // An empty text has to return without counting up to INT_MAX; a negative count never enters
    // the loop.
    const Case cases[] = {
        {"", INT_MAX, ""},
        {"", INT_MAX - 1, ""},
        {"", INT_MIN, ""},
        {"abc", INT_MIN, ""},
        {"ab", 1, "ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.texte << "\" " << c.nombre << " times");
        EXPECT_EQ(c.expected, copies(c.texte, c.nombre));
    }
}

TEST(maxEntier, YieldsA32BitValueForEveryReal) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case {
        float premier, second;
        int expected;
    };
    // In magnitude, singles lie 128 apart just below 2^31 and 256 apart just above, which gives
    // 2147483520 and -2147483904. With -infinity and -3e9 even the larger one lies below the int
    // range and is held at INT_MIN.
    const Case cases[] = {
        {nan, 5.0f, 5},  // 5 is taken: the first is not greater
        {5.0f, nan, 0},
        {nan, nan, 0},
        {3e9f, 0.0f, INT_MAX},
        {0.0f, infinity, INT_MAX},
        {-infinity, -3e9f, INT_MIN},
        {-3e9f, -infinity, INT_MIN},
        {2147483520.0f, 0.0f, 2147483520},  // the largest single below 2^31
        {2147483648.0f, 0.0f, INT_MAX},
        {-2147483648.0f, -infinity, INT_MIN},
        {-2147483904.0f, -infinity, INT_MIN},  // the next single below -2^31
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.premier << " and " << c.second);
        EXPECT_EQ(c.expected, maxEntier(c.premier, c.second));
    }
}

// What ecrireEntier sends to standard output, captured through a pipe.
std::string written(float reel) {
    // Text still buffered from earlier would otherwise end up in the pipe and in the result.
    std::fflush(stdout);
    int pipeEnds[2];
    EXPECT_EQ(0, ::pipe(pipeEnds));
    // This copy keeps the real output open while the pipe takes the place of descriptor 1, so that
    // it can be put back.
    const int saved = ::dup(1);
    ::dup2(pipeEnds[1], 1);
    ecrireEntier(reel);
    // The bytes must leave the stdio buffer while descriptor 1 is still the pipe, or they would go
    // to the real output.
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
    ::close(pipeEnds[1]);
    std::string bytes;
    char buffer[256];
    // read returns 0 only once the write ends are closed, which the dup2 back and the close above
    // have done; otherwise this loop would wait forever. The number is written in full before the
    // first read, which works because a few dozen bytes fit in a pipe.
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeEnds[0]);
    return bytes;
}

TEST(ecrireEntier, WritesTheTruncatedWholeNumber) {
    struct Case {
        float reel;
        std::string expected;
    };
    // -0.5f expects no minus sign. 1.0e10f is exact as a single, so its digits come out as a 1 and
    // ten zeros.
    const Case cases[] = {
        {3.0f, "3"},
        {-0.5f, "0"},
        {8.9f, "8"},
        {-2.9f, "-2"},
        {0.0f, "0"},
        {100000.0f, "100000"},
        {-2147483648.0f, "-2147483648"},
        {1.0e10f, "10000000000"},
        {-1.0e10f, "-10000000000"},
        {HUGE_VALF, "inf"},
        {-HUGE_VALF, "-inf"},
        {NAN, "nan"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reel);
        EXPECT_EQ(c.expected, written(c.reel));
    }
}

}  // namespace
