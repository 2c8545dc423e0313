// Why a file could not be opened, read, created or written, in French, for
// the messages of the merge programs.
#pragma once

#include <string>

// The reason for the system error number numero ("fichier inexistant" for
// ENOENT, "permission refusée" for EACCES, ...); "erreur système" and the
// number for one without a French text of its own, "cause inconnue" for 0.
std::string raisonEchec(int numero);

// True when both names lead to one existing regular file: the same file under
// another name, or through a link. Creating the output under such a name would
// empty an input before it is read. A device such as /dev/null behind both
// names is no such file: writing to it takes nothing from the input.
bool memeFichier(const std::string& nom1, const std::string& nom2);

// True when nom leads to a directory, which opens for reading but holds no
// lines.
bool repertoire(const std::string& nom);
