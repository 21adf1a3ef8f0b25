#include "tests/files/OtherProgram.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/PL_File.h"

// A forked copy of this process, which holds the file until killed.
OtherProgram OtherProgramHolds(const char* path, uint32_t access) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return OtherProgram{};
    const pid_t child = fork();
    if (child == 0) {
        const char opened = PL_OpenFile(path, access, PL_OPEN_EXISTING) != PL_INVALID_FILE ? 'y' : 'n';
        if (write(pipeEnds[1], &opened, 1) != 1 || opened != 'y') _exit(1);
        pause();
        _exit(0);
    }
    close(pipeEnds[1]);
    char opened = 'n';
    if (read(pipeEnds[0], &opened, 1) != 1) opened = 'n';
    close(pipeEnds[0]);
    if (opened == 'y') return OtherProgram{true, child};
    waitpid(child, nullptr, 0);
    return OtherProgram{};
}

void Release(OtherProgram& program) {
    if (!program.holds) return;
    kill(pid_t(program.id), SIGKILL);
    waitpid(pid_t(program.id), nullptr, 0);
    program = OtherProgram{};
}

bool ProcessMaps(const std::string& path) {
    std::ifstream maps("/proc/self/maps");
    std::stringstream s;
    s << maps.rdbuf();
    return s.str().find(path) != std::string::npos;
}
