#include "platform/PL_EndRequest.h"

#include <SDL.h>

#include <atomic>
#include <mutex>

#include "platform/PL_Signals.h"

namespace {
std::mutex m_guard;
bool m_requested = false;
bool m_waiting = false;
// Set by the first request and never cleared: a box is not shown any more, a second request ends the process.
std::atomic<bool> m_ending{false};
bool m_boxShown = false;
}  // namespace

bool PL_RequestEnd() {
    if (m_ending.exchange(true)) return false;
    std::lock_guard<std::mutex> hold(m_guard);
    if (m_boxShown) PL_TakeAwayBox();
    if (m_waiting) {
        // SDL is up while the queue waits in it; its quit event is a close request.
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    } else {
        m_requested = true;
    }
    return true;
}

bool PL_EndSignalArrived() { return m_ending.load(); }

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

bool PL_BeginBoxWait() {
    std::lock_guard<std::mutex> hold(m_guard);
    if (m_ending.load()) return false;
    m_boxShown = true;
    PL_NoteBoxShown(true);
    return true;
}

bool PL_EndBoxWait() {
    std::lock_guard<std::mutex> hold(m_guard);
    m_boxShown = false;
    PL_NoteBoxShown(false);
    return m_ending.load();
}
