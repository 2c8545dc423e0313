// repartition2 répartit six tâches fixes sur trois machines identiques selon la
// règle de McNaughton (l'enroulement) et affiche le tableau des tâches, la
// durée minimale calculée et les morceaux de tâches que reçoit chaque machine.
// Série 2 : entiers sur 32 bits, écriture dans la sortie standard tamponnée.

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

    // Aucune machine ne peut finir avant la charge moyenne, ni avant la tâche
    // la plus longue : la plus grande des deux est la borne jusqu'où chaque
    // machine est remplie.
    DUREEMIN = maxEntier(SOMDUREE / NBMACHINES, DUREEMAX);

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
