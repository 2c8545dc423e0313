// interclassement3 interclasse "triFus.f1" et "triFus.f2", deux fichiers dont
// les lignes sont triées selon leur deuxième mot, dans "triFus.f3". Chaque
// ligne écrite porte une étiquette qui nomme son fichier : " (fic1) " ou
// " (fic2) " quand une comparaison l'a placée, " [fic1] " ou " [fic2] " quand
// elle a été recopiée après la fin de l'autre fichier. À clés égales, la ligne
// du fichier 2 passe la première ; les lignes vides ne sont ni comptées ni
// écrites. Le programme affiche ensuite combien de lignes il a lues dans chaque
// fichier et combien il en a écrites. Série 3 : les fichiers et la console sont
// des flux C++, et chaque ligne de la console est envoyée dès qu'elle est
// finie.
//
// Un fichier qu'on ne peut pas ouvrir, lire, créer ou écrire termine le
// programme avec un message et le statut de sortie 1, comme le dit la page de
// manuel interclassement3(1) sous STATUT DE SORTIE.

#include <cerrno>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "common/latin1.h"
#include "interclassement/cle.h"
#include "interclassement/fichiers.h"

const char* const nomProgramme = "interclassement3";

std::string nomFic1, nomFic2, nomFic3;
std::string ligne1, ligne2;
// Les clés de ligne1 et ligne2, prises à la lecture de la ligne : des vues dans
// les lignes, qui restent telles quelles jusqu'à la lecture suivante.
std::string_view mot1, mot2;
int nbl1, nbl2, nbl3;
// L'indicateur de fin d'un fichier d'entrée : levé dès qu'une lecture a trouvé
// la fin du fichier avant tout caractère.
bool fin1, fin2;

// Lit la ligne suivante de fichier (nommé nom) dans ligne, sans sa fin de
// ligne, quelle que soit sa longueur, et rend true ; une dernière ligne sans
// fin de ligne est lue comme les autres. Quand la fin du fichier arrive avant
// tout caractère, ligne devient vide et le résultat est false. Une erreur de
// lecture, même au milieu d'une ligne, ou le manque de mémoire pour la ligne
// termine le programme. Les lignes écrites jusque-là dans sortie sont alors
// remises au fichier : chacune a été écrite en entier avant cette lecture, donc
// le fichier se termine par une ligne entière.
//
// std::getline met le flux en état bad quand la lecture échoue ou que la
// mémoire manque pour la ligne, et seulement en état fail à la fin du fichier ;
// un appel fait une fois la fin atteinte laisse ligne telle quelle : on la vide
// donc ici.
bool lireLigne(std::ifstream& fichier, const std::string& nom, std::string& ligne, std::ofstream& sortie) {
    if (std::getline(fichier, ligne)) return true;
    if (fichier.bad()) {
        const int numero = errno;
        sortie.flush();
        echec("erreur de lecture sur", nom, raisonEchec(numero));
    }
    ligne.clear();
    return false;
}

// Écrit etiquette, ligne et une fin de ligne dans le fichier de sortie, octet
// par octet, octet nul compris.
void ecrireLigne(std::ofstream& fichier, const char* etiquette, const std::string& ligne) {
    fichier << etiquette << ligne << '\n';
}

// Vrai quand la clé a se classe avant la clé b. Les clés se comparent selon les
// codes non signés de leurs caractères : les majuscules passent donc avant les
// minuscules, les lettres accentuées après les deux, et une clé qui est le
// début de l'autre est la plus petite.
bool avant(std::string_view a, std::string_view b) { return a < b; }

int main() {
    nomFic1 = "triFus.f1";
    nomFic2 = "triFus.f2";
    nomFic3 = "triFus.f3";
    nbl1 = 0;
    nbl2 = 0;
    nbl3 = 0;

    std::ifstream fic1, fic2;
    std::ofstream fic3;
    ouvrirEntree(fic1, nomFic1);
    ouvrirEntree(fic2, nomFic2);
    creerSortie(fic3, nomFic3, nomFic1, nomFic2);

    fin1 = !lireLigne(fic1, nomFic1, ligne1, fic3);
    if (ligne1.length() > 0) nbl1++;
    mot1 = cle(ligne1);
    fin2 = !lireLigne(fic2, nomFic2, ligne2, fic3);
    if (ligne2.length() > 0) nbl2++;
    mot2 = cle(ligne2);

    // Chaque fichier est trié : sa ligne courante a la plus petite clé des
    // lignes qui lui restent, et la plus petite des deux clés courantes est la
    // plus petite de toutes les lignes non encore écrites. Écrire cette ligne
    // et avancer dans son fichier garde la sortie triée. Quand un fichier est
    // fini, les lignes qui restent dans l'autre ont des clés au moins aussi
    // grandes que celle de toute ligne écrite : elles sont recopiées dans leur
    // ordre. La clé d'une ligne est prise une seule fois, à sa lecture : ses 20
    // premiers caractères, tout ce dont la comparaison a besoin.
    while (!fin1 && !fin2) {
        if (avant(mot1, mot2)) {
            if (ligne1.length() > 0) {
                ecrireLigne(fic3, " (fic1) ", ligne1);
                nbl3++;
            }
            fin1 = !lireLigne(fic1, nomFic1, ligne1, fic3);
            if (ligne1.length() > 0) nbl1++;
            mot1 = cle(ligne1);
        } else {
            if (ligne2.length() > 0) {
                ecrireLigne(fic3, " (fic2) ", ligne2);
                nbl3++;
            }
            fin2 = !lireLigne(fic2, nomFic2, ligne2, fic3);
            if (ligne2.length() > 0) nbl2++;
            mot2 = cle(ligne2);
        }
    }

    if (!fin1 && ligne1.length() > 0) {
        ecrireLigne(fic3, " (fic1) ", ligne1);
        nbl3++;
    }
    if (!fin2 && ligne2.length() > 0) {
        ecrireLigne(fic3, " (fic2) ", ligne2);
        nbl3++;
    }

    while (!fin1) {
        fin1 = !lireLigne(fic1, nomFic1, ligne1, fic3);
        if (ligne1.length() > 0) {
            nbl1++;
            ecrireLigne(fic3, " [fic1] ", ligne1);
            nbl3++;
        }
    }
    while (!fin2) {
        fin2 = !lireLigne(fic2, nomFic2, ligne2, fic3);
        if (ligne2.length() > 0) {
            nbl2++;
            ecrireLigne(fic3, " [fic2] ", ligne2);
            nbl3++;
        }
    }

    fic1.close();
    fic2.close();
    fermerSortie(fic3, nomFic3);

    std::cout << "    " << nbl1 << " lignes lues    sur " << nomFic1 << '\n' << std::flush;
    std::cout << "    " << nbl2 << " lignes lues    sur " << nomFic2 << '\n' << std::flush;
    std::cout << "    " << nbl3 << " lignes écrites sur "_latin1 << nomFic3 << '\n' << std::flush;
    return 0;
}
