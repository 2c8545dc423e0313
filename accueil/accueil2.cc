// accueil2 demande le nom de l'utilisateur, lit une ligne, et répond avec la
// date du jour, l'heure et un au revoir qui répète le nom en majuscules.
// Série 2 : chaînes dans des tampons terminés par un octet nul, écriture dans
// la sortie standard tamponnée.

#include <cstdio>
#include <ctime>
#include <string>

#include "common/latin1.h"

// Change sur place les lettres a à z de texte en A à Z, et rend le texte. Tout
// autre octet reste tel quel : les chiffres, la ponctuation, la fin de ligne,
// et tout octet à partir de 128, lettres accentuées comprises, quels que soient
// les réglages de langue de l'utilisateur.
std::string maju(char texte[]) {
    for (int i = 0; texte[i] != '\0'; i++)
        if (texte[i] >= 'a' && texte[i] <= 'z') texte[i] = static_cast<char>(texte[i] - 'a' + 'A');
    return texte;
}

// Lit l'horloge et écrit l'heure locale, telle que la donnent les réglages de
// fuseau horaire de la machine, au format de strftime.
std::string maintenant(const char* format) {
    const std::time_t secondes = std::time(nullptr);
    std::tm local{};
    localtime_r(&secondes, &local);
    char texte[100];
    std::strftime(texte, sizeof texte, format, &local);
    return texte;
}

// La date du jour en heure locale, sous la forme jour/mois/année : 07/03/2004.
std::string date() { return maintenant("%d/%m/%Y"); }

// L'heure qu'il est, en heure locale, les secondes après un point : 09:05.42.
std::string heure() { return maintenant("%H:%M.%S"); }

int main() {
    char nom[250];

    std::fputs(" Bonjour. Quel est ton nom ? \n", stdout);
    // Au plus 249 caractères de la ligne, sa fin de ligne gardée quand elle
    // tient. Quand l'entrée se termine avant tout caractère, ou ne peut pas
    // être lue, il n'y a pas de nom : le salut s'adresse à un nom vide.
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
