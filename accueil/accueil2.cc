// accueil2 asks the user's name, reads one line, and answers with today's
// date, the time of day and a farewell that repeats the name in capitals.
// Series 2: texts in zero-ended buffers, output through the buffered standard
// output.

#include <cstdio>
#include <ctime>
#include <string>

#include "common/latin1.h"

// Turns the letters a to z of texte into A to Z in place and yields the text.
// Every other byte stays: digits, punctuation, the line feed, and every byte
// from 128 up, accented letters included, whatever the user's language
// settings.
std::string maju(char texte[]) {
    for (int i = 0; texte[i] != '\0'; i++)
        if (texte[i] >= 'a' && texte[i] <= 'z') texte[i] = static_cast<char>(texte[i] - 'a' + 'A');
    return texte;
}

// Reads the clock and writes the local time, as the machine's time-zone
// settings give it, in the strftime format.
std::string maintenant(const char* format) {
    const std::time_t secondes = std::time(nullptr);
    std::tm local{};
    localtime_r(&secondes, &local);
    char texte[100];
    std::strftime(texte, sizeof texte, format, &local);
    return texte;
}

// Today's date in local time, as day/month/year: 07/03/2004.
std::string date() { return maintenant("%d/%m/%Y"); }

// The time of day in local time, the seconds after a full stop: 09:05.42.
std::string heure() { return maintenant("%H:%M.%S"); }

int main() {
    char nom[250];

    std::fputs(" Bonjour. Quel est ton nom ? \n", stdout);
    // At most 249 characters of the line, its line feed kept when it fits.
    // When the input ends before any character, or cannot be read, there is
    // no name: the greeting goes to an empty one.
    if (std::fgets(nom, sizeof nom, stdin) == nullptr) nom[0] = '\0';

    std::fputs(" Le ", stdout);
    std::fputs(date().c_str(), stdout);
    std::fputs(" à "_latin1, stdout);
    std::fputs(heure().c_str(), stdout);
    std::fputs(" au revoir ", stdout);
    std::fputs(maju(nom).c_str(), stdout);
    std::fputs("\n", stdout);
    return 0;
}
