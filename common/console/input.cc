#include "common/console/input.h"

#include <unistd.h>

#include "common/console/reals.h"
#include "common/console/run_error.h"
#include "common/digit.h"

namespace {

class InputBuffer {
public:
    static constexpr int endOfInput = -1;

    // The next byte without taking it, refilling the buffer once when it has
    // been used up; endOfInput when the refill yields nothing.
    int peek() {
        if (position_ == end_) refill();
        return position_ == end_ ? endOfInput : static_cast<unsigned char>(bytes_[position_]);
    }

    void take() { ++position_; }

private:
    void refill() {
        const auto got = ::read(STDIN_FILENO, bytes_, sizeof bytes_);
        position_ = 0;
        end_ = got > 0 ? static_cast<int>(got) : 0;
    }

    char bytes_[128]{};
    int position_ = 0;
    int end_ = 0;
};

constinit InputBuffer standardInput;

void appendByte(Chaine& texte, int c) {
    const char byte = static_cast<char>(c);
    texte.append(std::string_view(&byte, 1));
}

// The input as one readReal call sees it: once the input has ended during the
// call, the call asks the system for nothing more, so that one end of input
// (one Ctrl-D at a terminal) ends the number.
class TokenInput {
public:
    int peek() {
        if (ended_) return InputBuffer::endOfInput;
        const int c = standardInput.peek();
        ended_ = c == InputBuffer::endOfInput;
        return c;
    }

    void take() { standardInput.take(); }

private:
    bool ended_ = false;
};

// Takes the run of digits at the front of the input into the token.
void takeDigits(TokenInput& input, Chaine& token) {
    for (int c = input.peek(); isDigit(c); c = input.peek()) {
        appendByte(token, c);
        input.take();
    }
}

// Takes a "+" or "-" at the front of the input into the token.
void takeSign(TokenInput& input, Chaine& token) {
    const int c = input.peek();
    if (c == '+' || c == '-') {
        appendByte(token, c);
        input.take();
    }
}

}  // namespace

Chaine readLine() {
    Chaine texte;
    // A carriage return is held back until the next byte shows it is not the
    // one that ends the line.
    bool heldReturn = false;
    for (int c = standardInput.peek(); c != InputBuffer::endOfInput && c != '\n'; c = standardInput.peek()) {
        standardInput.take();
        if (heldReturn) appendByte(texte, '\r');
        heldReturn = c == '\r';
        if (!heldReturn) appendByte(texte, c);
    }
    return texte;
}

void skipLine() {
    for (int c = standardInput.peek(); c != InputBuffer::endOfInput; c = standardInput.peek()) {
        standardInput.take();
        if (c == '\n') break;
    }
}

double readReal() {
    TokenInput input;
    int c = input.peek();
    while (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        input.take();
        c = input.peek();
    }

    Chaine token;
    takeSign(input, token);
    takeDigits(input, token);
    if (input.peek() == '.') {
        appendByte(token, '.');
        input.take();
        takeDigits(input, token);
    }
    if (c = input.peek(); c == 'E' || c == 'e') {
        appendByte(token, 'E');
        input.take();
        takeSign(input, token);
        takeDigits(input, token);
    }

    const auto conversion = textToReal(token);
    if (conversion.errorPosition != 0) runError(106);
    return conversion.value;
}
