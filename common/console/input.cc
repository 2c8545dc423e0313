#include "common/console/input.h"

#include <unistd.h>

#include "common/console/reals.h"
#include "common/console/run_error.h"
#include "common/digit.h"

namespace {

class InputBuffer {
public:
    static constexpr int endOfInput = -1;

    // L'octet suivant sans le prendre, en remplissant à nouveau le tampon une
    // fois quand il est épuisé ; endOfInput quand le remplissage ne donne rien,
    // et à partir de là sans redemander. Un tube ou un fichier ne ferait que
    // répondre à nouveau par la fin, mais un terminal donne une fin par Ctrl-D
    // puis attend : si la fin n'était pas définitive, le skipLine qui suit une
    // lecture qui l'a rencontrée attendrait un autre Ctrl-D.
    int peek() {
        if (position_ == end_ && !ended_) refill();
        return position_ == end_ ? endOfInput : static_cast<unsigned char>(bytes_[position_]);
    }

    void take() { ++position_; }

private:
    void refill() {
        const auto got = ::read(STDIN_FILENO, bytes_, sizeof bytes_);
        position_ = 0;
        end_ = got > 0 ? static_cast<int>(got) : 0;
        ended_ = end_ == 0;
    }

    char bytes_[128]{};
    int position_ = 0;
    int end_ = 0;
    bool ended_ = false;
};

constinit InputBuffer standardInput;

void appendByte(Chaine& texte, int c) {
    const char byte = static_cast<char>(c);
    texte.append(std::string_view(&byte, 1));
}

// Prend la suite de chiffres en tête de l'entrée et l'ajoute à token.
void takeDigits(Chaine& token) {
    for (int c = standardInput.peek(); isDigit(c); c = standardInput.peek()) {
        appendByte(token, c);
        standardInput.take();
    }
}

// Prend un "+" ou un "-" en tête de l'entrée et l'ajoute à token.
void takeSign(Chaine& token) {
    const int c = standardInput.peek();
    if (c == '+' || c == '-') {
        appendByte(token, c);
        standardInput.take();
    }
}

}  // namespace

Chaine readLine() {
    Chaine texte;
    // Un retour chariot est mis de côté jusqu'à ce que l'octet suivant montre
    // que ce n'est pas celui qui termine la ligne.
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
    int c = standardInput.peek();
    while (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        standardInput.take();
        c = standardInput.peek();
    }

    Chaine token;
    takeSign(token);
    takeDigits(token);
    if (standardInput.peek() == '.') {
        appendByte(token, '.');
        standardInput.take();
        takeDigits(token);
    }
    if (c = standardInput.peek(); c == 'E' || c == 'e') {
        appendByte(token, 'E');
        standardInput.take();
        takeSign(token);
        takeDigits(token);
    }

    const auto conversion = textToReal(token);
    if (conversion.errorPosition != 0) runError(106);
    return conversion.value;
}
