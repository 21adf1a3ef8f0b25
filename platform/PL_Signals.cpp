#include "platform/PL_Signals.h"

#include <SDL.h>
#include <pthread.h>
#include <signal.h>

#include <mutex>
#include <thread>

#include "platform/PL_SignalsAccess.h"

namespace {
std::mutex m_guard;
bool m_requested = false;
bool m_waiting = false;
bool m_caught = false;

sigset_t m_plEndSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaddset(&set, s);
    return set;
}

// A handler may not take locks or touch SDL; this thread sleeps in sigwait and may.
void m_plWatchSignals(sigset_t set) {
    for (;;) {
        int signal = 0;
        if (sigwait(&set, &signal) != 0) continue;
        std::lock_guard<std::mutex> hold(m_guard);
        if (m_waiting) {
            // SDL is up while the queue waits in it; its quit event is a close request.
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        } else {
            m_requested = true;
        }
    }
}
}  // namespace

void PL_CatchEndSignals() {
    if (m_caught) return;
    sigset_t set = m_plEndSignals();
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return;
    m_caught = true;
    std::thread(m_plWatchSignals, set).detach();
}

bool PL_TakeEndRequest() {
    std::lock_guard<std::mutex> hold(m_guard);
    bool requested = m_requested;
    m_requested = false;
    return requested;
}

void PL_BeginEventWait() {
    std::lock_guard<std::mutex> hold(m_guard);
    m_waiting = true;
}

void PL_EndEventWait() {
    std::lock_guard<std::mutex> hold(m_guard);
    m_waiting = false;
}
