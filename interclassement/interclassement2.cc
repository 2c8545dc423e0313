// interclassement2 interclasse "triFus.f1" et "triFus.f2", deux fichiers dont
// les lignes sont triées selon leur deuxième mot, dans "triFus.f3". Chaque
// ligne écrite porte une étiquette qui nomme son fichier : " (fic1) " ou
// " (fic2) " quand une comparaison l'a placée, " [fic1] " ou " [fic2] " quand
// elle a été recopiée après la fin de l'autre fichier. À clés égales, la ligne
// du fichier 1 passe la première ; une ligne vide est une ligne comme les
// autres. Le programme affiche ensuite combien de lignes il a lues dans chaque
// fichier et combien il en a écrites, chaque nombre sur quatre caractères.
// Série 2 : entrées-sorties standard du C, entiers sur 32 bits.
//
// Un fichier qu'on ne peut pas ouvrir, lire, créer ou écrire termine le
// programme avec un message et le statut de sortie 1, comme le dit la page de
// manuel interclassement3(1) sous STATUT DE SORTIE.

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "common/format.h"
#include "common/latin1.h"
#include "interclassement/cle.h"
#include "interclassement/fichiers.h"

const char* const nomProgramme = "interclassement2";

// Une ligne d'un fichier d'entrée telle que getline la laisse : ses caractères
// au début d'un tampon que getline agrandit au besoin, suivis d'un octet nul
// qui n'en fait pas partie. Une ligne peut contenir ses propres octets nuls :
// on la connaît donc par sa longueur.
struct Ligne {
    char* texte = nullptr;
    std::size_t capacite = 0;
    std::size_t longueur = 0;

    operator std::string_view() const { return {texte, longueur}; }
};

std::string nomFic1, nomFic2, nomFic3;
Ligne ligne1, ligne2;
// Les clés de ligne1 et ligne2, prises à la lecture de la ligne : des vues dans
// les lignes, qui restent telles quelles jusqu'à la lecture suivante.
std::string_view mot1, mot2;
int nbl1, nbl2, nbl3;
std::FILE *fic1, *fic2, *fic3;
// L'indicateur de fin d'un fichier d'entrée : levé dès que bonneLecture a
// trouvé la fin du fichier avant tout caractère.
bool fin1, fin2;

// Lit la ligne suivante de fichier (nommé nom) dans ligne, sans sa fin de
// ligne, et rend 1 ; rend 0 quand la fin du fichier arrive avant tout
// caractère. Une ligne est lue en entier quelle que soit sa longueur, et une
// dernière ligne sans fin de ligne est lue comme les autres. Une erreur de
// lecture, même au milieu d'une ligne, ou le manque de mémoire pour la ligne
// termine le programme ; la bibliothèque C écrit alors les lignes déjà
// interclassées, chacune écrite en entier avant cette lecture.
//
// getline rend -1 à la fin du fichier, mais aussi quand la lecture échoue ou
// que la mémoire manque pour la ligne : seule la fin du fichier lève son
// indicateur de fin. Une lecture qui échoue après quelques caractères les donne
// comme une ligne, avec l'indicateur d'erreur du fichier levé ; cette ligne est
// coupée, on ne la prend donc pas.
int bonneLecture(Ligne& ligne, std::FILE* fichier, const std::string& nom) {
    const ssize_t lus = ::getline(&ligne.texte, &ligne.capacite, fichier);
    if (std::ferror(fichier) || (lus < 0 && !std::feof(fichier))) echec("erreur de lecture sur", nom);
    if (lus < 0) return 0;
    ligne.longueur = static_cast<std::size_t>(lus);
    if (ligne.texte[ligne.longueur - 1] == '\n') ligne.longueur--;
    return 1;
}

// Vrai quand la clé a se classe après la clé b. Les clés se comparent selon les
// codes non signés de leurs caractères : les majuscules passent donc avant les
// minuscules, les lettres accentuées après les deux, et une clé qui est le
// début de l'autre est la plus petite.
bool apres(std::string_view a, std::string_view b) { return a > b; }

