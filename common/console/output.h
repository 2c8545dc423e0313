// Series-1 console output. Standard output and standard error each have a
// 128-byte buffer; bytes leave only when a buffer is full and more must go in,
// or when it is flushed, each time in one write request on the descriptor.
// Bytes go out exactly as stored. A failing write request is not detected: its
// bytes are lost and the program carries on (a closed reader does not stop it).
// At the normal end of the program whatever is pending is written out.
#pragma once

#include <concepts>
#include <cstdint>
#include <string_view>

#include "common/chaine.h"

// Appends the text's bytes to standard output.
void writeText(const Chaine& texte);
// Appends the decimal form of valeur: "0", "7", "-32768"; no blank around it.
void writeInteger(std::int16_t valeur);
// Appends the 23-character form of valeur (realToText).
void writeReal(double valeur);
// Appends one line feed.
void writeLineEnd();
// Hands all pending bytes of standard output to descriptor 1 in one request.
void flushOutput();

// Standard error, used by the run-time error report.
void writeErrorText(std::string_view bytes);
void flushErrorOutput();

// A write statement: texts, integers and reals written in order, then a line
// end, then a flush. writeLine(" Table de "_latin1, NBCHOISI) is one statement.
template <typename... Items>
void writeLine(const Items&... items);

// A write statement that leaves its line open, for a prompt: the items, then a
// flush, so that the prompt is out before the program waits.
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
    else
        static_assert(sizeof(Item) == 0, "a write statement takes Chaine texts, int16_t and double");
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
