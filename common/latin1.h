// Les programmes écrivent des octets ISO 8859-1 alors que leurs sources sont en
// UTF-8. Un texte écrit avec le suffixe _latin1 ("taches à répartir."_latin1)
// est converti à la compilation : "à" devient l'octet unique 0xE0. Un caractère
// hors d'ISO 8859-1 dans un tel texte arrête la compilation.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

// Un texte converti : ses octets, suivis d'un octet nul, vivent aussi longtemps
// que le programme ; il sert donc à la fois de vue et de chaîne C.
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

// Volontairement pas constexpr : la conversion a lieu à la compilation, où
// l'appeler est une erreur qui arrête la compilation et la nomme. Un throw
// ferait de même, mais demande les exceptions, que la version WebAssembly
// laisse de côté.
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
