// The files of the merge programs: opening the inputs, creating and closing
// the output, and the end of the program when one of these, or a read, fails.
#pragma once

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>

// The program's name, which begins its messages; each merge program defines
// it.
extern const char* const nomProgramme;

// The reason for the system error number numero ("fichier inexistant" for
// ENOENT, "permission refusée" for EACCES, ...); "erreur système" and the
// number for one without a French text of its own, "cause inconnue" for 0.
std::string raisonEchec(int numero);

// Ends the program after a failed file operation: "nomProgramme : quoi nom
// (raison)" on standard error, exit status 1. The caller has written out the
// lines merged so far, or leaves them to the C library, which writes out its
// own files at exit.
[[noreturn]] void echec(const char* quoi, const std::string& nom, const std::string& raison = raisonEchec(errno));

// True when both names lead to one existing regular file: the same file under
// another name, or through a link. Creating the output under such a name would
// empty an input before it is read. A device such as /dev/null behind both
// names is no such file: writing to it takes nothing from the input.
bool memeFichier(const std::string& nom1, const std::string& nom2);

// True when nom leads to a directory, which opens for reading but holds no
// lines.
bool repertoire(const std::string& nom);

// Opens the input file nom for reading into fichier. A file that cannot be
// opened, or is a directory, ends the program.
void ouvrirEntree(std::FILE*& fichier, const std::string& nom);
void ouvrirEntree(std::ifstream& fichier, const std::string& nom);

// Creates the output file nom, or empties it when it exists, and opens it for
// writing into fichier; entree1 and entree2 are the names of the inputs,
// already open. An output that cannot be created, or that leads to one of the
// inputs, ends the program and leaves that input whole. A new file gets the
// permission bits 0666 (FILE) or 0664 (stream), less the file-creation mask.
// errno is then 0, so that it names the cause of a later failed read or write
// only.
void creerSortie(std::FILE*& fichier, const std::string& nom, const std::string& entree1, const std::string& entree2);
void creerSortie(std::ofstream& fichier, const std::string& nom, const std::string& entree1,
                 const std::string& entree2);

// Closes the output file nom; a write that failed on the way, or a failure to
// write out what was pending, ends the program.
void fermerSortie(std::FILE* fichier, const std::string& nom);
void fermerSortie(std::ofstream& fichier, const std::string& nom);
