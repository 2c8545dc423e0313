// interclassement2 merges "triFus.f1" and "triFus.f2", two files whose lines
// are sorted by their second word, into "triFus.f3". Every written line
// carries a tag naming its file: " (fic1) " or " (fic2) " when a comparison
// placed it, " [fic1] " or " [fic2] " when it was copied after the other file
// had ended. On equal keys the line of file 1 comes first; a blank line is a
// line like the others. The program then prints how many lines it read from
// each file and how many it wrote, each count in four characters. Series 2:
// C standard input-output, 32-bit integers.
//
// A file that cannot be opened, read, created or written ends the program
// with a message and exit status 1, as the manual page interclassement3(1)
// says under STATUT DE SORTIE.

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "common/format.h"
#include "common/latin1.h"
#include "interclassement/cle.h"
#include "interclassement/fichiers.h"

const char* const nomProgramme = "interclassement2";

// A line of an input file as getline leaves it: its characters at the front
// of a buffer that getline enlarges as needed, followed there by a zero byte
// that is not part of it. A line may hold zero bytes of its own, so it is
// known by its length.
struct Ligne {
    char* texte = nullptr;
    std::size_t capacite = 0;
    std::size_t longueur = 0;

    operator std::string_view() const { return {texte, longueur}; }
};

std::string nomFic1, nomFic2, nomFic3;
Ligne ligne1, ligne2;
// The keys of ligne1 and ligne2, taken when the line is read: views into the
// lines, which stay as they are until the next read.
std::string_view mot1, mot2;
int nbl1, nbl2, nbl3;
std::FILE *fic1, *fic2, *fic3;
// The end flag of an input file: on once bonneLecture has found the end of the
// file before any character.
bool fin1, fin2;

// Reads the next line of fichier (named nom) into ligne without its line end
// and returns 1; returns 0 when the end of the file comes before any
// character. A line is read whole whatever its length, and a last line without
// a line end is read like the others. A read error, even in the middle of a
// line, or no memory left for the line ends the program; the C library then
// writes out the lines merged so far, each written whole before this read.
//
// getline gives -1 at the end of the file, and also when reading fails or no
// memory is left for the line: only at the end of the file is the file's end
// flag on. A read that fails after some characters gives them as a line, with
// the file's error flag on; the line is cut, so it is not taken.
int bonneLecture(Ligne& ligne, std::FILE* fichier, const std::string& nom) {
    const ssize_t lus = ::getline(&ligne.texte, &ligne.capacite, fichier);
    if (std::ferror(fichier) || (lus < 0 && !std::feof(fichier))) echec("erreur de lecture sur", nom);
    if (lus < 0) return 0;
    ligne.longueur = static_cast<std::size_t>(lus);
    if (ligne.texte[ligne.longueur - 1] == '\n') ligne.longueur--;
    return 1;
}

// True when key a sorts after key b. Keys compare by the unsigned codes of
// their characters, so upper-case letters come before lower-case ones and
// accented letters after both, and a key that is a beginning of the other is
// the smaller.
bool apres(std::string_view a, std::string_view b) { return a > b; }

// Writes etiquette, ligne and a line end to the output file, byte for byte, a
// zero byte included. A failed write sets the file's error flag, which the
// program looks at when it closes the file.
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

    // Each file is sorted, so its current line has the smallest key of the
    // lines it has left, and the smaller of the two current keys is the
    // smallest of all the lines not yet written. Writing that line and moving
    // on in its file keeps the output sorted. When one file ends, the lines
    // left in the other have keys no smaller than any line written, so they
    // are copied in their order. The key of a line is taken once, when the
    // line is read: its first 20 characters, all that the comparison needs.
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
