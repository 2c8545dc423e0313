/* Launches a program many times, one after the other, and prints what the
 * launches cost together, as the kernel accounts it to the children:
 *     timer COUNT INPUT DIRECTORY PROGRAM [ARGUMENT...]
 * Each launch runs in DIRECTORY with INPUT as standard input and /dev/null as
 * standard output and error. The output is one line: the CPU time (user plus
 * system) of all launches in microseconds, then the page faults (minor plus
 * major) of all launches. It exits with status 1 when a launch fails. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

static long long microseconds(struct timeval t) { return t.tv_sec * 1000000LL + t.tv_usec; }

int main(int argc, char **argv) {
    if (argc < 5) {
        fprintf(stderr, "usage: timer COUNT INPUT DIRECTORY PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    const long count = atol(argv[1]);
    long long cpu = 0, faults = 0;
    for (long i = 0; i < count; i++) {
        const pid_t pid = fork();
        if (pid < 0) {
            perror("fork");
            return 1;
        }
        if (pid == 0) {
            const int input = open(argv[2], O_RDONLY);
            const int sink = open("/dev/null", O_WRONLY);
            if (input < 0 || sink < 0 || chdir(argv[3]) != 0) _exit(126);
            dup2(input, 0);
            dup2(sink, 1);
            dup2(sink, 2);
            close(input);
            close(sink);
            execv(argv[4], argv + 4);
            _exit(127);
        }
        int status;
        struct rusage usage;
        if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) >= 126) {
            fprintf(stderr, "timer: %s did not run\n", argv[4]);
            return 1;
        }
        cpu += microseconds(usage.ru_utime) + microseconds(usage.ru_stime);
        faults += usage.ru_minflt + usage.ru_majflt;
    }
    printf("%lld %lld\n", cpu, faults);
    return 0;
}
