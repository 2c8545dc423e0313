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

    // Copies the bytes in; each time the buffer is full and bytes remain, the
    // full 128 bytes go out in one request. A buffer that has just become full
    // stays pending until the next append or flush.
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

    // One write request for everything pending; its outcome is not examined.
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
