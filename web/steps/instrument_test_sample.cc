// The statements that web/steps/instrument.mjs steps, for instrument_test.mjs,
// which lists the steps of each line in the order they run.
#include <cstdio>

int total;

int pick(int n) {
    switch (n) {
    case 1:
    case 2: return 10;
    default: break;
    }
    return -1;
}

void add(int n) { total += n; }

#if 0
What the compiler doesn't see: an apostrophe there opens no literal.
#endif

int main() {
    int i = 0;
    for (;;) if (++i > 2) break;
    for (; i < 4;) i++;
    do add(i); while (--i > 1);
    while (i < 3) i++;
    if (total > 100) total = 0; else if (total > 5) add(1); else total = 2;
    for (int k = 0; k < 2; k++) if (k) add(k); else add(10);
    int values[] = {1, 2};
    for (int v : values) add(v);
    int tries = 0;
again: if (++tries < 2) goto again;
    const char* word = "déjà"; add(word[0] == 'd');
    int two = pick(2);
    int three = pick(3);
    std::printf("%s %d %d %d %d %d\n", word, total, two, three, tries, __LINE__);
    return 0;
}
