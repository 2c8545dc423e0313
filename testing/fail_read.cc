// fail_read FIRST LAST NAME PROGRAM [ARGUMENT...] runs PROGRAM with the given
// arguments and makes its read requests on the file NAME fail with EIO: the
// requests numbered FIRST to LAST (from 1) among those on that file, or every
// one from FIRST on when LAST is 0. The requests are caught by tracing the
// program's system calls. The exit status is the program's (128 + the signal
// number when a signal ends it), 77 when system calls cannot be traced here.
#include <limits.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "testing/untraced_leak_check.h"

namespace {

constexpr int untraceable = 77;

#if defined(__x86_64__)

// The file that descriptor fd of process pid leads to.
std::string fileOf(pid_t pid, unsigned long long fd) {
    const std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

int trace(long first, long last, const std::string& file, char** program) {
    const pid_t pid = ::fork();
    if (pid < 0) return untraceable;
    if (pid == 0) {
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(untraceable);
        turnOffLeakCheck();
        ::raise(SIGSTOP);
        ::execv(program[0], program);
        ::_exit(127);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) return untraceable;
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL);
    long reads = 0;
    bool inCall = false;   // between the entry and the exit stop of a call
    bool failing = false;  // the call in progress is a read being made to fail
    int signal = 0;
    for (;;) {
        if (::ptrace(PTRACE_SYSCALL, pid, nullptr, signal) != 0) return untraceable;
        signal = 0;
        if (::waitpid(pid, &status, 0) != pid) return untraceable;
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
        if (WSTOPSIG(status) == (SIGTRAP | 0x80)) {
            user_regs_struct registers{};
            ::ptrace(PTRACE_GETREGS, pid, nullptr, &registers);
            if (!inCall && registers.orig_rax == SYS_read && fileOf(pid, registers.rdi) == file) {
                ++reads;
                if (reads >= first && (last == 0 || reads <= last)) {
                    // No call is made; the exit stop then gives its result.
                    registers.orig_rax = static_cast<unsigned long long>(-1);
                    ::ptrace(PTRACE_SETREGS, pid, nullptr, &registers);
                    failing = true;
                }
            } else if (inCall && failing) {
                registers.rax = static_cast<unsigned long long>(-EIO);
                ::ptrace(PTRACE_SETREGS, pid, nullptr, &registers);
                failing = false;
            }
            inCall = !inCall;
        } else if (WSTOPSIG(status) != SIGTRAP) {
            signal = WSTOPSIG(status);
        }
    }
}

#else

int trace(long, long, const std::string&, char**) { return untraceable; }

#endif

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fputs("usage: fail_read FIRST LAST NAME PROGRAM [ARGUMENT...]\n", stderr);
        return 2;
    }
    char file[PATH_MAX];
    if (::realpath(argv[3], file) == nullptr) {
        std::perror(argv[3]);
        return 2;
    }
    return trace(std::atol(argv[1]), std::atol(argv[2]), file, argv + 4);
}
