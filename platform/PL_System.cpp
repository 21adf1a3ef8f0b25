/*
 * Wraps SDL, libc and POSIX calls for message boxes, local time, sleeping, a monotonic stopwatch,
 * an instance lock, priority and path resolution. What must outlast a call sits in file-level
 * variables that no mutex guards. A box is recorded before anything decides whether to show it, so
 * the getters answer even when nothing appeared. The instance lock is a flock on an open file,
 * held from a successful acquire until release.
 */
#include "platform/PL_System.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

#include "platform/PL_BoxText.h"
#include "platform/PL_Folders.h"
#include "platform/PL_SignalsAccess.h"
#include "platform/PL_SystemAccess.h"
#include "platform/PL_WindowAccess.h"

namespace {
std::string g_boxText;
std::string g_boxCaption;
int g_boxCount = 0;
bool g_boxRecordOnly = false;

bool g_stopwatchRefused = false;

// Its open file carries the flock; -1 means this process has no descriptor for it.
int g_lockFd = -1;
}  // namespace

void PL_MessageBox(PL_Window* owner, const char* text, const char* caption) {
    g_boxText = text ? text : "";
    g_boxCaption = caption ? caption : "";
    ++g_boxCount;
    if (g_boxRecordOnly || !PL_BeginBoxWait()) return;
    const char* shown = caption ? caption : "Mervane";
    const std::string fitted = PL_FitBoxText(g_boxText);
    const bool refused = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, shown, fitted.c_str(),
                                                  PL_GetSdlWindow(owner)) != 0;
    // PL_EndBoxWait comes first in the condition so that it runs whether or not SDL failed.
    // Standard error gets the whole text, not the fitted one.
    if (!PL_EndBoxWait() && refused) std::fprintf(stderr, "%s: %s\n", shown, g_boxText.c_str());
}

const char* PL_GetLastMessageBoxText() { return g_boxText.c_str(); }
const char* PL_GetLastMessageBoxCaption() { return g_boxCaption.c_str(); }
int PL_GetMessageBoxCount() { return g_boxCount; }
void PL_SetMessageBoxRecordOnly(bool recordOnly) { g_boxRecordOnly = recordOnly; }

PL_LocalTime PL_GetLocalTime() {
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
    return PL_LocalTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

void PL_PlaySystemSound(const char*) {
    // There is no system alert sound to borrow here: the terminal bell is the closest.
    std::fputc('\a', stderr);
    std::fflush(stderr);
}

void PL_Sleep(uint32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

namespace {
int64_t m_plMonotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

bool PL_StartStopwatch(PL_Stopwatch& watch) {
    if (g_stopwatchRefused) return false;
    watch.startNs = m_plMonotonicNs();
    return true;
}

uint64_t PL_GetStopwatchMs(const PL_Stopwatch& watch) {
    const int64_t elapsed = m_plMonotonicNs() - watch.startNs;
    // Rounds down, so 1999999 ns gives 1; a negative difference gives 0 instead of wrapping to a
    // huge unsigned value.
    return elapsed > 0 ? uint64_t(elapsed) / 1000000u : 0;
}

void PL_SetStopwatchRefused(bool refused) { g_stopwatchRefused = refused; }

PL_LockResult PL_AcquireInstanceLock(const char* name) {
    if (g_lockFd >= 0) return PL_LOCK_OK;
    // Without a runtime folder, the player's own: a shared folder such as /tmp would let
    // another account hold the lock or lay a link in its place.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string path = runtime && runtime[0] == '/' ? std::string(runtime) + "/" : std::string(PL_GetPlayerFolder());
    if (path.empty()) path = PL_GetDataFolder();
    // Spaces and slashes become dashes, keeping the name a single path component: "My Game" for
    // user 1000 ends in "My-Game-1000.lock".
    for (const char* p = name; *p; ++p) path += (*p == ' ' || *p == '/') ? '-' : *p;
    path += "-" + std::to_string(getuid()) + ".lock";
    // O_CLOEXEC keeps a program started by exec from inheriting the descriptor and with it the
    // lock.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW, 0600);
    if (fd < 0) return PL_LOCK_FAILED;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return PL_LOCK_FAILED;
    }
    // LOCK_NB returns at once instead of waiting for the holder.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return PL_LOCK_TAKEN;
    }
    g_lockFd = fd;
    return PL_LOCK_OK;
}

// The file stays on disk; only the flock counts, so a leftover file does not block the next start.
void PL_ReleaseInstanceLock() {
    if (g_lockFd < 0) return;
    flock(g_lockFd, LOCK_UN);
    close(g_lockFd);
    g_lockFd = -1;
}

void PL_CloseInstanceLockCopy() {
    if (g_lockFd < 0) return;
    close(g_lockFd);  // no unlock: the lock belongs to the open file the parent still holds
    g_lockFd = -1;
}

void PL_RaisePriority() {
    // Best effort: an ordinary user may not raise it, and the game runs anyway.
    if (setpriority(PRIO_PROCESS, 0, -5) != 0) errno = 0;
}

bool PL_GetFullPath(const char* name, char* out, size_t size) {
    char* full = realpath(name, nullptr);
    if (!full) return false;
    int length = std::snprintf(out, size, "%s", full);
    std::free(full);
    // snprintf returns the length it wanted to write, so a path of 10 characters needs a size of
    // at least 11.
    return length >= 0 && static_cast<size_t>(length) < size;
}
