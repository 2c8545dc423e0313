// The brute-force search of motif2, apart so that it can be tried on other
// data than the program's fixed pattern and text.
#pragma once

// The position in the text (1 to N) where the first occurrence of the pattern
// begins, or 0 when the pattern does not occur. tabP[1..M] and tabA[1..N] hold
// the character codes of the pattern and of the text; entry 0 of each is not
// used. An empty pattern (M = 0) is found at position 1; a pattern longer than
// the text is never found.
int recherche(const int tabP[], int M, const int tabA[], int N);
