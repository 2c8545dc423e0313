/*
 * Runs motif2 once and compares all it prints, byte for byte, with one fixed text, its accented
 * letters converted to single Latin-1 bytes like those of the program.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/latin1.h"
#include "testing/driver.h"

namespace {

// The heading ends with a blank, and the rows for the blanks of the text with
// two.
const std::string motif2Output = R"(STING vue dans A STRING SEARCHING EXAMPLE CONSISTING OF... à partir de la position 33
 Elément tableau P  tableau A 
  1 :       83 S      65 A
  2 :       84 T      32  
  3 :       73 I      83 S
  4 :       78 N      84 T
  5 :       71 G      82 R
  6 :                 73 I
  7 :                 78 N
  8 :                 71 G
  9 :                 32  
 10 :                 83 S
 11 :                 69 E
 12 :                 65 A
 13 :                 82 R
 14 :                 67 C
 15 :                 72 H
 16 :                 73 I
 17 :                 78 N
 18 :                 71 G
 19 :                 32  
 20 :                 69 E
 21 :                 88 X
 22 :                 65 A
 23 :                 77 M
 24 :                 80 P
 25 :                 76 L
 26 :                 69 E
 27 :                 32  
 28 :                 67 C
 29 :                 79 O
 30 :                 78 N
 31 :                 83 S
 32 :                 73 I
 33 :                 83 S
 34 :                 84 T
 35 :                 73 I
 36 :                 78 N
 37 :                 71 G
 38 :                 32  
 39 :                 79 O
 40 :                 70 F
 41 :                 46 .
 42 :                 46 .
 43 :                 46 .
)"_latin1;

TEST(motif2, PrintsWhereThePatternStartsAndTheCharacterTable) {
    const auto outcome = run({.program = "motif2"});
    EXPECT_BYTES(motif2Output, outcome.output);
    EXPECT_EQ("", outcome.error);
    EXPECT_EQ(0, outcome.status);
}

}  // namespace
