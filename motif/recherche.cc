#include "motif/recherche.h"

// Every start position of the text is tried from left to right; i runs over
// the text and j over the pattern. While the characters agree both move on.
// At a mismatch the attempt that began at i - j + 1 has failed, so the next
// one begins a single position further, at i - j + 2, with j back at 1: no
// start position is skipped, and the first one that succeeds is the first
// occurrence. The search ends with j > M when the pattern has matched whole,
// from position i - M, or with i > N when the text has run out.
int recherche(const int tabP[], int M, const int tabA[], int N) {
    int i = 1;
    int j = 1;
    while (j <= M && i <= N) {
        if (tabA[i] == tabP[j]) {
            i = i + 1;
            j = j + 1;
        } else {
            i = i - j + 2;
            j = 1;
        }
    }
    if (j > M) return i - M;
    return 0;
}
