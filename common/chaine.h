// Chaine, the series-1 text: a length from 0 to 255 and that many bytes. Every
// way of building or growing one cuts it at 255 bytes, so no series-1 text is
// ever longer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "common/latin1.h"

class Chaine {
public:
    static constexpr int capacity = 255;

    constexpr Chaine() = default;
    // Texts written in the source come in through _latin1, never as raw UTF-8.
    constexpr Chaine(Latin1 text) : Chaine(std::string_view(text)) {}
    constexpr explicit Chaine(std::string_view bytes) { append(bytes); }

    constexpr int length() const { return length_; }
    constexpr std::string_view view() const { return {bytes_, length_}; }

    // Appends as much of the bytes as the 255-byte limit allows.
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
