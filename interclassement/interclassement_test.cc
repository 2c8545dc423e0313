#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "common/latin1.h"
#include "testing/driver.h"

namespace {

// The three console lines: interclassement3 writes the counts as they are,
// interclassement2 right-justified in four characters.
std::string comptes(const std::string& program, int nbl1, int nbl2, int nbl3) {
    auto count = [&](int n) {
        char text[16];
        std::snprintf(text, sizeof text, program == "interclassement2" ? "%4d" : "%d", n);
        return std::string(text);
    };
    return "    " + count(nbl1) + " lignes lues    sur triFus.f1\n" + "    " + count(nbl2) +
           " lignes lues    sur triFus.f2\n" + "    " + count(nbl3) + std::string(" lignes écrites sur "_latin1) +
           "triFus.f3\n";
}

// The one line a merge program writes on standard error when reading fichier
// fails, for the given cause.
std::string erreurDeLecture(const std::string& program, const std::string& fichier, const std::string& cause) {
    return program + " : erreur de lecture sur " + fichier + " (" + cause + ")\n";
}

struct MergeCase {
    std::string name;
    std::string program;
    std::string f1, f2;
    std::string f3;
    int nbl1, nbl2, nbl3;
    std::optional<std::string> ancien = std::nullopt;  // triFus.f3 before the run
};

void PrintTo(const MergeCase& c, std::ostream* out) { *out << c.name; }

// The example inputs, the files of interclassement/exemple/ that the demo and
// the manual page show.
std::string exemple(const std::string& nom) {
    std::ifstream fichier(std::string(SOURCE_DIR) + "/interclassement/exemple/" + nom, std::ios::binary);
    return {std::istreambuf_iterator<char>(fichier), {}};
}

const std::string exempleF1 = exemple("triFus.f1");
const std::string exempleF2 = exemple("triFus.f2");

// Writes the example inputs into directory.
void ecrireExemples(const ScratchDirectory& directory) {
    directory.write("triFus.f1", exempleF1);
    directory.write("triFus.f2", exempleF2);
}

// A failed merge: the one line on standard error, exit status 1, no counts.
void echecAttendu(const Outcome& outcome, const std::string& erreur) {
    EXPECT_BYTES(erreur, outcome.error);
    EXPECT_EQ(1, outcome.status);
    EXPECT_EQ("", outcome.output);
}

const std::string longue = "1 b" + std::string(400, 'x') + " fin";
const std::string nul("1 a\0b c", 7);
// A last line longer than any read of the file, without a line end.
const std::string longueFin = "3 c" + std::string(300000, 'x');

const MergeCase mergeCases[] = {
    {"WorkedExample", "interclassement3", exempleF1, exempleF2,
     " (fic1) 1 abricot\n"
     " (fic2) 4 banane\n"
     " (fic2) 5 cerise\n"
     " (fic1) 2 cerise\n"
     " (fic2) 6 kiwi\n"
     " (fic1) 3 melon\n"
     " (fic2) 7 prune\n"
     " [fic2] 8 raisin\n",
     3, 5, 8},
    {"WorkedExample", "interclassement2", exempleF1, exempleF2,
     " (fic1) 1 abricot\n"
     " (fic2) 4 banane\n"
     " (fic1) 2 cerise\n"
     " (fic2) 5 cerise\n"
     " (fic2) 6 kiwi\n"
     " (fic1) 3 melon\n"
     " (fic2) 7 prune\n"
     " [fic2] 8 raisin\n",
     3, 5, 8},
    {"File1Empty", "interclassement3", "", "4 banane\n5 cerise\n6 kiwi\n",
     " (fic2) 4 banane\n [fic2] 5 cerise\n [fic2] 6 kiwi\n", 0, 3, 3},
    {"File1Empty", "interclassement2", "", "4 banane\n5 cerise\n6 kiwi\n",
     " (fic2) 4 banane\n [fic2] 5 cerise\n [fic2] 6 kiwi\n", 0, 3, 3},
    {"File2Empty", "interclassement3", exempleF1, "",
     " (fic1) 1 abricot\n [fic1] 2 cerise\n [fic1] 3 melon\n", 3, 0, 3},
    {"File2Empty", "interclassement2", exempleF1, "",
     " (fic1) 1 abricot\n [fic1] 2 cerise\n [fic1] 3 melon\n", 3, 0, 3},
    {"BothEmptyEmptiesTheOutput", "interclassement3", "", "", "", 0, 0, 0, std::string(5000, 'v') + "\n"},
    {"BothEmptyEmptiesTheOutput", "interclassement2", "", "", "", 0, 0, 0, std::string(5000, 'v') + "\n"},
    {"OutputIsRewritten", "interclassement3", "1 a\n", "", " (fic1) 1 a\n", 1, 0, 1, "ancien contenu\n"},
    {"OutputIsRewritten", "interclassement2", "1 a\n", "", " (fic1) 1 a\n", 1, 0, 1, "ancien contenu\n"},
    {"SingleLineWithTheGreatestKey", "interclassement3", "9 zeste\n", exempleF2,
     " (fic2) 4 banane\n (fic2) 5 cerise\n (fic2) 6 kiwi\n (fic2) 7 prune\n (fic2) 8 raisin\n (fic1) 9 zeste\n",
     1, 5, 6},
    {"SingleLineWithTheGreatestKey", "interclassement2", "9 zeste\n", exempleF2,
     " (fic2) 4 banane\n (fic2) 5 cerise\n (fic2) 6 kiwi\n (fic2) 7 prune\n (fic2) 8 raisin\n (fic1) 9 zeste\n",
     1, 5, 6},
    // interclassement3 skips a blank line; interclassement2 counts it and
    // writes its tag alone.
    {"BlankLine", "interclassement3", "1 abricot\n\n3 melon\n", "4 banane\n",
     " (fic1) 1 abricot\n (fic2) 4 banane\n (fic1) 3 melon\n", 2, 1, 3},
    {"BlankLine", "interclassement2", "1 abricot\n\n3 melon\n", "4 banane\n",
     " (fic1) 1 abricot\n (fic1) \n (fic2) 4 banane\n (fic1) 3 melon\n", 3, 1, 4},
    // A blank line copied after the other file has ended, from either file:
    // interclassement2 writes and counts it; interclassement3 neither writes
    // nor counts a blank current line, even the one that is left when the
    // other file is empty.
    {"BlankLineCopiedAfterTheEnd", "interclassement3", "1 a\n", "2 b\n\n", " (fic1) 1 a\n (fic2) 2 b\n", 1, 1, 2},
    {"BlankLineCopiedAfterTheEnd", "interclassement2", "1 a\n", "2 b\n\n",
     " (fic1) 1 a\n (fic2) 2 b\n [fic2] \n", 1, 2, 3},
    {"BlankLineOfFile1CopiedAfterTheEnd", "interclassement3", "1 a\n\n", "", " (fic1) 1 a\n", 1, 0, 1},
    {"BlankLineOfFile1CopiedAfterTheEnd", "interclassement2", "1 a\n\n", "", " (fic1) 1 a\n [fic1] \n", 2, 0, 2},
    {"File1EmptyFile2BeginsBlank", "interclassement3", "", "\n1 b\n", " [fic2] 1 b\n", 0, 1, 1},
    {"File1EmptyFile2BeginsBlank", "interclassement2", "", "\n1 b\n", " (fic2) \n [fic2] 1 b\n", 0, 2, 2},
    {"File2EmptyFile1BeginsBlank", "interclassement3", "\n1 b\n", "", " [fic1] 1 b\n", 1, 0, 1},
    {"File2EmptyFile1BeginsBlank", "interclassement2", "\n1 b\n", "", " (fic1) \n [fic1] 1 b\n", 2, 0, 2},
    // Lines of one word have the empty key; two empty keys are a tie.
    {"OneWordLinesComeFirst", "interclassement3", "un\n2 b\n", "deux\n3 a\n",
     " (fic2) deux\n (fic1) un\n (fic2) 3 a\n (fic1) 2 b\n", 2, 2, 4},
    {"OneWordLinesComeFirst", "interclassement2", "un\n2 b\n", "deux\n3 a\n",
     " (fic1) un\n (fic2) deux\n (fic2) 3 a\n (fic1) 2 b\n", 2, 2, 4},
    // The keys agree on their first 20 characters, so each program's tie rule
    // decides whatever follows.
    {"KeysEqualOnTwentyCharacters", "interclassement3", "1 abcdefghijklmnopqrstB\n",
     "2 abcdefghijklmnopqrstA\n3 abcdefghijklmnopqrstC\n",
     " (fic2) 2 abcdefghijklmnopqrstA\n (fic2) 3 abcdefghijklmnopqrstC\n (fic1) 1 abcdefghijklmnopqrstB\n", 1, 2,
     3},
    {"KeysEqualOnTwentyCharacters", "interclassement2", "1 abcdefghijklmnopqrstB\n",
     "2 abcdefghijklmnopqrstA\n3 abcdefghijklmnopqrstC\n",
     " (fic1) 1 abcdefghijklmnopqrstB\n (fic2) 2 abcdefghijklmnopqrstA\n [fic2] 3 abcdefghijklmnopqrstC\n", 1, 2,
     3},
    // Unsigned codes: upper case before lower case, accented letters last.
    {"AccentedKeySortsLast", "interclassement3", "1 Zoo\n2 zèbre\n"_latin1, "3 abeille\n4 élan\n"_latin1,
     " (fic1) 1 Zoo\n (fic2) 3 abeille\n (fic1) 2 zèbre\n (fic2) 4 élan\n"_latin1, 2, 2, 4},
    {"AccentedKeySortsLast", "interclassement2", "1 Zoo\n2 zèbre\n"_latin1, "3 abeille\n4 élan\n"_latin1,
     " (fic1) 1 Zoo\n (fic2) 3 abeille\n (fic1) 2 zèbre\n (fic2) 4 élan\n"_latin1, 2, 2, 4},
    {"LongLineMergedWhole", "interclassement3", longue + "\n", "2 a\n3 c\n",
     " (fic2) 2 a\n (fic1) " + longue + "\n (fic2) 3 c\n", 1, 2, 3},
    {"LongLineMergedWhole", "interclassement2", longue + "\n", "2 a\n3 c\n",
     " (fic2) 2 a\n (fic1) " + longue + "\n (fic2) 3 c\n", 1, 2, 3},
    {"LastLineWithoutLineEnd", "interclassement3", "1 abricot\n3 melon", "2 banane",
     " (fic1) 1 abricot\n (fic2) 2 banane\n (fic1) 3 melon\n", 2, 1, 3},
    {"LastLineWithoutLineEnd", "interclassement2", "1 abricot\n3 melon", "2 banane",
     " (fic1) 1 abricot\n (fic2) 2 banane\n (fic1) 3 melon\n", 2, 1, 3},
    {"ZeroByteKept", "interclassement3", nul + "\n", "2 b\n", " (fic1) " + nul + "\n (fic2) 2 b\n", 1, 1, 2},
    {"ZeroByteKept", "interclassement2", nul + "\n", "2 b\n", " (fic1) " + nul + "\n (fic2) 2 b\n", 1, 1, 2},
    {"LongLastLineWithoutLineEnd", "interclassement3", "1 a\n" + longueFin, "2 b\n",
     " (fic1) 1 a\n (fic2) 2 b\n (fic1) " + longueFin + "\n", 2, 1, 3},
    {"LongLastLineWithoutLineEnd", "interclassement2", "1 a\n" + longueFin, "2 b\n",
     " (fic1) 1 a\n (fic2) 2 b\n (fic1) " + longueFin + "\n", 2, 1, 3},
};

class Merge : public testing::TestWithParam<MergeCase> {};

TEST_P(Merge, WritesTheMergedFileAndTheCounts) {
    const auto& c = GetParam();
    ScratchDirectory directory;
    directory.write("triFus.f1", c.f1);
    directory.write("triFus.f2", c.f2);
    if (c.ancien) directory.write("triFus.f3", *c.ancien);
    const auto outcome = run({.program = c.program, .directory = directory.path()});
    EXPECT_BYTES(comptes(c.program, c.nbl1, c.nbl2, c.nbl3), outcome.output);
    EXPECT_EQ("", outcome.error);
    EXPECT_EQ(0, outcome.status);
    ASSERT_TRUE(directory.exists("triFus.f3"));
    EXPECT_BYTES(c.f3, directory.read("triFus.f3"));
    EXPECT_EQ(c.f1, directory.read("triFus.f1"));
    EXPECT_EQ(c.f2, directory.read("triFus.f2"));
}

INSTANTIATE_TEST_SUITE_P(Cases, Merge, testing::ValuesIn(mergeCases),
                         [](const auto& info) { return info.param.program + "_" + info.param.name; });

TEST(interclassement, WorkedExampleConsoleAsPrinted) {
    const struct {
        const char* program;
        std::string output;
    } cases[] = {
        {"interclassement3",
         "    3 lignes lues    sur triFus.f1\n"
         "    5 lignes lues    sur triFus.f2\n"
         "    8 lignes écrites sur triFus.f3\n"_latin1},
        {"interclassement2",
         "       3 lignes lues    sur triFus.f1\n"
         "       5 lignes lues    sur triFus.f2\n"
         "       8 lignes écrites sur triFus.f3\n"_latin1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        ScratchDirectory directory;
        ecrireExemples(directory);
        EXPECT_BYTES(c.output, run({.program = c.program, .directory = directory.path()}).output);
    }
}

TEST(interclassement3, FlushesEachConsoleLine) {
    ScratchDirectory directory;
    ecrireExemples(directory);
    const auto outcome = run({.program = "interclassement3", .directory = directory.path(), .connection = Connection::packetOutput});
    EXPECT_BYTES(comptes("interclassement3", 3, 5, 8), outcome.output);
    ASSERT_EQ(3u, outcome.writes.size());
    for (const auto& request : outcome.writes) {
        SCOPED_TRACE(visible(request));
        EXPECT_EQ(request.find('\n'), request.size() - 1);
    }
}

// An input that cannot be opened stops the program before the output file is
// touched: an existing one keeps its content, a missing one is not created.
TEST(interclassement, MissingInputLeavesTheOutputAlone) {
    const char* programs[] = {"interclassement3", "interclassement2"};
    const char* inputs[] = {"triFus.f1", "triFus.f2"};
    for (const std::string program : programs) {
        for (const std::string missing : inputs) {
            for (const bool outputExists : {true, false}) {
                SCOPED_TRACE(program + " without " + missing + (outputExists ? ", triFus.f3 present" : ""));
                ScratchDirectory directory;
                for (const std::string input : inputs)
                    if (input != missing) directory.write(input, exempleF1);
                if (outputExists) directory.write("triFus.f3", "fusion d'hier\n");
                const auto outcome = run({.program = program, .directory = directory.path()});
                echecAttendu(outcome, program + " : impossible d'ouvrir " + missing + " (fichier inexistant)\n");
                if (outputExists)
                    EXPECT_EQ("fusion d'hier\n", directory.read("triFus.f3"));
                else
                    EXPECT_FALSE(directory.exists("triFus.f3"));
            }
        }
    }
}

TEST(interclassement, OutputThatCannotBeCreated) {
    for (const std::string program : {"interclassement3", "interclassement2"}) {
        SCOPED_TRACE(program);
        ScratchDirectory directory;
        ecrireExemples(directory);
        std::filesystem::create_directory(directory.path() / "triFus.f3");
        const auto outcome = run({.program = program, .directory = directory.path()});
        echecAttendu(outcome, program + std::string(" : impossible de créer triFus.f3 (c'est un répertoire)\n"_latin1));
    }
}

// An output that leads to an input would empty it before it is read: the
// programs refuse it and the input keeps its lines.
TEST(interclassement, OutputThatIsAnInput) {
    for (const std::string program : {"interclassement3", "interclassement2"}) {
        for (const std::string input : {"triFus.f1", "triFus.f2"}) {
            for (const bool hardLink : {false, true}) {
                SCOPED_TRACE(program + " with triFus.f3 a " + (hardLink ? "hard" : "symbolic") + " link to " + input);
                ScratchDirectory directory;
                ecrireExemples(directory);
                if (hardLink)
                    std::filesystem::create_hard_link(directory.path() / input, directory.path() / "triFus.f3");
                else
                    std::filesystem::create_symlink(input, directory.path() / "triFus.f3");
                const auto outcome = run({.program = program, .directory = directory.path()});
                echecAttendu(outcome, program + std::string(" : impossible de créer triFus.f3 (c'est aussi un fichier "
                                                            "d'entrée)\n"_latin1));
                EXPECT_EQ(exempleF1, directory.read("triFus.f1"));
                EXPECT_EQ(exempleF2, directory.read("triFus.f2"));
            }
        }
    }
}

// A full disk is a failure, not a merge with lines missing. The write may fail
// at the close, the lines still in the output's buffer, or before: a line that
// fills the buffer exactly but for its line end (the C library makes the
// buffer the size of the device's blocks) fails as the line end goes in, and
// leaves the close nothing to write and see fail.
TEST(interclassement, OutputThatCannotBeWritten) {
    struct stat full {};
    if (::stat("/dev/full", &full) != 0) GTEST_SKIP() << "no /dev/full";
    if (programsRunByNode())
        GTEST_SKIP() << "WASI does not follow a link that leads out of the working directory, here to /dev/full";
    const auto buffer = static_cast<std::size_t>(full.st_blksize);
    const std::string fillsTheBuffer = "1 " + std::string(buffer - std::string(" (fic1) 1 ").size(), '0') + "\n";
    const struct {
        const char* name;
        std::string f1, f2;
    } inputs[] = {{"the examples", exempleF1, exempleF2}, {"a line that fills the buffer", fillsTheBuffer, ""}};
    for (const std::string program : {"interclassement3", "interclassement2"}) {
        for (const auto& input : inputs) {
            SCOPED_TRACE(program + " with " + input.name);
            ScratchDirectory directory;
            directory.write("triFus.f1", input.f1);
            directory.write("triFus.f2", input.f2);
            std::filesystem::create_symlink("/dev/full", directory.path() / "triFus.f3");
            const auto outcome = run({.program = program, .directory = directory.path()});
            echecAttendu(outcome, program + std::string(" : erreur d'écriture sur triFus.f3 (plus de place sur "
                                                        "le disque)\n"_latin1));
        }
    }
}

// A missing output is created with the program's permission bits, less the
// file-creation mask; so is the missing file that a link named triFus.f3
// leads to.
TEST(interclassement, CreatesTheOutputWithItsPermissionBits) {
    const struct {
        const char* program;
        mode_t umask, expected;
        bool lien = false;  // triFus.f3 is a link to the missing file "cible"
    } cases[] = {
        {"interclassement3", 0, 0664},
        {"interclassement3", 022, 0644},
        {"interclassement3", 077, 0600},
        {"interclassement3", 0, 0664, true},
        {"interclassement2", 0, 0666},
        {"interclassement2", 022, 0644},
        {"interclassement2", 077, 0600},
        {"interclassement2", 0, 0666, true},
    };
    for (const auto& c : cases) {
        // A WebAssembly program cannot choose the bits: WASI creates every
        // file with 0666 less the mask.
        if (programsRunByNode() && c.expected != (0666 & ~c.umask)) continue;
        SCOPED_TRACE(testing::Message() << c.program << " umask " << std::oct << c.umask << (c.lien ? ", link" : ""));
        ScratchDirectory directory;
        ecrireExemples(directory);
        if (c.lien) std::filesystem::create_symlink("cible", directory.path() / "triFus.f3");
        const mode_t before = ::umask(c.umask);
        const auto outcome = run({.program = c.program, .directory = directory.path()});
        ::umask(before);
        EXPECT_EQ(0, outcome.status);
        struct stat etat {};
        ASSERT_EQ(0, ::stat((directory.path() / (c.lien ? "cible" : "triFus.f3")).c_str(), &etat));
        EXPECT_EQ(c.expected, etat.st_mode & 0777);
    }
}

// An input that opens but holds no lines, a directory, is refused like a
// missing one, before the output file is touched.
TEST(interclassement, DirectoryInputLeavesTheOutputAlone) {
    const char* inputs[] = {"triFus.f1", "triFus.f2"};
    for (const std::string program : {"interclassement3", "interclassement2"}) {
        for (const std::string directoryInput : inputs) {
            for (const bool outputExists : {true, false}) {
                SCOPED_TRACE(program + " with " + directoryInput + " a directory" +
                             (outputExists ? ", triFus.f3 present" : ""));
                ScratchDirectory directory;
                for (const std::string input : inputs)
                    if (input != directoryInput) directory.write(input, exempleF1);
                std::filesystem::create_directory(directory.path() / directoryInput);
                if (outputExists) directory.write("triFus.f3", "fusion d'hier\n");
                const auto outcome = run({.program = program, .directory = directory.path()});
                echecAttendu(outcome, program + std::string(" : impossible d'ouvrir ") + directoryInput +
                             std::string(" (c'est un répertoire)\n"_latin1));
                if (outputExists)
                    EXPECT_EQ("fusion d'hier\n", directory.read("triFus.f3"));
                else
                    EXPECT_FALSE(directory.exists("triFus.f3"));
            }
        }
    }
}

// Sorted inputs large enough to be read in many pieces: file 1 has the even
// keys, file 2 the odd ones, and the line with key 2 * longLine in file 1 is
// long. mergeOf gives the output both programs write for them.
struct LargeInputs {
    static constexpr int lines = 30000;
    static constexpr int longLine = 1000;
    static std::string line(int key) {
        char text[40];
        std::snprintf(text, sizeof text, "%d cle%07d fin", key, key);
        return key == 2 * longLine ? text + std::string(700000, 'x') : text;
    }
    static std::string file(int parity) {
        std::string bytes;
        for (int i = 0; i < lines; ++i) bytes += line(2 * i + parity) + "\n";
        return bytes;
    }
    static std::string merge() {
        std::string bytes;
        for (int key = 0; key < 2 * lines; ++key)
            bytes += (key % 2 == 0 ? " (fic1) " : " (fic2) ") + line(key) + "\n";
        return bytes;
    }
};

// Lines that cross the pieces in which the files are read, one of them far
// longer than a piece, come out whole.
TEST(interclassement, LargeInputsMergedWhole) {
    const std::string f1 = LargeInputs::file(0), f2 = LargeInputs::file(1);
    for (const std::string program : {"interclassement3", "interclassement2"}) {
        SCOPED_TRACE(program);
        ScratchDirectory directory;
        directory.write("triFus.f1", f1);
        directory.write("triFus.f2", f2);
        const auto outcome = run({.program = program, .directory = directory.path()});
        EXPECT_BYTES(comptes(program, LargeInputs::lines, LargeInputs::lines, 2 * LargeInputs::lines), outcome.output);
        EXPECT_EQ(0, outcome.status);
        EXPECT_TRUE(directory.read("triFus.f3") == LargeInputs::merge()) << "triFus.f3 differs";
    }
}

// A read error, at the first read or in the middle of the file, once or for
// good, ends the merge with a message naming the file and the cause, exit
// status 1 and no counts: never a shorter merge reported as a success.
// triFus.f3 then holds the lines merged before the error, each one whole: a
// beginning of the full merge that ends with a line end, empty when the error
// came before any line could be merged.
TEST(interclassement, ReadErrorIsAFailure) {
    const std::string f1 = LargeInputs::file(0), f2 = LargeInputs::file(1);
    const std::string merge = LargeInputs::merge();
    const struct {
        const char* failing;
        int first, last;  // the reads of that file that fail, 0 for no end
        bool merged;      // lines are merged before the error
    } cases[] = {
        {"triFus.f1", 1, 0, false},
        {"triFus.f2", 1, 1, false},
        {"triFus.f1", 2, 2, true},
        {"triFus.f2", 3, 0, true},
        {"triFus.f1", 20, 0, true},
        {"triFus.f2", 60, 0, true},
    };
    if (programsRunByNode())
        GTEST_SKIP() << "trace_reads makes the reads of a native program fail (ptrace); under Node it would trace Node";
    for (const std::string program : {"interclassement3", "interclassement2"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << program << " with reads " << c.first << " to " << c.last << " of "
                                            << c.failing << " failing");
            ScratchDirectory directory;
            directory.write("triFus.f1", f1);
            directory.write("triFus.f2", f2);
            const auto outcome =
                run({.program = "trace_reads",
                     .arguments = {"fail", std::to_string(c.first), std::to_string(c.last), c.failing, programPath(program)},
                     .directory = directory.path()});
            if (outcome.status == 77) GTEST_SKIP() << "system calls cannot be traced here";
            echecAttendu(outcome, erreurDeLecture(program, c.failing, "erreur d'entrée-sortie"_latin1));
            EXPECT_TRUE(directory.read("triFus.f1") == f1);
            EXPECT_TRUE(directory.read("triFus.f2") == f2);
            const std::string f3 = directory.read("triFus.f3");
            EXPECT_EQ(c.merged, !f3.empty()) << f3.size() << " bytes in triFus.f3";
            EXPECT_TRUE(merge.compare(0, f3.size(), f3) == 0) << "triFus.f3 is not a beginning of the merge";
            EXPECT_TRUE(f3.empty() || f3.back() == '\n') << "triFus.f3 ends with a cut line: "
                                                          << visible(f3.substr(f3.rfind('\n') + 1, 40));
        }
    }
}

// The same without tracing: reading a process's memory from address 0 fails
// with EIO, so an input that leads to /proc/self/mem fails at its first read.
TEST(interclassement, ReadErrorAtTheFirstRead) {
    if (!std::filesystem::exists("/proc/self/mem")) GTEST_SKIP() << "no /proc/self/mem";
    if (programsRunByNode())
        GTEST_SKIP() << "WASI does not follow a link that leads out of the working directory, here to /proc/self/mem";
    for (const std::string program : {"interclassement3", "interclassement2"}) {
        for (const std::string failing : {"triFus.f1", "triFus.f2"}) {
            SCOPED_TRACE(program + " with " + failing + " unreadable");
            ScratchDirectory directory;
            ecrireExemples(directory);
            std::filesystem::remove(directory.path() / failing);
            std::filesystem::create_symlink("/proc/self/mem", directory.path() / failing);
            const auto outcome = run({.program = program, .directory = directory.path()});
            echecAttendu(outcome, erreurDeLecture(program, failing, "erreur d'entrée-sortie"_latin1));
        }
    }
}

// A line too long for the memory the program may take ends the merge with a
// message, exit status 1 and no counts; no abort, no English text. The line is
// a sparse file: 256 MiB of zero bytes that take no room on the disk.
TEST(interclassement, LineBeyondTheMemoryLimit) {
    if (programsSanitized()) GTEST_SKIP() << "a sanitized program needs more address space than the limit";
    if (programsEmulated()) GTEST_SKIP() << "the emulator does not pass address-space limits on to the program";
    constexpr std::uint64_t limit = 128 << 20;
    for (const std::string program : {"interclassement3", "interclassement2"}) {
        SCOPED_TRACE(program);
        {
            ScratchDirectory directory;
            ecrireExemples(directory);
            if (run({.program = program, .directory = directory.path(), .addressSpaceLimit = limit}).status != 0)
                GTEST_SKIP() << "the program cannot start within the limit here";
        }
        for (const std::string longInput : {"triFus.f1", "triFus.f2"}) {
            SCOPED_TRACE(longInput + " holding the long line");
            ScratchDirectory directory;
            ecrireExemples(directory);
            std::filesystem::resize_file(directory.path() / longInput, std::uintmax_t{256} << 20);
            const auto outcome = run({.program = program, .directory = directory.path(), .addressSpaceLimit = limit});
            echecAttendu(outcome, erreurDeLecture(program, longInput, "mémoire insuffisante"_latin1));
        }
    }
}

// Writing past the largest file the program may write fails with EFBIG, told
// in French like every other cause.
TEST(interclassement, OutputBeyondTheFileSizeLimit) {
    const std::string f1 = LargeInputs::file(0), f2 = LargeInputs::file(1);
    for (const std::string program : {"interclassement3", "interclassement2"}) {
        SCOPED_TRACE(program);
        ScratchDirectory directory;
        directory.write("triFus.f1", f1);
        directory.write("triFus.f2", f2);
        const auto outcome = run({.program = program, .directory = directory.path(), .fileSizeLimit = 100000});
        echecAttendu(outcome,
                     program + std::string(" : erreur d'écriture sur triFus.f3 (fichier trop grand)\n"_latin1));
    }
}

// Writing to a device takes nothing from an input that leads to the same
// device: with triFus.f3 and an input both leading to /dev/null, the merge
// runs, the input being empty.
TEST(interclassement, OutputAndInputBothDevNull) {
    if (!std::filesystem::exists("/dev/null")) GTEST_SKIP() << "no /dev/null";
    if (programsRunByNode())
        GTEST_SKIP() << "WASI does not follow a link that leads out of the working directory, here to /dev/null";
    for (const std::string program : {"interclassement3", "interclassement2"}) {
        for (const std::string input : {"triFus.f1", "triFus.f2"}) {
            SCOPED_TRACE(program + " with " + input + " and triFus.f3 leading to /dev/null");
            ScratchDirectory directory;
            directory.write("triFus.f1", exempleF1);
            directory.write("triFus.f2", exempleF1);
            std::filesystem::remove(directory.path() / input);
            std::filesystem::create_symlink("/dev/null", directory.path() / input);
            std::filesystem::create_symlink("/dev/null", directory.path() / "triFus.f3");
            const auto outcome = run({.program = program, .directory = directory.path()});
            EXPECT_BYTES(input == "triFus.f1" ? comptes(program, 0, 3, 3) : comptes(program, 3, 0, 3), outcome.output);
            EXPECT_EQ("", outcome.error);
            EXPECT_EQ(0, outcome.status);
        }
    }
}

}  // namespace
