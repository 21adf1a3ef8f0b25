#include "tests/files/FilesFixture.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/Log.h"
#include "files/FS_DataFile.h"
#include "files/FS_Main.h"
#include "platform/PL_File.h"

void FilesTest::SetUp() {
    LOG_SetFileName("Mervane.log");
    LOG_Open(0);
    FS_Startup(FS_SOURCE_DISK);
}

void FilesTest::TearDown() {
    FD_Shutdown();
    FS_Shutdown();
    LOG_Close();
}

int FilesTest::Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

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
    close(pipeEnds[1]);
    char taken = 'n';
    if (read(pipeEnds[0], &taken, 1) != 1) taken = 'n';
    close(pipeEnds[0]);
    if (taken == 'y') return child;
    waitpid(child, nullptr, 0);
    return -1;
}

pid_t OtherProgramHolds(const char* path, uint32_t access) {
    return HeldByAnotherProgram([&] { return PL_OpenFile(path, access, PL_OPEN_EXISTING) != PL_INVALID_FILE; });
}

void Release(pid_t holder) {
    if (holder <= 0) return;
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
}
