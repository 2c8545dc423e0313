// repartition1 lays six fixed tasks on three identical machines with
// McNaughton's wrap-around rule and prints the task table, the computed
// minimal duration and the portions each machine receives. Series 1: 16-bit
// integers, every line flushed as it ends.

#include <cstdint>

#include "common/console/extended.h"
#include "common/console/output.h"
#include "common/console/reals.h"
#include "common/format.h"

std::int16_t NBMACHINES, NBTACHES;
std::int16_t DUREETACHE[11];
std::int16_t SOMDUREE, DUREEMAX, DUREEMIN;
std::int16_t INDTACHE, DUREECOUR, MACHINECOUR, TEMPSPRIS, RESTETEMPS, TACHECOUR;
std::int16_t INDMACHINE, NBTACHECOUR;
std::int16_t NBTACHE[11];
std::int16_t MACHINETACHENUMERO[11][11];
std::int16_t MACHINETACHEDUREE[11][11];

int main() {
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
    DUREEMIN = MAX(truncReal(extended::divide(SOMDUREE, NBMACHINES)), DUREEMAX);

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

    writeLine(" Il y avait "_latin1, NBMACHINES, " machines et "_latin1, NBTACHES, " taches à répartir."_latin1);
    writeLine(" Voici la durée des taches : "_latin1);
    writeLine("   Tache    Durée (en heures)"_latin1);
    for (INDTACHE = 1; INDTACHE <= NBTACHES; INDTACHE++)
        writeLine(FORMAT(INDTACHE, 8), FORMAT(DUREETACHE[INDTACHE], 8));
    writeLine();
    writeLine(" La durée minimale calculée est "_latin1, DUREEMIN, " heures."_latin1);
    writeLine();
    for (INDMACHINE = 1; INDMACHINE <= NBMACHINES; INDMACHINE++) {
        writeLine("  -- machine "_latin1, INDMACHINE, " : "_latin1);
        NBTACHECOUR = NBTACHE[INDMACHINE];
        for (INDTACHE = 1; INDTACHE <= NBTACHECOUR; INDTACHE++) {
            TACHECOUR = MACHINETACHENUMERO[INDMACHINE][INDTACHE];
            DUREECOUR = MACHINETACHEDUREE[INDMACHINE][INDTACHE];
            writeLine(COPIES("  "_latin1, 6), " tache "_latin1, TACHECOUR, " durée "_latin1, DUREECOUR);
        }
    }
}
