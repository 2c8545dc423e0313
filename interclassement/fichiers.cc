#include "interclassement/fichiers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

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
    default: return std::string("erreur système "_latin1) + std::to_string(numero);
    }
}

void echec(const char* quoi, const std::string& nom, const std::string& raison) {
    std::fprintf(stderr, "%s : %s %s (%s)\n", nomProgramme, quoi, nom.c_str(), raison.c_str());
    std::exit(1);
}

bool memeFichier(const std::string& nom1, const std::string& nom2) {
    struct stat etat1, etat2;
    if (::stat(nom1.c_str(), &etat1) != 0 || ::stat(nom2.c_str(), &etat2) != 0) return false;
    return S_ISREG(etat1.st_mode) && etat1.st_dev == etat2.st_dev && etat1.st_ino == etat2.st_ino;
}

bool repertoire(const std::string& nom) {
    struct stat etat;
    return ::stat(nom.c_str(), &etat) == 0 && S_ISDIR(etat.st_mode);
}

void ouvrirEntree(std::FILE*& fichier, const std::string& nom) {
    fichier = std::fopen(nom.c_str(), "r");
    if (fichier == nullptr) echec("impossible d'ouvrir", nom);
    if (repertoire(nom)) echec("impossible d'ouvrir", nom, raisonEchec(EISDIR));
}

void ouvrirEntree(std::ifstream& fichier, const std::string& nom) {
    fichier.open(nom);
    if (!fichier) echec("impossible d'ouvrir", nom);
    if (repertoire(nom)) echec("impossible d'ouvrir", nom, raisonEchec(EISDIR));
}

namespace {

// Termine le programme quand la sortie nom mène à l'une des entrées.
void refuserEntree(const std::string& nom, const std::string& entree1, const std::string& entree2) {
    if (memeFichier(nom, entree1) || memeFichier(nom, entree2))
        echec("impossible de créer"_latin1, nom, "c'est aussi un fichier d'entrée"_latin1);
}

}  // namespace

// fopen crée un fichier absent avec les droits 0666 moins le masque.
void creerSortie(std::FILE*& fichier, const std::string& nom, const std::string& entree1, const std::string& entree2) {
    refuserEntree(nom, entree1, entree2);
    fichier = std::fopen(nom.c_str(), "w");
    if (fichier == nullptr) echec("impossible de créer"_latin1, nom);
    errno = 0;
}

// Un flux créerait un fichier absent avec les droits 0666 : le fichier est donc
// créé, ou vidé, ici avec 0664 (moins le masque) ; le flux l'ouvre ensuite tel
// qu'il est et écrit à sa fin.
void creerSortie(std::ofstream& fichier, const std::string& nom, const std::string& entree1,
                 const std::string& entree2) {
    refuserEntree(nom, entree1, entree2);
    const int descripteur = ::open(nom.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0664);
    if (descripteur < 0) echec("impossible de créer"_latin1, nom);
    ::close(descripteur);
    fichier.open(nom, std::ios::app);
    if (!fichier.is_open()) echec("impossible de créer"_latin1, nom);
    errno = 0;
}

// Une écriture ratée lève l'indicateur d'erreur du fichier et laisse sa cause
// dans errno ; la fermeture écrit ce qui est en attente, ce qui peut échouer à
// son tour.
void fermerSortie(std::FILE* fichier, const std::string& nom) {
    const bool ecritureRatee = std::ferror(fichier) != 0;
    if (std::fclose(fichier) != 0 || ecritureRatee) echec("erreur d'écriture sur"_latin1, nom);
}

void fermerSortie(std::ofstream& fichier, const std::string& nom) {
    fichier.close();
    if (!fichier) echec("erreur d'écriture sur"_latin1, nom);
}
