/*
 * Turns an errno value into French text and classifies paths by what stat finds after following
 * symbolic links. The functions share no state of their own, but a failed stat overwrites errno,
 * so read an earlier cause before calling either path test.
 */
#include "interclassement/echec.h"

#include <sys/stat.h>

#include <cerrno>

#include "common/latin1.h"

std::string raisonEchec(int numero) {
    // Texts with accents go through _latin1; the plain ASCII ones have the same bytes in both
    // encodings.
    switch (numero) {
    case 0: return "cause inconnue";
    case ENOENT: return "fichier inexistant";
    case EACCES:
    case EPERM: return "permission refusée"_latin1;
    case EISDIR: return "c'est un répertoire"_latin1;
    case ENOTDIR: return "un élément du chemin n'est pas un répertoire"_latin1;
    case ELOOP: return "trop de liens symboliques";
    case ENAMETOOLONG: return "nom trop long";
    case EROFS: return "système de fichiers en lecture seule"_latin1;
    case ENOSPC: return "plus de place sur le disque";
    case EDQUOT: return "quota disque dépassé"_latin1;
    case EMFILE:
    case ENFILE: return "trop de fichiers ouverts";
    case ETXTBSY: return "fichier en cours d'utilisation";
    case EIO: return "erreur d'entrée-sortie"_latin1;
    case ENOMEM: return "mémoire insuffisante"_latin1;
    case EFBIG: return "fichier trop grand";
    case EOVERFLOW: return "fichier trop grand pour ce programme";
    case EINVAL: return "opération impossible sur ce fichier"_latin1;
    case ENXIO:
    case ENODEV: return "périphérique absent"_latin1;
    case EBUSY: return "fichier occupé"_latin1;
    case EINTR: return "opération interrompue"_latin1;
    case EPIPE: return "tube fermé par son lecteur"_latin1;
    case ESTALE:
    case ETIMEDOUT: return "fichier distant inaccessible";
    // An unlisted number stays identifiable: 8 gives "erreur système 8".
    default: return std::string("erreur système "_latin1) + std::to_string(numero);
    }
}

bool memeFichier(const std::string& nom1, const std::string& nom2) {
    struct stat etat1, etat2;
    // A name that doesn't exist yet, such as a new output, gives false here.
    if (::stat(nom1.c_str(), &etat1) != 0 || ::stat(nom2.c_str(), &etat2) != 0) return false;
    // Inode numbers are unique only within one device, so both must match; checking one file's
    // type then covers both.
    return S_ISREG(etat1.st_mode) && etat1.st_dev == etat2.st_dev && etat1.st_ino == etat2.st_ino;
}

bool repertoire(const std::string& nom) {
    struct stat etat;
    // etat is read only once stat has filled it.
    return ::stat(nom.c_str(), &etat) == 0 && S_ISDIR(etat.st_mode);
}
