// A decimal digit is exactly one of the bytes "0" to "9"; blanks, signs and
// bytes above 127 never are.
#pragma once

constexpr bool isDigit(int c) { return c >= '0' && c <= '9'; }
