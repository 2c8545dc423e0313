// repartition2 lays six fixed tasks on three identical machines with
// McNaughton's wrap-around rule and prints the task table, the computed
// minimal duration and the portions each machine receives. Series 2: 32-bit
// integers, output through the buffered standard output.

#include <cstdio>

#include "common/format.h"
#include "common/latin1.h"

int main() {
    int NBMACHINES, NBTACHES;
    int DUREETACHE[10];
    int SOMDUREE, DUREEMAX = 0, DUREEMIN;
    int INDTACHE, DUREECOUR, MACHINECOUR, TEMPSPRIS, RESTETEMPS, TACHECOUR;
    int INDMACHINE, NBTACHECOUR;
    int NBTACHE[10] = {};
    int MACHINETACHENUMERO[10][10];
    int MACHINETACHEDUREE[10][10];

    NBMACHINES = 3;
    NBTACHES = 6;
    DUREETACHE[1] = 5;
    DUREETACHE[2] = 3;
    DUREETACHE[3] = 4;
    DUREETACHE[4] = 5;
    DUREETACHE[5] = 2;
    DUREETACHE[6] = 5;

    SOMDUREE = 0;
    for (INDTACHE = 1; INDTACHE <= NBTACHES; INDTACHE++) {
        DUREECOUR = DUREETACHE[INDTACHE];
        SOMDUREE = SOMDUREE + DUREECOUR;
        if (INDTACHE == 1 || DUREECOUR > DUREEMAX) DUREEMAX = DUREECOUR;
    }

    // No machine can finish before the average load, nor before the longest
    // task: the larger of the two is the bound every machine is filled up to.
    DUREEMIN = maxEntier(SOMDUREE / NBMACHINES, DUREEMAX);

    // Wrap-around: the tasks are laid end to end on machine 1, then 2, and so
    // on. A task that crosses the bound is cut there; its rest opens the next
    // machine. No task is longer than the bound, so the rest is shorter than
    // it, a task is cut at most once, and never runs on two machines at once:
    // its second portion, at the start of the next machine, ends before its
    // first portion, at the end of this one, begins.
    TEMPSPRIS = 0;
    MACHINECOUR = 1;
    for (INDTACHE = 1; INDTACHE <= NBTACHES; INDTACHE++) {
        DUREECOUR = DUREETACHE[INDTACHE];
        if (TEMPSPRIS + DUREECOUR <= DUREEMIN) {
            TACHECOUR = NBTACHE[MACHINECOUR] + 1;
            NBTACHE[MACHINECOUR] = TACHECOUR;
            MACHINETACHENUMERO[MACHINECOUR][TACHECOUR] = INDTACHE;
            MACHINETACHEDUREE[MACHINECOUR][TACHECOUR] = DUREECOUR;
            TEMPSPRIS = TEMPSPRIS + DUREECOUR;
            if (TEMPSPRIS == DUREEMIN) {
                MACHINECOUR = MACHINECOUR + 1;
                TEMPSPRIS = 0;
            }
        } else {
            RESTETEMPS = DUREEMIN - TEMPSPRIS;
            TACHECOUR = NBTACHE[MACHINECOUR] + 1;
            NBTACHE[MACHINECOUR] = TACHECOUR;
            MACHINETACHENUMERO[MACHINECOUR][TACHECOUR] = INDTACHE;
            MACHINETACHEDUREE[MACHINECOUR][TACHECOUR] = RESTETEMPS;
            MACHINECOUR = MACHINECOUR + 1;
            TACHECOUR = NBTACHE[MACHINECOUR] + 1;
            NBTACHE[MACHINECOUR] = TACHECOUR;
            MACHINETACHENUMERO[MACHINECOUR][TACHECOUR] = INDTACHE;
            MACHINETACHEDUREE[MACHINECOUR][TACHECOUR] = DUREECOUR - RESTETEMPS;
            TEMPSPRIS = DUREECOUR - RESTETEMPS;
        }
    }

    std::fputs(" Il y avait ", stdout);
    ecrireEntier(NBMACHINES);
    std::fputs(" machines et ", stdout);
    ecrireEntier(NBTACHES);
    std::fputs(" taches à répartir.\n"_latin1, stdout);
    std::fputs(" Voici la durée des taches : \n"_latin1, stdout);
    std::fputs("   Tache    Durée (en heures)\n"_latin1, stdout);
    for (INDTACHE = 1; INDTACHE <= NBTACHES; INDTACHE++) {
        std::fputs(formatEntier(INDTACHE, 8).c_str(), stdout);
        std::fputs(formatEntier(DUREETACHE[INDTACHE], 8).c_str(), stdout);
        std::fputs("\n", stdout);
    }
    std::fputs("\n", stdout);
    std::fputs(" La durée minimale calculée est "_latin1, stdout);
    ecrireEntier(DUREEMIN);
    std::fputs(" heures.\n\n", stdout);
    for (INDMACHINE = 1; INDMACHINE <= NBMACHINES; INDMACHINE++) {
        std::fputs("  -- machine ", stdout);
        ecrireEntier(INDMACHINE);
        std::fputs("\n", stdout);
        NBTACHECOUR = NBTACHE[INDMACHINE];
        for (INDTACHE = 1; INDTACHE <= NBTACHECOUR; INDTACHE++) {
            TACHECOUR = MACHINETACHENUMERO[INDMACHINE][INDTACHE];
            DUREECOUR = MACHINETACHEDUREE[INDMACHINE][INDTACHE];
            std::fputs(copies("  ", 6).c_str(), stdout);
            std::fputs(" tache ", stdout);
            ecrireEntier(TACHECOUR);
            std::fputs(" durée "_latin1, stdout);
            ecrireEntier(DUREECOUR);
            std::fputs("\n", stdout);
        }
    }
    return 0;
}
