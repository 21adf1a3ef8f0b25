#include "platform/PL_Signals.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

#include "platform/PL_EndRequest.h"
#include "platform/PL_System.h"

namespace {
// What asks a program to end; a forked helper hears them as any program does.
const int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

bool m_caught = false;
pid_t m_parent = 0;

// Shared with forked children, so the box's helper can say who it is and learn that it must go.
struct BoxChild {
    std::atomic<pid_t> pid;
    std::atomic<bool> ended;
};
BoxChild* m_child = nullptr;

sigset_t m_plEndSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kEndSignals) sigaddset(&set, s);
    return set;
}

// Only the child the box's own call forks is the box's: a library that forks for its own ends
// (the session bus starts a helper so at video start-up) gets its child as the system makes it.
// Set by the thread that shows the box, around the box.
thread_local bool m_showingBox = false;
// The highest descriptor open in the parent just before the box's fork.
int m_highestDescriptor = -1;

int m_plHighestDescriptor() {
    int highest = -1;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return int(sysconf(_SC_OPEN_MAX)) - 1;
    while (dirent* entry = readdir(dir)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end != entry->d_name && !*end && fd > highest) highest = int(fd);
    }
    closedir(dir);
    return highest;
}

// In the parent, where anything may be done: what the child will need to know.
void m_plBeforeFork() {
    if (!m_showingBox) return;
    m_parent = getpid();
    m_highestDescriptor = m_plHighestDescriptor();
}

// The box's child dies with the game, hears end signals as any program does, and holds no
// lock or file of the game's: what the game would not hand to a program it starts (every
// close-on-exec descriptor: its files, its lock, its display) it does not hold either. Only
// calls that are safe in a forked child of a threaded program.
void m_plInForkedChild() {
    if (!m_showingBox) return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != m_parent) _exit(1);
    PL_CloseAccountLockCopy();
    for (int fd = 3; fd <= m_highestDescriptor; ++fd) {
        const int flags = fcntl(fd, F_GETFD);
        if (flags >= 0 && (flags & FD_CLOEXEC)) close(fd);
    }
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    for (int s : kEndSignals) sigaction(s, &byDefault, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (m_child) {
        m_child->pid.store(getpid());
        if (m_child->ended.load()) _exit(1);
    }
}

// Ends the process as the signal does by default, now.
[[noreturn]] void m_plDieBy(int signal) {
    struct sigaction by {};
    by.sa_handler = SIG_DFL;
    sigaction(signal, &by, nullptr);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    raise(signal);
    _exit(128 + signal);
}

// A handler may not take locks or touch SDL; this thread sleeps in sigwait and may.
void m_plWatchSignals(sigset_t set) {
    for (;;) {
        int signal = 0;
        if (sigwait(&set, &signal) != 0) continue;
        if (!PL_RequestEnd()) m_plDieBy(signal);
    }
}
}  // namespace

void PL_CatchEndSignals() {
    if (m_caught) return;
    sigset_t set = m_plEndSignals();
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return;
    m_caught = true;
    void* page = mmap(nullptr, sizeof(BoxChild), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (page != MAP_FAILED) m_child = new (page) BoxChild{{0}, {false}};
    pthread_atfork(m_plBeforeFork, nullptr, m_plInForkedChild);
    std::thread(m_plWatchSignals, set).detach();
}

// Called on the thread that shows the box, so its fork is the one that is marked.
void PL_NoteBoxShown(bool shown) {
    m_showingBox = shown;
    if (!m_child) return;
    m_child->pid.store(0);
    if (shown) m_child->ended.store(false);
}

void PL_TakeAwayBox() {
    if (!m_child) return;
    m_child->ended.store(true);
    const pid_t pid = m_child->pid.load();
    if (pid > 0) kill(pid, SIGKILL);
}
