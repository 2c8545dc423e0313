// Runs a program with its system calls traced, in one of two modes:
//
//   trace_reads record REPORT PROGRAM [ARGUMENT...]
//     writes into the file REPORT, once the program has ended, its read
//     requests on standard input and its write requests on standard output
//     and error, one a line in order: the call, the descriptor, the bytes
//     asked for and the result (the bytes moved, or -errno), as in
//     "read 0 128 4". When the system does not let it trace the program, the
//     program runs untraced and no REPORT is written.
//   trace_reads fail FIRST LAST NAME PROGRAM [ARGUMENT...]
//     makes the program's read requests on the file NAME fail with EIO: those
//     numbered FIRST to LAST (from 1) among the requests on that file, or every
//     one from FIRST on when LAST is 0. Where it cannot make a request fail
//     (a processor other than x86-64, no tracing), it runs nothing and ends
//     with status 77.
//
// The exit status is otherwise the program's, 128 + the signal number when a
// signal ends it.
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int untraceable = 77;

// An integer argument of ptrace, which takes it in the place of a pointer.
void* asData(long value) { return reinterpret_cast<void*>(value); }

int exitStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

// Leak checking stops a sanitized program's threads with ptrace, which a
// program that is already being traced cannot do: it would end with an error
// of its own. So the traced program skips that check.
void turnOffLeakCheck() {
    const char* options = std::getenv("ASAN_OPTIONS");
    const std::string more = std::string(options ? options : "") + (options ? ":" : "") + "detect_leaks=0";
    ::setenv("ASAN_OPTIONS", more.c_str(), 1);
}

// Starts the program as a traced child, stopped before its exec. Returns its
// pid, or -1 when it cannot be traced; then, if runAnyway, it runs untraced
// and its exit status is stored in `status`.
pid_t start(char** program, bool runAnyway, int& status) {
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        const bool traced = ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == 0;
        const char answer = traced ? 't' : 'u';
        if (::write(ready[1], &answer, 1) != 1) ::_exit(126);
        if (!traced && !runAnyway) ::_exit(untraceable);
        if (traced) {
            turnOffLeakCheck();
            ::raise(SIGSTOP);
        }
        ::execv(program[0], program);
        ::_exit(127);
    }
    ::close(ready[1]);
    char answer = 'u';
    if (::read(ready[0], &answer, 1) != 1) answer = 'u';
    ::close(ready[0]);
    if (answer != 't') {
        ::waitpid(pid, &status, 0);
        return -1;
    }
    if (::waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status) ||
        ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, asData(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL)) != 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return -1;
    }
    return pid;
}

// What each stop at a system call's entry or exit asks of the tracer.
struct Watcher {
    virtual ~Watcher() = default;
    virtual void entry(pid_t pid, const __ptrace_syscall_info& info) = 0;
    virtual void exit(pid_t pid, const __ptrace_syscall_info& info) = 0;
};

// Resumes the program from stop to stop until it ends, handing each system
// call stop to the watcher and passing on the signals that stopped it.
// Returns its exit status, or -1 when the stops cannot be told apart
// (PTRACE_GET_SYSCALL_INFO needs Linux 5.3).
int follow(pid_t pid, Watcher& watcher) {
    int status = 0;
    int pending = 0;
    while (::ptrace(PTRACE_SYSCALL, pid, nullptr, asData(pending)) == 0 && ::waitpid(pid, &status, 0) == pid &&
           WIFSTOPPED(status)) {
        pending = 0;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            if (WSTOPSIG(status) != SIGTRAP) pending = WSTOPSIG(status);
            continue;
        }
        __ptrace_syscall_info info{};
        if (::ptrace(PTRACE_GET_SYSCALL_INFO, pid, asData(sizeof info), &info) <= 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        if (info.op == PTRACE_SYSCALL_INFO_ENTRY) watcher.entry(pid, info);
        if (info.op == PTRACE_SYSCALL_INFO_EXIT) watcher.exit(pid, info);
    }
    while (!WIFEXITED(status) && !WIFSIGNALED(status))
        if (::waitpid(pid, &status, 0) < 0) return 126;
    return exitStatus(status);
}

struct Recording : Watcher {
    std::string report;
    std::string call;  // the request in progress, if it is one to record
    void entry(pid_t, const __ptrace_syscall_info& info) override {
        const auto descriptor = info.entry.args[0];
        const bool read = info.entry.nr == SYS_read && descriptor == 0;
        const bool write = info.entry.nr == SYS_write && (descriptor == 1 || descriptor == 2);
        call.clear();
        if (read || write)
            call = (read ? "read " : "write ") + std::to_string(descriptor) + ' ' + std::to_string(info.entry.args[2]);
    }
    void exit(pid_t, const __ptrace_syscall_info& info) override {
        if (!call.empty()) report += call + ' ' + std::to_string(info.exit.rval) + '\n';
        call.clear();
    }
};

int record(const char* report, char** program) {
    int status = 0;
    const pid_t pid = start(program, true, status);
    if (pid < 0) return exitStatus(status);
    Recording requests;
    const int result = follow(pid, requests);
    if (result < 0) return 126;
    std::FILE* file = std::fopen(report, "w");
    if (file == nullptr || std::fputs(requests.report.c_str(), file) < 0 || std::fclose(file) != 0) {
        std::perror(report);
        return 126;
    }
    return result;
}

#if defined(__x86_64__)

// The file that descriptor fd of process pid leads to.
std::string fileOf(pid_t pid, unsigned long long fd) {
    const std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

struct FailingReads : Watcher {
    long first = 0, last = 0;
    std::string file;
    long reads = 0;
    bool failing = false;  // the call in progress is a read being made to fail

    void entry(pid_t pid, const __ptrace_syscall_info& info) override {
        if (info.entry.nr != SYS_read || fileOf(pid, info.entry.args[0]) != file) return;
        ++reads;
        if (reads < first || (last != 0 && reads > last)) return;
        // No call is made; the exit stop then gives its result.
        user_regs_struct registers{};
        ::ptrace(PTRACE_GETREGS, pid, nullptr, &registers);
        registers.orig_rax = static_cast<unsigned long long>(-1);
        ::ptrace(PTRACE_SETREGS, pid, nullptr, &registers);
        failing = true;
    }
    void exit(pid_t pid, const __ptrace_syscall_info&) override {
        if (!failing) return;
        user_regs_struct registers{};
        ::ptrace(PTRACE_GETREGS, pid, nullptr, &registers);
        registers.rax = static_cast<unsigned long long>(-EIO);
        ::ptrace(PTRACE_SETREGS, pid, nullptr, &registers);
        failing = false;
    }
};

int fail(long first, long last, const char* name, char** program) {
    FailingReads watcher;
    char file[PATH_MAX];
    if (::realpath(name, file) == nullptr) {
        std::perror(name);
        return 2;
    }
    watcher.first = first;
    watcher.last = last;
    watcher.file = file;
    int status = 0;
    const pid_t pid = start(program, false, status);
    if (pid < 0) return untraceable;
    const int result = follow(pid, watcher);
    return result < 0 ? untraceable : result;
}

#else

int fail(long, long, const char*, char**) { return untraceable; }

#endif

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "record") == 0) return record(argv[2], argv + 3);
    if (argc >= 6 && std::strcmp(argv[1], "fail") == 0)
        return fail(std::atol(argv[2]), std::atol(argv[3]), argv[4], argv + 5);
    std::fputs("usage: trace_reads record REPORT PROGRAM [ARGUMENT...]\n"
               "       trace_reads fail FIRST LAST NAME PROGRAM [ARGUMENT...]\n",
               stderr);
    return 2;
}
