// Les fichiers des programmes d'interclassement : ouvrir les entrées, créer et
// fermer la sortie, et la fin du programme quand l'une de ces opérations, ou
// une lecture, échoue.
#pragma once

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>

// Le nom du programme, qui commence ses messages ; chaque programme
// d'interclassement le définit.
extern const char* const nomProgramme;

// La raison de l'erreur système de numéro numero ("fichier inexistant" pour
// ENOENT, "permission refusée" pour EACCES, ...) ; "erreur système" et le
// numéro pour une erreur sans texte français propre, "cause inconnue" pour 0.
std::string raisonEchec(int numero);

// Termine le programme après l'échec d'une opération sur un fichier :
// "nomProgramme : quoi nom (raison)" sur la sortie d'erreur, statut de
// sortie 1. L'appelant a écrit les lignes déjà interclassées, ou les laisse à
// la bibliothèque C, qui vide les tampons de ses fichiers à la fin du
// programme.
[[noreturn]] void echec(const char* quoi, const std::string& nom, const std::string& raison = raisonEchec(errno));

// Vrai quand les deux noms mènent à un même fichier ordinaire existant : le
// même fichier sous un autre nom, ou par un lien. Créer la sortie sous un tel
// nom viderait une entrée avant sa lecture. Un périphérique comme /dev/null
// derrière les deux noms n'est pas un tel fichier : y écrire ne retire rien à
// l'entrée.
bool memeFichier(const std::string& nom1, const std::string& nom2);

// Vrai quand nom mène à un répertoire, qui s'ouvre en lecture mais ne contient
// aucune ligne.
bool repertoire(const std::string& nom);

// Ouvre en lecture le fichier d'entrée nom dans fichier. Un fichier qu'on ne
// peut pas ouvrir, ou qui est un répertoire, termine le programme.
void ouvrirEntree(std::FILE*& fichier, const std::string& nom);
void ouvrirEntree(std::ifstream& fichier, const std::string& nom);

// Crée le fichier de sortie nom, ou le vide s'il existe, et l'ouvre en écriture
// dans fichier ; entree1 et entree2 sont les noms des entrées, déjà ouvertes.
// Une sortie qu'on ne peut pas créer, ou qui mène à l'une des entrées, termine
// le programme et laisse cette entrée intacte. Un nouveau fichier reçoit les
// droits 0666 (FILE) ou 0664 (flux), moins le masque de création de fichiers.
// errno vaut ensuite 0, pour ne nommer que la cause d'une lecture ou d'une
// écriture qui échouerait plus tard.
void creerSortie(std::FILE*& fichier, const std::string& nom, const std::string& entree1, const std::string& entree2);
void creerSortie(std::ofstream& fichier, const std::string& nom, const std::string& entree1,
                 const std::string& entree2);

// Ferme le fichier de sortie nom ; une écriture qui a échoué en route, ou
// l'échec de l'écriture de ce qui restait en attente, termine le programme.
void fermerSortie(std::FILE* fichier, const std::string& nom);
void fermerSortie(std::ofstream& fichier, const std::string& nom);
