// A series-1 program for the tests of the console layer. Each word of its
// command line names one operation, run in order:
//   line     readLine, then writes "[" the text "]" as one statement
//   skip     skipLine
//   real     readReal, then writes the real as one statement
//   prompt   writes "? " as a statement without line end
//   partial  writes "partial" and does not flush it
//   long     one statement of 300 bytes: 255 "a", 45 "b" and no line end
//   int:N    writes N with writeInteger as one statement
//   args     writes argumentCount and every argumentText up to one past it

#include <cstdlib>
#include <string>
#include <string_view>

#include "common/console/arguments.h"
#include "common/console/input.h"
#include "common/console/output.h"

int main(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view operation = argv[i];
        if (operation == "line") {
            writeLine("["_latin1, readLine(), "]"_latin1);
        } else if (operation == "skip") {
            skipLine();
        } else if (operation == "real") {
            writeLine(readReal());
        } else if (operation == "prompt") {
            writePrompt("? "_latin1);
        } else if (operation == "partial") {
            writeText("partial"_latin1);
        } else if (operation == "long") {
            writePrompt(Chaine(std::string(255, 'a')), Chaine(std::string(45, 'b')));
        } else if (operation.starts_with("int:")) {
            writeLine(static_cast<std::int16_t>(std::atoi(argv[i] + 4)));
        } else if (operation == "args") {
            writeLine(static_cast<std::int16_t>(argumentCount()));
            for (int k = 1; k <= argumentCount() + 1; ++k) writeLine("["_latin1, argumentText(k), "]"_latin1);
        }
    }
}
