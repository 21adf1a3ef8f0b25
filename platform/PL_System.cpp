#include "platform/PL_System.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

#include "platform/PL_WindowAccess.h"

namespace {
std::string g_boxText;
std::string g_boxCaption;
int g_boxCount = 0;
bool g_boxRecordOnly = false;

bool g_timerRefused = false;
struct PeriodicTimer {
    std::thread thread;
    std::atomic<bool> stop{false};
    uint32_t id = 0;
};
PeriodicTimer* g_timer = nullptr;
uint32_t g_nextTimerId = 1;

int g_lockFd = -1;
}  // namespace

void PL_DebugOutput(const char* text) {
    std::fputs(text, stderr);
    std::fflush(stderr);
}

void PL_MessageBox(PL_Window* owner, const char* text, const char* caption) {
    g_boxText = text ? text : "";
    g_boxCaption = caption ? caption : "";
    ++g_boxCount;
    if (g_boxRecordOnly) return;
    const char* shown = caption ? caption : "Mervane";
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, shown, g_boxText.c_str(), PL_GetSdlWindow(owner)) != 0)
        std::fprintf(stderr, "%s: %s\n", shown, g_boxText.c_str());
}

const char* PL_GetLastMessageBoxText() { return g_boxText.c_str(); }
const char* PL_GetLastMessageBoxCaption() { return g_boxCaption.c_str(); }
int PL_GetMessageBoxCount() { return g_boxCount; }
void PL_SetMessageBoxRecordOnly(bool recordOnly) { g_boxRecordOnly = recordOnly; }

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

void PL_Sleep(uint32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

uint32_t PL_StartPeriodicTimer(uint32_t periodMs, PL_TimerCallback callback) {
    if (g_timerRefused || g_timer || !callback || periodMs == 0) return 0;
    PeriodicTimer* timer = new PeriodicTimer;
    timer->id = g_nextTimerId++;
    timer->thread = std::thread([timer, periodMs, callback] {
        // Reporting the time since the start, not counting callbacks, keeps the count from drifting.
        const auto start = std::chrono::steady_clock::now();
        auto next = start;
        while (!timer->stop.load(std::memory_order_relaxed)) {
            next += std::chrono::milliseconds(periodMs);
            std::this_thread::sleep_until(next);
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
            callback(static_cast<uint32_t>(ms.count()));
        }
    });
    g_timer = timer;
    return timer->id;
}

void PL_StopPeriodicTimer(uint32_t id) {
    if (!g_timer || g_timer->id != id) return;
    g_timer->stop.store(true, std::memory_order_relaxed);
    g_timer->thread.join();
    delete g_timer;
    g_timer = nullptr;
}

void PL_SetTimerRefused(bool refused) { g_timerRefused = refused; }

PL_LockResult PL_AcquireInstanceLock(const char* name) {
    if (g_lockFd >= 0) return PL_LOCK_OK;
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    if (!dir || !*dir) dir = "/tmp";
    std::string path = std::string(dir) + "/";
    for (const char* p = name; *p; ++p) path += (*p == ' ' || *p == '/') ? '-' : *p;
    path += "-" + std::to_string(getuid()) + ".lock";
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600);
    if (fd < 0) return PL_LOCK_FAILED;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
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

void PL_ReleaseInstanceLock() {
    if (g_lockFd < 0) return;
    flock(g_lockFd, LOCK_UN);
    close(g_lockFd);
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
    return length >= 0 && static_cast<size_t>(length) < size;
}
