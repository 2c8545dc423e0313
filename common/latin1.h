// The programs print ISO 8859-1 bytes while their sources are UTF-8. A text
// written with the suffix _latin1 ("taches à répartir."_latin1) is converted at
// compile time: "à" becomes the single byte 0xE0. A character outside ISO 8859-1
// in such a text stops the build.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

// A converted text: its bytes live as long as the program, followed by a zero
// byte, so it serves both as a view and as a C string.
struct Latin1 {
    const char* bytes;
    std::size_t size;

    constexpr operator std::string_view() const { return {bytes, size}; }
    constexpr operator const char*() const { return bytes; }
    operator std::string() const { return {bytes, size}; }
};

namespace latin1_detail {

template <std::size_t N>
struct Utf8 {
    char bytes[N]{};
    consteval Utf8(const char (&text)[N]) {
        for (std::size_t i = 0; i < N; ++i) bytes[i] = text[i];
    }
};

// Deliberately not constexpr: the conversion runs at compile time, where
// calling it is an error that stops the build and names it. A throw would do
// the same, but needs exceptions, which the WebAssembly build leaves out.
void characterOutsideIso8859_1InALatin1Text();

consteval bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

template <Utf8 text>
consteval std::size_t decodedLength() {
    std::size_t length = 0;
    for (std::size_t i = 0; i + 1 < sizeof text.bytes; ++i)
        if (!isContinuation(text.bytes[i])) ++length;
    return length;
}

template <Utf8 text>
consteval auto decode() {
    std::array<char, decodedLength<text>() + 1> out{};
    std::size_t n = 0;
    for (std::size_t i = 0; i + 1 < sizeof text.bytes; ++i) {
        const auto lead = static_cast<unsigned char>(text.bytes[i]);
        if (lead < 0x80) {
            out[n++] = static_cast<char>(lead);
        } else if ((lead == 0xC2 || lead == 0xC3) && i + 2 < sizeof text.bytes &&
                   isContinuation(text.bytes[i + 1])) {
            const auto next = static_cast<unsigned char>(text.bytes[++i]);
            out[n++] = static_cast<char>(((lead & 0x1F) << 6) | (next & 0x3F));
        } else {
            characterOutsideIso8859_1InALatin1Text();
        }
    }
    return out;
}

template <Utf8 text>
inline constexpr auto converted = decode<text>();

}  // namespace latin1_detail

template <latin1_detail::Utf8 text>
constexpr Latin1 operator""_latin1() {
    const auto& bytes = latin1_detail::converted<text>;
    return {bytes.data(), bytes.size() - 1};
}