// Écrit etiquette, ligne et une fin de ligne dans le fichier de sortie, octet
// par octet, octet nul compris. Une écriture ratée lève l'indicateur d'erreur
// du fichier, que le programme consulte en fermant le fichier.
void ecrireLigne(const char* etiquette, const Ligne& ligne) {
    std::fputs(etiquette, fic3);
    std::fwrite(ligne.texte, 1, ligne.longueur, fic3);
    std::fputc('\n', fic3);
}

int main() {
    nomFic1 = "triFus.f1";
    nomFic2 = "triFus.f2";
    nomFic3 = "triFus.f3";
    nbl1 = 0;
    nbl2 = 0;
    nbl3 = 0;

    ouvrirEntree(fic1, nomFic1);
    ouvrirEntree(fic2, nomFic2);
    creerSortie(fic3, nomFic3, nomFic1, nomFic2);

    fin1 = false;
    fin2 = false;
    if (bonneLecture(ligne1, fic1, nomFic1) == 1) {
        nbl1++;
        mot1 = cle(ligne1);
    } else {
        ligne1.longueur = 0;
        fin1 = true;
    }
    if (bonneLecture(ligne2, fic2, nomFic2) == 1) {
        nbl2++;
        mot2 = cle(ligne2);
    } else {
        ligne2.longueur = 0;
        fin2 = true;
    }

    // Chaque fichier est trié : sa ligne courante a la plus petite clé des
    // lignes qui lui restent, et la plus petite des deux clés courantes est la
    // plus petite de toutes les lignes non encore écrites. Écrire cette ligne
    // et avancer dans son fichier garde la sortie triée. Quand un fichier est
    // fini, les lignes qui restent dans l'autre ont des clés au moins aussi
    // grandes que celle de toute ligne écrite : elles sont recopiées dans leur
    // ordre. La clé d'une ligne est prise une seule fois, à sa lecture : ses 20
    // premiers caractères, tout ce dont la comparaison a besoin.
    while (!fin1 && !fin2) {
        if (apres(mot1, mot2)) {
            ecrireLigne(" (fic2) ", ligne2);
            nbl3++;
            if (bonneLecture(ligne2, fic2, nomFic2) == 1) {
                nbl2++;
                mot2 = cle(ligne2);
            } else {
                ligne2.longueur = 0;
                fin2 = true;
            }
        } else {
            ecrireLigne(" (fic1) ", ligne1);
            nbl3++;
            if (bonneLecture(ligne1, fic1, nomFic1) == 1) {
                nbl1++;
                mot1 = cle(ligne1);
            } else {
                ligne1.longueur = 0;
                fin1 = true;
            }
        }
    }

    if (!fin1) {
        ecrireLigne(" (fic1) ", ligne1);
        nbl3++;
    }
    if (!fin2) {
        ecrireLigne(" (fic2) ", ligne2);
        nbl3++;
    }

    while (!fin1) {
        if (bonneLecture(ligne1, fic1, nomFic1) == 1) {
            nbl1++;
            ecrireLigne(" [fic1] ", ligne1);
            nbl3++;
        } else {
            fin1 = true;
        }
    }
    while (!fin2) {
        if (bonneLecture(ligne2, fic2, nomFic2) == 1) {
            nbl2++;
            ecrireLigne(" [fic2] ", ligne2);
            nbl3++;
        } else {
            fin2 = true;
        }
    }

    std::fclose(fic1);
    std::fclose(fic2);
    fermerSortie(fic3, nomFic3);

    std::printf("    %s lignes lues    sur %s\n", formatEntier(nbl1, 4).c_str(), nomFic1.c_str());
    std::printf("    %s lignes lues    sur %s\n", formatEntier(nbl2, 4).c_str(), nomFic2.c_str());
    std::printf("    %s lignes écrites sur %s\n"_latin1, formatEntier(nbl3, 4).c_str(), nomFic3.c_str());
    return 0;
}
