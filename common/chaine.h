// Chaine, la chaîne de la série 1 : une longueur de 0 à 255 et autant d'octets.
// Toute façon d'en construire ou d'en allonger une la coupe à 255 octets :
// aucune chaîne de la série 1 n'est donc jamais plus longue.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "common/latin1.h"

class Chaine {
public:
    static constexpr int capacity = 255;

    constexpr Chaine() = default;
    // Un texte écrit dans le source entre par _latin1, jamais en UTF-8 brut.
    constexpr Chaine(Latin1 text) : Chaine(std::string_view(text)) {}
    constexpr explicit Chaine(std::string_view bytes) { append(bytes); }

    constexpr int length() const { return length_; }
    constexpr std::string_view view() const { return {bytes_, length_}; }

    // Ajoute autant de ces octets que la limite de 255 octets le permet.
    constexpr void append(std::string_view more) {
        const auto room = static_cast<std::size_t>(capacity - length_);
        const auto taken = std::min(room, more.size());
        std::copy_n(more.data(), taken, bytes_ + length_);
        length_ = static_cast<std::uint8_t>(length_ + taken);
    }

    friend constexpr bool operator==(const Chaine& a, const Chaine& b) { return a.view() == b.view(); }

private:
    std::uint8_t length_ = 0;
    char bytes_[capacity]{};
};
