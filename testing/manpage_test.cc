// Runs the examples of the manual pages and compares them with what the
// programs print, so that a page never shows an output the programs do not
// give. An example is a terminal transcript between .EX and .EE in the
// EXEMPLE section of a page, read as follows:
//   - a line "$ command" is what the user types at the shell; the lines up to
//     the next such line are what the terminal shows in answer;
//   - the command runs a program with the words after its name as arguments,
//     or is "cat NAME" (before NAME exists: the file the example starts from,
//     which is the file exemple/NAME of the page's directory when there is
//     one; afterwards: what the file holds), "rm NAME", or "echo $?" (the
//     exit status of the last program);
//   - in the lines a program shows, text in bold (\fB...\fR) is typed by the
//     user: it and the line end after it are the program's standard input,
//     and no part of its output;
//   - what a program writes on standard error is shown after its standard
//     output;
//   - the roff escapes are \fB, \fR, \- (a minus), \e (a backslash) and \&
//     (nothing; it keeps a final blank visible).
// The programs run at 09:05:42 UTC on 7 March 2004, so the dates, times and
// random draws of the pages are those of that second. Pages are UTF-8 and the
// programs write ISO 8859-1: outputs are compared once converted. The build
// names the pages (MANUAL_PAGES, paths from the top of the tree separated by
// blanks).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "testing/driver.h"

namespace {

const long long exampleTime = 1078650342;  // 2004-03-07 09:05:42 UTC

std::string toUtf8(const std::string& latin1) {
    std::string utf8;
    for (const unsigned char c : latin1) {
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else {
            utf8 += static_cast<char>(0xC0 | c >> 6);
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

// The pages hold only characters of ISO 8859-1, whose UTF-8 forms have at
// most two bytes.
std::string toLatin1(const std::string& utf8) {
    std::string latin1;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0xC0 && i + 1 < utf8.size()) {
            latin1 += static_cast<char>((c & 0x03) << 6 | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
        } else {
            latin1 += static_cast<char>(c);
        }
    }
    return latin1;
}

std::string contents(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// A line of an example with its escapes resolved: the text as the terminal
// shows it, and the part of it the user typed.
struct Line {
    std::string shown;
    std::string typed;
    std::string printed;  // shown, less what was typed
};

Line readLine(const std::string& source) {
    Line line;
    bool bold = false;
    for (std::size_t i = 0; i < source.size(); ++i) {
        std::string text(1, source[i]);
        if (source[i] == '\\') {
            const std::string escape = source.substr(i + 1, 2);
            if (escape == "fB" || escape == "fR") {
                bold = escape == "fB";
                i += 2;
                continue;
            }
            const char next = i + 1 < source.size() ? source[i + 1] : '\0';
            if (next == '-') text = "-";
            else if (next == 'e') text = "\\";
            else if (next == '&') text = "";
            else ADD_FAILURE() << "unexpected escape in example line: " << source;
            ++i;
        }
        line.shown += text;
        (bold ? line.typed : line.printed) += text;
    }
    return line;
}

struct Step {
    std::string command;
    std::vector<Line> lines;
};

// The steps of all the examples of a page, in order.
std::vector<Step> readExamples(const std::string& path) {
    std::ifstream page(path);
    EXPECT_TRUE(page) << "cannot read " << path;
    std::vector<Step> steps;
    bool inSection = false, inBlock = false;
    std::string source;
    while (std::getline(page, source)) {
        if (source.rfind(".SH", 0) == 0) {
            inSection = source.find("EXEMPLE") != std::string::npos;
        } else if (inSection && source == ".EX") {
            inBlock = true;
        } else if (inSection && source == ".EE") {
            inBlock = false;
        } else if (inBlock) {
            const Line line = readLine(source);
            if (line.shown.rfind("$ ", 0) == 0) {
                steps.push_back({line.shown.substr(2), {}});
            } else {
                EXPECT_FALSE(steps.empty()) << "example output before any command: " << source;
                if (!steps.empty()) steps.back().lines.push_back(line);
            }
        }
    }
    return steps;
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> result;
    for (std::string word; in >> word;) result.push_back(word);
    return result;
}

std::string joined(const std::vector<Line>& lines) {
    std::string text;
    for (const Line& line : lines) text += line.shown + "\n";
    return text;
}

class manpage : public ::testing::TestWithParam<std::string> {};

TEST_P(manpage, ExamplesShowWhatTheProgramsPrint) {
    const auto steps = readExamples(std::string(SOURCE_DIR) + "/" + GetParam());
    const auto exampleDirectory = (std::filesystem::path(SOURCE_DIR) / GetParam()).parent_path() / "exemple";
    ScratchDirectory directory;
    int runs = 0, status = -1;
    for (const Step& step : steps) {
        SCOPED_TRACE("$ " + step.command);
        const auto command = words(step.command);
        ASSERT_FALSE(command.empty());
        if (command[0] == "cat" && command.size() == 2) {
            if (directory.exists(command[1])) {
                EXPECT_EQ(joined(step.lines), toUtf8(directory.read(command[1])));
            } else {
                const auto example = exampleDirectory / command[1];
                if (std::filesystem::exists(example)) {
                    EXPECT_EQ(toUtf8(contents(example)), joined(step.lines)) << "the page's example is not " << example;
                }
                directory.write(command[1], toLatin1(joined(step.lines)));
            }
        } else if (command[0] == "rm" && command.size() == 2) {
            EXPECT_TRUE(step.lines.empty());
            std::remove((directory.path() / command[1]).c_str());
        } else if (step.command == "echo $?") {
            EXPECT_EQ(std::to_string(status) + "\n", joined(step.lines));
        } else {
            Invocation invocation{command[0]};
            invocation.arguments.assign(command.begin() + 1, command.end());
            invocation.directory = directory.path();
            invocation.environment = fixedClock({exampleTime});
            invocation.environment.push_back("TZ=UTC");
            std::string expected;
            for (const Line& line : step.lines) {
                if (line.typed.empty()) {
                    expected += line.printed + "\n";
                } else {
                    expected += line.printed;
                    invocation.input += toLatin1(line.typed) + "\n";
                }
            }
            const Outcome outcome = run(invocation);
            EXPECT_BYTES(expected, toUtf8(outcome.output + outcome.error));
            status = outcome.status;
            ++runs;
        }
    }
    EXPECT_GT(runs, 0) << "the page shows no run of a program";
}

std::vector<std::string> pages() {
    std::vector<std::string> result;
    std::istringstream list(MANUAL_PAGES);
    for (std::string page; list >> page;) result.push_back(page);
    return result;
}

INSTANTIATE_TEST_SUITE_P(, manpage, ::testing::ValuesIn(pages()), [](const auto& info) {
    const std::string& page = info.param;
    return page.substr(page.find('/') + 1, page.find('.') - page.find('/') - 1);
});

}  // namespace
