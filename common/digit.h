// Un chiffre décimal est exactement l'un des octets "0" à "9" ; les blancs, les
// signes et les octets au-dessus de 127 n'en sont jamais.
#pragma once

constexpr bool isDigit(int c) { return c >= '0' && c <= '9'; }
