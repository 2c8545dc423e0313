#include "testing/driver.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

constexpr auto runLimit = std::chrono::seconds(10);

// A pseudo-terminal pair in canonical mode (Ctrl-D ends the input) with echo
// and output processing off.
void openTerminal(int& master, int& slave) {
    check(::openpty(&master, &slave, nullptr, nullptr, nullptr) == 0, "openpty");
    termios settings{};
    check(::tcgetattr(slave, &settings) == 0, "tcgetattr");
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    check(::tcsetattr(slave, TCSANOW, &settings) == 0, "tcsetattr");
    for (int fd : {master, slave}) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// The words that start a program in front of its path, as CMake computed
// them: none for the native programs, the emulator in a cross build, Node and
// web/wasi-run.mjs for the WebAssembly programs.
const std::vector<std::string>& launcher() {
    static const std::vector<std::string> words = {PROGRAM_LAUNCHER};
    return words;
}

// Under the emulator of a cross build, an environment entry for the dynamic
// loader (LD_PRELOAD of a target library) must reach the program's loader,
// not the emulator's own: the emulator is handed it (-E). Other entries go
// through the environment, which the emulator passes on to the program (its
// -E takes no value with a comma). The runner of the WebAssembly programs is
// given no such entry (fixedClock).
bool forTheLoader(const std::string& entry) { return programsEmulated() && entry.starts_with("LD_"); }

// The launcher's words, then the program's path and arguments.
std::vector<std::string> commandLine(const Invocation& invocation) {
    std::vector<std::string> words = launcher();
    for (const auto& entry : invocation.environment) {
        if (forTheLoader(entry)) {
            words.push_back("-E");
            words.push_back(entry);
        }
    }
    words.push_back(programPath(invocation.program));
    words.insert(words.end(), invocation.arguments.begin(), invocation.arguments.end());
    return words;
}

// The requests that testing/trace_reads recorded in its report, one a line
// ("read 0 128 4": the call, the descriptor, the bytes asked for, the result);
// no value when it wrote none, having been unable to trace the program.
std::optional<Requests> requestsReported(const fs::path& report) {
    std::ifstream lines(report);
    if (!lines) return std::nullopt;
    Requests requests;
    std::string call;
    int descriptor;
    Request request;
    while (lines >> call >> descriptor >> request.size >> request.result) {
        if (call == "read" && descriptor == 0) requests.input.push_back(request);
        if (call == "write" && descriptor == 1) requests.output.push_back(request);
        if (call == "write" && descriptor == 2) requests.error.push_back(request);
    }
    return requests;
}

}  // namespace

