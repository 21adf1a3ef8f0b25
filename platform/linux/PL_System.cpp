#include "platform/PL_System.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {
int g_lockFd = -1;
std::string g_lockFailure;
}  // namespace

PL_LocalTime PL_GetLocalTime() {
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return PL_LocalTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

void PL_PlaySystemSound(const char*) {
    // There is no system alert sound to borrow here: the terminal bell is the closest.
    std::fputc('\a', stderr);
    std::fflush(stderr);
}

PL_LockResult PL_TakeAccountLock(const char* name, const char* folder) {
    if (g_lockFd >= 0) return PL_LOCK_OK;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string path = runtime && runtime[0] == '/' ? std::string(runtime) + "/" : std::string(folder);
    for (const char* p = name; *p; ++p) path += (*p == ' ' || *p == '/') ? '-' : *p;
    path += "-" + std::to_string(getuid()) + ".lock";
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW, 0600);
    if (fd < 0) {
        // A link in its place, never followed, is not a lock either.
        g_lockFailure = path + ": " + (errno == ELOOP ? "a symbolic link" : std::strerror(errno));
        return PL_LOCK_FAILED;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        g_lockFailure = path + ": not a regular file";
        close(fd);
        return PL_LOCK_FAILED;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return PL_LOCK_TAKEN;
    }
    g_lockFd = fd;
    return PL_LOCK_OK;
}

const char* PL_GetAccountLockFailure() { return g_lockFailure.c_str(); }

void PL_ReleaseAccountLock() {
    if (g_lockFd < 0) return;
    flock(g_lockFd, LOCK_UN);
    close(g_lockFd);
    g_lockFd = -1;
}

void PL_CloseAccountLockCopy() {
    if (g_lockFd < 0) return;
    close(g_lockFd);  // no unlock: the lock belongs to the open file the parent still holds
    g_lockFd = -1;
}

void PL_RaisePriority() {
    // Best effort: an ordinary user may not raise it, and the game runs anyway.
    if (setpriority(PRIO_PROCESS, 0, -5) != 0) errno = 0;
}

void PL_ReturnLargeBlocksToSystem() {
    // A fixed threshold: the C library's own one rises after each large free, and the next
    // picture then lands in the heap, where a freed one is seldom given back. Not lower: the
    // blocks a frame takes and gives back would then go to the system and back every frame.
    mallopt(M_MMAP_THRESHOLD, 2 * 1024 * 1024);
}

bool PL_GetFullPath(const char* name, char* out, size_t size) {
    char* full = realpath(name, nullptr);
    if (!full) return false;
    int length = std::snprintf(out, size, "%s", full);
    std::free(full);
    return length >= 0 && static_cast<size_t>(length) < size;
}
