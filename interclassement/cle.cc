#include "interclassement/cle.h"

// Word 1 runs up to the first blank (it is empty when the line begins with
// one); word 2 begins after the run of blanks that follows and ends in front
// of the next blank or at the end of the line. A line that ends before word 2
// begins has the empty key. The search for the end of word 2 looks at no more
// than the 20 characters that count.
std::string_view cle(std::string_view ligne) {
    std::size_t debut = ligne.find(' ');
    if (debut != std::string_view::npos) debut = ligne.find_first_not_of(' ', debut);
    if (debut == std::string_view::npos) return {};
    const std::string_view mot2 = ligne.substr(debut, longueurCle);
    return mot2.substr(0, mot2.find(' '));
}
