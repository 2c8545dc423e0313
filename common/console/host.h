// Ce que la couche console de la série 1 demande au système sur lequel elle
// tourne. Chaque hôte répond dans son propre fichier, que la construction
// choisit : console/host.cc pour Linux, web/support/wasi_console.cc pour un
// programme WebAssembly.
#pragma once

// La ligne de commande : combien de mots, le nom du programme d'abord, et les
// mots.
struct CommandLine {
    int count = 0;
    char** words = nullptr;
};

CommandLine commandLine();

// Fait qu'une écriture dans un tube dont le lecteur est parti échoue comme
// toute autre écriture ratée, au lieu de terminer le processus par un signal.
// Appelée avant chaque requête d'écriture ; le premier appel fait le travail.
void ignoreBrokenPipes();
