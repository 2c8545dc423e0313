// Ce qu'affichent les programmes de monnaie, partagé par leurs tests.
#pragma once

#include <string>

inline const std::string prompt = " Quel est le montant en Francs ? ";
inline const std::string runError106 = "Run time error  106 at 0x00000000\n";
// monnaie1 pour 100 francs.
inline const std::string hundred1 =
    " 1.000000000000000E+002 Francs font  1.524490172374104E+001 euros.\n"
    " et si on arrondit :   15 euros.\n";