ScratchDirectory::ScratchDirectory() {
    std::string pattern = (fs::temp_directory_path() / "exercices-XXXXXX").string();
    check(::mkdtemp(pattern.data()) != nullptr, "mkdtemp");
    path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

void ScratchDirectory::write(const std::string& name, std::string_view bytes) const {
    std::ofstream file(path_ / name, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) throw std::runtime_error("cannot write " + (path_ / name).string());
}

std::string ScratchDirectory::read(const std::string& name) const {
    std::ifstream file(path_ / name, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + (path_ / name).string());
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

bool ScratchDirectory::exists(const std::string& name) const { return fs::exists(path_ / name); }

std::vector<std::string> fixedClock(std::initializer_list<long long> seconds) {
    std::string list;
    for (const auto second : seconds) {
        if (!list.empty()) list += ',';
        list += std::to_string(second);
    }
    // The runner of the WebAssembly programs reads FIXED_CLOCK itself; a
    // native program has the library preloaded, which reads it.
    constexpr std::string_view library = FIXED_CLOCK_LIBRARY;
    if (library.empty()) return {"FIXED_CLOCK=" + list};
    return {"LD_PRELOAD=" + std::string(library), "FIXED_CLOCK=" + list,
            // A sanitized program wants its runtime first among the libraries.
            "ASAN_OPTIONS=verify_asan_link_order=0"};
}

bool programsSanitized() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#else
    return false;
#endif
}

std::string programPath(const std::string& program) { return PROGRAM_DIR "/" + program + PROGRAM_SUFFIX; }

bool programsEmulated() { return !launcher().empty(); }

bool programsRunByNode() { return PROGRAMS_RUN_BY_NODE; }

Session::Session(const Invocation& invocation)
    : packets_(invocation.connection == Connection::packetOutput),
      terminal_(invocation.connection == Connection::terminal) {
    // Writing to a program that has already ended must fail, not kill the test.
    ::signal(SIGPIPE, SIG_IGN);

    fs::path directory = invocation.directory;
    if (directory.empty()) {
        scratch_ = std::make_unique<ScratchDirectory>();
        directory = scratch_->path();
    }

    int in[2], out[2], err[2];
    if (terminal_) {
        // The program holds the terminal twice and the driver its master
        // twice, so that each end closes as the pipes' ends do.
        openTerminal(in[1], in[0]);
        out[0] = ::fcntl(in[1], F_DUPFD_CLOEXEC, 0);
        out[1] = ::fcntl(in[0], F_DUPFD_CLOEXEC, 0);
        check(out[0] >= 0 && out[1] >= 0, "dup");
    } else {
        check(::pipe2(in, O_CLOEXEC) == 0, "pipe");
        if (packets_)
            check(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, out) == 0, "socketpair");
        else
            check(::pipe2(out, O_CLOEXEC) == 0, "pipe");
    }
    check(::pipe2(err, O_CLOEXEC) == 0, "pipe");

    std::vector<std::string> words = commandLine(invocation);
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    pid_ = ::fork();
    check(pid_ >= 0, "fork");
    if (pid_ == 0) {
        if (::chdir(directory.c_str()) != 0) ::_exit(126);
        // The program starts with the signals as a shell leaves them, not as
        // the driver has set them for itself: whether it dies of a reader
        // that has gone is its own doing.
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::signal(SIGPIPE, SIG_DFL);
        if (terminal_) {
            ::setsid();
            ::ioctl(in[0], TIOCSCTTY, 0);
        }
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        if (invocation.connection == Connection::closedInput) ::close(0);
        if (invocation.connection == Connection::closedOutput) ::close(1);
        if (invocation.addressSpaceLimit > 0) {
            const auto bytes = static_cast<rlim_t>(invocation.addressSpaceLimit);
            const rlimit limit{bytes, bytes};
            if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
        }
        if (invocation.fileSizeLimit > 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            const auto bytes = static_cast<rlim_t>(invocation.fileSizeLimit);
            const rlimit limit{bytes, bytes};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
        }
        for (const auto& entry : invocation.environment) {
            if (entry.find('=') == std::string::npos)
                ::unsetenv(entry.c_str());
            else if (!forTheLoader(entry))
                ::putenv(const_cast<char*>(entry.c_str()));
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    if (invocation.connection == Connection::outputReaderGone) {
        ::close(out[0]);
        out[0] = -1;
    }
    input_ = in[1];
    output_ = out[0];
    error_ = err[0];
    ::fcntl(input_, F_SETFL, O_NONBLOCK);
}

Session::~Session() {
    if (!ended_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    for (int fd : {input_, output_, error_})
        if (fd >= 0) ::close(fd);
}

void Session::send(std::string_view bytes) {
    // The program may stop reading at any point; what it does not take is
    // dropped once it ends.
    while (!bytes.empty() && input_ >= 0) {
        pollfd fd{input_, POLLOUT, 0};
        if (::poll(&fd, 1, 100) <= 0) {
            drain(std::chrono::steady_clock::now(), 0);
            if (!running()) return;
            continue;
        }
        const auto n = ::write(input_, bytes.data(), bytes.size());
        if (n < 0 && errno == EAGAIN) continue;
        if (n < 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void Session::closeInput() {
    // The terminal stays open until the session goes: closing it would hang
    // it up and send the program SIGHUP.
    if (terminal_) return;
    if (input_ >= 0) ::close(input_);
    input_ = -1;
}

void Session::drain(std::chrono::steady_clock::time_point deadline, std::size_t wanted) {
    while (output_ >= 0 || error_ >= 0) {
        if (wanted > 0 && output_bytes_.size() >= wanted) return;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd fds[2];
        int count = 0;
        if (output_ >= 0) fds[count++] = {output_, POLLIN, 0};
        if (error_ >= 0) fds[count++] = {error_, POLLIN, 0};
        const int ready = ::poll(fds, static_cast<nfds_t>(count), static_cast<int>(std::max<long long>(left.count(), 0)));
        if (ready <= 0) return;
        for (int i = 0; i < count; ++i) {
            if (fds[i].revents == 0) continue;
            char bytes[65536];
            const auto n = ::read(fds[i].fd, bytes, sizeof bytes);
            if (n <= 0) {
                ::close(fds[i].fd);
                (fds[i].fd == output_ ? output_ : error_) = -1;
            } else if (fds[i].fd == output_) {
                output_bytes_.append(bytes, static_cast<std::size_t>(n));
                if (packets_) outcome_.writes.emplace_back(bytes, static_cast<std::size_t>(n));
            } else {
                outcome_.error.append(bytes, static_cast<std::size_t>(n));
            }
        }
    }
}

std::string Session::readOutput(std::size_t count, std::chrono::milliseconds timeout) {
    drain(std::chrono::steady_clock::now() + timeout, taken_ + count);
    std::string arrived = output_bytes_.substr(taken_);
    taken_ = output_bytes_.size();
    return arrived;
}

bool Session::running() {
    if (ended_) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        ended_ = true;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return !ended_;
}

Outcome Session::finish() {
    closeInput();
    const auto deadline = std::chrono::steady_clock::now() + runLimit;
    drain(deadline, 0);
    while (running() && std::chrono::steady_clock::now() < deadline)
        ::usleep(1000);
    if (running()) {
        outcome_.timedOut = true;
        ::kill(pid_, SIGKILL);
        drain(std::chrono::steady_clock::now() + std::chrono::seconds(1), 0);
        ::usleep(10000);
        running();
    }
    outcome_.output = output_bytes_;
    outcome_.status = status_;
    return outcome_;
}

Outcome run(const Invocation& invocation) {
    Session session(invocation);
    session.send(invocation.input);
    return session.finish();
}

// The tracer runs as the program, the program's path and arguments after its
// own, and writes its report into a directory of its own. It follows only a
// program that it starts itself: in front of an emulator or Node it would
// follow their requests, not the program's, so there the program runs
// untraced.
Outcome runTraced(Invocation invocation) {
    if (programsEmulated()) return run(invocation);
    const ScratchDirectory reports;
    const fs::path report = reports.path() / "requests";
    invocation.arguments.insert(invocation.arguments.begin(),
                                {"record", report.string(), programPath(invocation.program)});
    invocation.program = "trace_reads";
    Outcome outcome = run(invocation);
    outcome.requests = requestsReported(report);
    return outcome;
}

void PrintTo(const Request& request, std::ostream* out) { *out << "{" << request.size << ", " << request.result << "}"; }

std::string visible(std::string_view bytes) {
    std::string shown;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            shown += "\\n\n";
        } else if (c == '\\') {
            shown += "\\\\";
        } else if (byte >= 0x20 && byte < 0x7F) {
            shown += c;
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        }
    }
    return shown;
}
