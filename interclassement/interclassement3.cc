// interclassement3 merges "triFus.f1" and "triFus.f2", two files whose lines
// are sorted by their second word, into "triFus.f3". Every written line
// carries a tag naming its file: " (fic1) " or " (fic2) " when a comparison
// placed it, " [fic1] " or " [fic2] " when it was copied after the other file
// had ended. On equal keys the line of file 2 comes first; blank lines are
// neither counted nor written. The program then prints how many lines it read
// from each file and how many it wrote. Series 3: the files and the console
// are C++ streams, and each console line is flushed as it ends.
//
// A file that cannot be opened, read, created or written ends the program
// with a message and exit status 1, as the manual page interclassement3(1)
// says under STATUT DE SORTIE.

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
// The keys of ligne1 and ligne2, taken when the line is read: views into the
// lines, which stay as they are until the next read.
std::string_view mot1, mot2;
int nbl1, nbl2, nbl3;
// The end flag of an input file: on once a read has found the end of the file
// before any character.
bool fin1, fin2;

// Reads the next line of fichier (named nom) into ligne, without its line end,
// whatever its length, and returns true; a last line without a line end is
// read like the others. When the end of the file comes before any character,
// ligne becomes empty and the result is false. A read error, even in the
// middle of a line, or no memory left for the line ends the program. The
// lines written to sortie so far are then handed to the file: each was
// written whole before this read, so the file ends with a whole line.
//
// std::getline marks the stream bad when reading fails or no memory is left
// for the line, and only failed at the end of the file; a call made once the
// end has been reached leaves ligne as it was, so it is emptied here.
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

// Writes etiquette, ligne and a line end to the output file, byte for byte, a
// zero byte included.
void ecrireLigne(std::ofstream& fichier, const char* etiquette, const std::string& ligne) {
    fichier << etiquette << ligne << '\n';
}

// True when key a sorts before key b. Keys compare by the unsigned codes of
// their characters, so upper-case letters come before lower-case ones and
// accented letters after both, and a key that is a beginning of the other is
// the smaller.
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

    // Each file is sorted, so its current line has the smallest key of the
    // lines it has left, and the smaller of the two current keys is the
    // smallest of all the lines not yet written. Writing that line and moving
    // on in its file keeps the output sorted. When one file ends, the lines
    // left in the other have keys no smaller than any line written, so they
    // are copied in their order. The key of a line is taken once, when the
    // line is read: its first 20 characters, all that the comparison needs.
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
