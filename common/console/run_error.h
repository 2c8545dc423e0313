// La fin sur erreur d'exécution de la série 1.
#pragma once

// Écrit "Run time error  <numero> at 0x00000000" et une fin de ligne sur la
// sortie standard, après tout ce qui y est encore en attente, puis la ligne de
// trace "  0x00000000" sur la sortie d'erreur, et termine le processus avec
// numero comme statut de sortie. Les adresses sont des zéros : le compte rendu
// ne nomme aucune adresse de code.
[[noreturn]] void runError(int numero);
