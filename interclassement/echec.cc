#include "interclassement/echec.h"

#include <cerrno>

#include "common/latin1.h"

std::string raisonEchec(int numero) {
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
    default: return std::string("erreur système "_latin1) + std::to_string(numero);
    }
}
