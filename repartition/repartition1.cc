// repartition1 répartit six tâches fixes sur trois machines identiques selon la
// règle de McNaughton (l'enroulement) et affiche le tableau des tâches, la
// durée minimale calculée et les morceaux de tâches que reçoit chaque machine.
// Série 1 : entiers sur 16 bits, chaque ligne envoyée dès qu'elle est finie.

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

    // Aucune machine ne peut finir avant la charge moyenne, ni avant la tâche
    // la plus longue : la plus grande des deux est la borne jusqu'où chaque
    // machine est remplie.
    DUREEMIN = MAX(truncReal(extended::divide(SOMDUREE, NBMACHINES)), DUREEMAX);

    // Enroulement : les tâches sont posées bout à bout sur la machine 1, puis
    // la 2, et ainsi de suite. Une tâche qui dépasse la borne y est coupée ;
    // son reste ouvre la machine suivante. Aucune tâche n'est plus longue que
    // la borne, donc le reste est plus court qu'elle : une tâche est coupée au
    // plus une fois, et ne tourne jamais sur deux machines en même temps : son
    // second morceau, au début de la machine suivante, finit avant que son
    // premier morceau, à la fin de celle-ci, ne commence.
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
