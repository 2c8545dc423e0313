// textToReal and realToText on any text and any double. The conversion ends
// and either accepts the text or names a position within it (or one past
// it); the printed form is always 23 characters in its fixed shape; and a
// printed finite value is read back without rejection, close to where it
// came from. truncReal keeps its 32-bit promise on every double.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/console/reals.h"
#include "common/digit.h"
#include "fuzz/check.h"

namespace {

// The 23-character exponent form of a finite value: the sign or a blank, a
// digit, ".", fifteen digits, "E", the exponent's sign, three digits.
bool hasThePrintedShape(std::string_view text) {
    if (text.size() != 23 || (text[0] != ' ' && text[0] != '-') || text[2] != '.' || text[18] != 'E' ||
        (text[19] != '+' && text[19] != '-'))
        return false;
    for (const int i : {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 20, 21, 22})
        if (!isDigit(text[static_cast<std::size_t>(i)])) return false;
    return true;
}

void checkPrinted(double x) {
    const Chaine printed = realToText(x);
    CHECK(printed.length() == 23);
    if (!std::isfinite(x)) return;
    CHECK(hasThePrintedShape(printed.view()));
    CHECK((printed.view()[0] == '-') == (x < 0));

    const auto back = textToReal(printed);
    CHECK(back.errorPosition == 0);
    // Sixteen digits, then one rounding per step of ten on each side: far
    // from the ends of the range the value comes back within 1e-11 of itself.
    const double magnitude = std::fabs(x);
    if (magnitude > 1e-290 && magnitude < 1e290) CHECK(std::fabs(back.value - x) <= 1e-11 * magnitude);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // Any text, cut at 255 bytes as every series-1 text is.
    const Chaine texte(bytes);
    const auto conversion = textToReal(texte);
    CHECK(conversion.errorPosition >= 0 && conversion.errorPosition <= texte.length() + 1);
    if (conversion.errorPosition == 0) {
        CHECK(std::isfinite(conversion.value));
        checkPrinted(conversion.value);
    } else {
        CHECK(conversion.value == 0);
    }

    // The first eight bytes as a double: every bit pattern, NaNs, infinities
    // and subnormals included.
    double x = 0;
    std::memcpy(&x, data, std::min(size, sizeof x));
    checkPrinted(x);

    const std::int32_t whole = truncReal(x);
    if (x > -2147483649.0 && x < 2147483648.0)
        CHECK(whole == static_cast<std::int32_t>(std::trunc(x)));
    else
        CHECK(whole == INT32_MIN);
    return 0;
}
