// Runs a built program as a user meets it: given arguments, standard input and
// working directory; captures standard output, standard error and the exit
// status, byte for byte.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// A fresh directory under the system's temporary folder, removed with its
// contents when the object goes.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }
    void write(const std::string& name, std::string_view bytes) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;

private:
    std::filesystem::path path_;
};

// How the program's descriptors 0 and 1 are connected; standard error is
// always a pipe.
enum class Connection {
    pipes,             // standard input and output are pipes
    closedInput,       // descriptor 0 is closed, output a pipe
    closedOutput,      // descriptor 1 is closed, input a pipe
    outputReaderGone,  // descriptor 1 is a pipe whose reader has closed it
    // Standard output is a packet socket, which keeps the boundaries of the
    // program's write requests: Outcome::writes then holds one entry per
    // request.
    packetOutput,
    // Standard input and output are a pseudo-terminal in canonical mode, with
    // echo and output processing off so that the output holds the program's
    // bytes. send() types on it ("\x04" is Ctrl-D), and closing the input
    // does not end it: the program ends only by itself or when it is killed.
    terminal,
};

struct Invocation {
    std::string program;             // a program name: it is looked up among the programs under test
    std::vector<std::string> arguments;
    std::string input;               // written to standard input, which is then closed
    std::filesystem::path directory; // working directory; a fresh one when empty
    Connection connection = Connection::pipes;
    std::vector<std::string> environment;  // extra NAME=value entries; a bare NAME removes that variable
    // Limits of the program's resources in bytes, 0 for none: its address
    // space (RLIMIT_AS), and the size of the files it writes (RLIMIT_FSIZE;
    // SIGXFSZ is then ignored, so that writing past it fails with EFBIG).
    std::uint64_t addressSpaceLimit = 0;
    std::uint64_t fileSizeLimit = 0;
};

// A read or write request of a program as testing/trace_reads saw it: the
// bytes asked for, and the result (the bytes moved, or -errno).
struct Request {
    long long size;
    long long result;
    bool operator==(const Request&) const = default;
};
void PrintTo(const Request& request, std::ostream* out);

// A program's requests on its standard descriptors, each list in order.
struct Requests {
    std::vector<Request> input;   // reads on descriptor 0
    std::vector<Request> output;  // writes on descriptor 1
    std::vector<Request> error;   // writes on descriptor 2
};

struct Outcome {
    std::string output;
    std::string error;
    int status = -1;  // the exit status; 128 + the signal number when killed
    std::vector<std::string> writes;  // with Connection::packetOutput
    bool timedOut = false;
    // From runTraced: the program's requests; no value when they cannot be
    // traced: no ptrace, or the program runs under an emulator or Node.
    std::optional<Requests> requests;
};

// The environment entries that make a program's successive readings of the
// clock (time()) see the given seconds since 1970, the last one repeating.
std::vector<std::string> fixedClock(std::initializer_list<long long> seconds);

// True in the sanitized build, where the programs, like the tests, are built
// under AddressSanitizer and UndefinedBehaviorSanitizer.
bool programsSanitized();

// The full path of a built program.
std::string programPath(const std::string& program);

// True when the programs run under an emulator: a cross build, or the
// WebAssembly programs under Node. The emulator keeps some of the system's
// services to itself: address-space limits, for one, do not reach the program.
bool programsEmulated();

// True when the programs under test are those of the WebAssembly build, run
// under Node by web/wasi-run.mjs (preset web-test). The runner fixes their
// clock itself (fixedClock); a tracer (ptrace) would watch Node, not them.
bool programsRunByNode();

// Runs the program to its end (at most ten seconds, then it is killed).
Outcome run(const Invocation& invocation);

// Runs the program as run() does, under testing/trace_reads, which records its
// requests (Outcome::requests).
Outcome runTraced(Invocation invocation);

// A program kept running while the test talks to it through pipes.
class Session {
public:
    explicit Session(const Invocation& invocation);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Reads standard output until it holds at least `count` bytes more than
    // were taken so far, or until the timeout; returns what arrived.
    std::string readOutput(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // True when the program has not ended yet.
    bool running();
    void send(std::string_view bytes);
    void closeInput();
    // Closes standard input, waits for the end and collects the rest.
    Outcome finish();

private:
    void drain(std::chrono::steady_clock::time_point deadline, std::size_t wanted);

    int pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    int error_ = -1;
    bool packets_ = false;
    bool terminal_ = false;
    bool ended_ = false;
    int status_ = -1;
    std::string output_bytes_;
    std::size_t taken_ = 0;
    Outcome outcome_;
    std::unique_ptr<ScratchDirectory> scratch_;
};

// The bytes with line feeds, backslashes and bytes outside printable ASCII
// made visible ("\n" plus a real line break, "\\", "\xE9"), so that a failed
// comparison shows exactly where two outputs differ.
std::string visible(std::string_view bytes);

// Compares two byte strings through their visible forms.
#define EXPECT_BYTES(expected, actual) EXPECT_EQ(visible(expected), visible(actual))
