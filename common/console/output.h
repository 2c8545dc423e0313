// Sortie console de la série 1. La sortie standard et la sortie d'erreur ont
// chacune un tampon de 128 octets ; les octets n'en sortent que quand un tampon
// est plein et qu'il faut en mettre d'autres, ou quand on le vide, chaque fois
// en une seule requête d'écriture sur le descripteur. Les octets sortent
// exactement tels qu'ils sont rangés. Une requête d'écriture qui échoue n'est
// pas détectée : ses octets sont perdus et le programme continue (un lecteur
// fermé ne l'arrête pas). À la fin normale du programme, tout ce qui est en
// attente est écrit.
#pragma once

#include <concepts>
#include <cstdint>
#include <string_view>

#include "common/chaine.h"

// Ajoute les octets du texte à la sortie standard.
void writeText(const Chaine& texte);
// Ajoute la forme décimale de valeur : "0", "7", "-32768" ; pas de blanc
// autour.
void writeInteger(std::int16_t valeur);
// Ajoute la forme sur 23 caractères de valeur (realToText).
void writeReal(double valeur);
// Ajoute une fin de ligne.
void writeLineEnd();
// Remet tous les octets en attente de la sortie standard au descripteur 1, en
// une seule requête.
void flushOutput();

// La sortie d'erreur, utilisée par le compte rendu d'erreur d'exécution.
void writeErrorText(std::string_view bytes);
void flushErrorOutput();

// Une instruction d'écriture : textes, entiers et réels écrits dans l'ordre,
// puis une fin de ligne, puis le tampon vidé.
// writeLine(" Table de "_latin1, NBCHOISI) est une seule instruction.
template <typename... Items>
void writeLine(const Items&... items);

// Une instruction d'écriture qui laisse sa ligne ouverte, pour une invite : les
// éléments, puis le tampon vidé, pour que l'invite soit sortie avant que le
// programme n'attende.
template <typename... Items>
void writePrompt(const Items&... items);

namespace output_detail {

template <typename Item>
void writeItem(const Item& item) {
    if constexpr (std::same_as<Item, std::int16_t>)
        writeInteger(item);
    else if constexpr (std::same_as<Item, double>)
        writeReal(item);
    else if constexpr (std::convertible_to<Item, Chaine>)
        writeText(item);
    else if constexpr (std::convertible_to<Item, const char*>)
        static_assert(sizeof(Item) == 0, "un texte entre guillemets s'écrit avec _latin1 : \"Fin\"_latin1");
    else if constexpr (std::integral<Item>)
        static_assert(sizeof(Item) == 0, "un entier s'écrit en std::int16_t");
    else
        static_assert(sizeof(Item) == 0, "une instruction d'écriture prend des textes Chaine, des std::int16_t et des double");
}

}  // namespace output_detail

template <typename... Items>
void writeLine(const Items&... items) {
    (output_detail::writeItem(items), ...);
    writeLineEnd();
    flushOutput();
}

template <typename... Items>
void writePrompt(const Items&... items) {
    (output_detail::writeItem(items), ...);
    flushOutput();
}
