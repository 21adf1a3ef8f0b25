/*
 * Forks a child that runs take and reports through a pipe, so the parent returns only once the
 * outcome is known.
 */
#include "tests/support/ForkedProgram.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

pid_t HeldByAnotherProgram(const std::function<bool()>& take) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        const char taken = take() ? 'y' : 'n';
        if (write(pipeEnds[1], &taken, 1) != 1 || taken != 'y') _exit(1);
        pause();
        _exit(0);
    }
    // Without this close, read would wait forever if the child died before writing.
    close(pipeEnds[1]);
    char taken = 'n';
    if (read(pipeEnds[0], &taken, 1) != 1) taken = 'n';
    close(pipeEnds[0]);
    if (taken == 'y') return child;
    waitpid(child, nullptr, 0);
    return -1;
}

void EndOtherProgram(pid_t holder) {
    if (holder <= 0) return;
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
}
