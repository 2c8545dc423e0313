// readLine, skipLine and readReal on any input, fed through descriptor 0 as a
// program gets it. The first byte of the data chooses up to four operations
// (two bits each: line, skip, real, real); the rest is the input, written into
// a pipe whose reading end becomes descriptor 0. Each result is compared with
// a plain model of the input as a sequence of bytes: a line stops before its
// line feed and keeps 255 bytes without the carriage return that ends it; a
// number is the longest token of the form [sign] digits [. digits]
// [E [sign] digits] after blanks and line ends. A token that readReal would
// reject ends the program (run-time error 106), so the operations stop there.
// Afterwards the rest of the input is read line by line; then more bytes put
// on descriptor 0 must go unread, since the end of input is final.
//
// The end of input is final for the rest of a run, and here each input is a
// run of its own: so the harness compiles the input routines into itself
// instead of taking them from the library, and gives each input a fresh input
// buffer.

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/console/input.cc"
#include "common/console/input.h"
#include "common/console/reals.h"
#include "common/digit.h"
#include "fuzz/check.h"

namespace {

// The part of the input the program has not taken yet.
class Model {
public:
    explicit Model(std::string_view input) : rest_(input) {}

    bool ended() const { return rest_.empty(); }

    Chaine line() const {
        std::string_view line = rest_.substr(0, rest_.find('\n'));
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return Chaine(line);
    }

    void takeLine() { rest_.remove_prefix(std::min(rest_.find('\n'), rest_.size())); }

    void skipLine() {
        const auto end = rest_.find('\n');
        rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    }

    // Takes the blanks and the token of a number and returns the token.
    Chaine takeToken() {
        while (!rest_.empty() && (next() == ' ' || next() == '\t' || next() == '\r' || next() == '\n'))
            rest_.remove_prefix(1);
        Chaine token;
        takeSign(token);
        takeDigits(token);
        if (next() == '.') {
            take(token, '.');
            takeDigits(token);
        }
        if (next() == 'E' || next() == 'e') {
            take(token, 'E');
            takeSign(token);
            takeDigits(token);
        }
        return token;
    }

private:
    int next() const { return rest_.empty() ? -1 : static_cast<unsigned char>(rest_.front()); }

    void take(Chaine& token, char as) {
        token.append(std::string_view(&as, 1));
        rest_.remove_prefix(1);
    }

    void takeSign(Chaine& token) {
        if (next() == '+' || next() == '-') take(token, static_cast<char>(next()));
    }

    void takeDigits(Chaine& token) {
        while (isDigit(next())) take(token, static_cast<char>(next()));
    }

    std::string_view rest_;
};

// Makes the input the program's descriptor 0, as a pipe that ends after it;
// the pipe holds 64 KiB, the most a harness input brings.
void feedStandardInput(std::string_view input) {
    int ends[2];
    CHECK(::pipe(ends) == 0);
    CHECK(::write(ends[1], input.data(), input.size()) == static_cast<ssize_t>(input.size()));
    ::close(ends[1]);
    CHECK(::dup2(ends[0], STDIN_FILENO) == STDIN_FILENO);
    ::close(ends[0]);
}

void checkLine(Model& model) {
    CHECK(readLine() == model.line());
    model.takeLine();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > 65537) return -1;
    const unsigned operations = data[0];
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    feedStandardInput(input);
    standardInput = InputBuffer();
    Model model(input);

    for (int step = 0; step < 4; ++step) {
        const unsigned operation = operations >> (2 * step) & 3;
        if (operation == 0) {
            checkLine(model);
        } else if (operation == 1) {
            skipLine();
            model.skipLine();
        } else {
            Model taken = model;
            const auto expected = textToReal(taken.takeToken());
            if (expected.errorPosition != 0) break;
            model = taken;
            const double value = readReal();
            CHECK(std::memcmp(&value, &expected.value, sizeof value) == 0);
        }
    }

    while (!model.ended()) {
        checkLine(model);
        skipLine();
        model.skipLine();
    }
    CHECK(readLine() == Chaine());
    feedStandardInput("more\n");
    CHECK(readLine() == Chaine());
    skipLine();
    char unread[8];
    CHECK(::read(STDIN_FILENO, unread, sizeof unread) == 5);
    return 0;
}
