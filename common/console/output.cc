#include "common/console/output.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>

#include "common/console/host.h"
#include "common/console/reals.h"

namespace {

class OutputBuffer {
public:
    constexpr explicit OutputBuffer(int descriptor) : descriptor_(descriptor) {}
    ~OutputBuffer() { flush(); }

    // Copie les octets dans le tampon ; chaque fois que le tampon est plein et
    // qu'il reste des octets, les 128 octets sortent en une seule requête. Un
    // tampon qui vient de se remplir reste en attente jusqu'au prochain ajout
    // ou au prochain vidage.
    void append(std::string_view bytes) {
        while (bytes.size() > sizeof bytes_ - pending_) {
            const auto room = sizeof bytes_ - pending_;
            std::copy_n(bytes.data(), room, bytes_ + pending_);
            pending_ = sizeof bytes_;
            flush();
            bytes.remove_prefix(room);
        }
        std::copy_n(bytes.data(), bytes.size(), bytes_ + pending_);
        pending_ += bytes.size();
    }

    // Une seule requête d'écriture pour tout ce qui est en attente ; son
    // résultat n'est pas examiné.
    void flush() {
        if (pending_ == 0) return;
        ignoreBrokenPipes();
        const auto written = ::write(descriptor_, bytes_, pending_);
        static_cast<void>(written);
        pending_ = 0;
    }

private:
    int descriptor_;
    std::size_t pending_ = 0;
    char bytes_[128]{};
};

constinit OutputBuffer standardOutput{STDOUT_FILENO};
constinit OutputBuffer standardError{STDERR_FILENO};

}  // namespace

void writeText(const Chaine& texte) { standardOutput.append(texte.view()); }

void writeInteger(std::int16_t valeur) {
    char digits[8];
    const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<std::int32_t>(valeur)).ptr;
    standardOutput.append({digits, static_cast<std::size_t>(end - digits)});
}

void writeReal(double valeur) { writeText(realToText(valeur)); }

void writeLineEnd() { standardOutput.append("\n"); }

void flushOutput() { standardOutput.flush(); }

void writeErrorText(std::string_view bytes) { standardError.append(bytes); }

void flushErrorOutput() { standardError.flush(); }
