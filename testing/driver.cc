#include "testing/driver.h"

#include <elf.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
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
    return {"LD_PRELOAD=" FIXED_CLOCK_LIBRARY, "FIXED_CLOCK=" + list,
            // A sanitized program wants its runtime first among the libraries.
            "ASAN_OPTIONS=verify_asan_link_order=0"};
}

std::string programPath(const std::string& program) { return std::string(PROGRAM_DIR) + "/" + program; }

bool dynamicallyLinked(const std::string& program) {
    // A program that names an interpreter (the dynamic loader) in its program
    // headers is started by it; a static one is not.
    std::ifstream file(programPath(program), std::ios::binary);
    Elf64_Ehdr header{};
    if (!file.read(reinterpret_cast<char*>(&header), sizeof header))
        throw std::runtime_error("cannot read " + programPath(program));
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment{};
        file.seekg(static_cast<std::streamoff>(header.e_phoff + i * sizeof segment));
        if (!file.read(reinterpret_cast<char*>(&segment), sizeof segment)) break;
        if (segment.p_type == PT_INTERP) return true;
    }
    return false;
}

Session::Session(const Invocation& invocation) : packets_(invocation.countWrites) {
    // Writing to a program that has already ended must fail, not kill the test.
    ::signal(SIGPIPE, SIG_IGN);

    fs::path directory = invocation.directory;
    if (directory.empty()) {
        scratch_ = std::make_unique<ScratchDirectory>();
        directory = scratch_->path();
    }

    int in[2], out[2], err[2];
    check(::pipe2(in, O_CLOEXEC) == 0, "pipe");
    if (packets_)
        check(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, out) == 0, "socketpair");
    else
        check(::pipe2(out, O_CLOEXEC) == 0, "pipe");
    check(::pipe2(err, O_CLOEXEC) == 0, "pipe");

    const std::string path = programPath(invocation.program);
    std::vector<std::string> words{path};
    words.insert(words.end(), invocation.arguments.begin(), invocation.arguments.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    pid_ = ::fork();
    check(pid_ >= 0, "fork");
    if (pid_ == 0) {
        if (::chdir(directory.c_str()) != 0) ::_exit(126);
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        if (invocation.closedInput) ::close(0);
        if (invocation.closedOutput) ::close(1);
        for (const auto& entry : invocation.environment) {
            if (entry.find('=') == std::string::npos)
                ::unsetenv(entry.c_str());
            else
                ::putenv(const_cast<char*>(entry.c_str()));
        }
        ::execv(path.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    if (invocation.outputReaderGone) {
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
