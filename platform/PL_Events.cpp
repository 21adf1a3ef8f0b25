/*
 * Turns SDL events into window messages kept in a fixed ring, and hands them out one at a time.
 * PL_PeekMessage and PL_WaitMessageFor both drain SDL through m_evTranslate, then prefer a close
 * noted by the SDL watch, then pop the oldest message. PL_DispatchMessage runs the window
 * procedure and keeps the window in m_dispatching, which is how PL_DefWindowProc knows what to
 * close. Closes overtake other input only between PL_WatchCloseRequests and
 * PL_StopWatchingCloseRequests.
 */
#include "platform/PL_Events.h"

#include <SDL.h>

#include "platform/PL_Device.h"
#include "platform/PL_Signals.h"
#include "platform/PL_Gamepad.h"
#include "platform/PL_Window.h"

namespace {
// When the ring is full m_evPush refuses new entries, and m_evDrain leaves the remaining events in
// SDL's own queue.
const int kQueueSize = 256;
const int kLeaveSlots = 4;
const int kCloseSlots = 4;

// m_head is the oldest entry and m_count the number in use, wrapping at the end: with head 254 and
// count 3 the entries are 254, 255 and 0, and the next goes to 1.
PL_Message m_queue[kQueueSize];
int m_head = 0;
int m_count = 0;
PL_Window* m_dispatching = nullptr;
// An event of the program's own (the sound device's last voice ending) came with no message:
// the next timed wait ends at once, so its caller looks again.
bool m_ownEventSeen = false;
// Windows owed one WM_MOUSELEAVE; a null slot is free.
PL_Window* m_leaveRequests[kLeaveSlots];
uint32_t m_buttons = 0;  // MK_ button bits held now
// Windows whose close box SDL has read but that still wait behind other input, and those
// whose close went out ahead of it, so its place in the line brings no second one.
uint32_t m_closesWaiting[kCloseSlots];
uint32_t m_closesAhead[kCloseSlots];

// Clears the slot it finds, so each mark is used up by one close.
bool m_evTakeId(uint32_t (&slots)[kCloseSlots], uint32_t id) {
    for (uint32_t& slot : slots)
        if (slot == id) {
            slot = 0;
            return true;
        }
    return false;
}

// Zero marks a free slot. An id already present is not added again, and with no free slot it is
// left out.
void m_evPutId(uint32_t (&slots)[kCloseSlots], uint32_t id) {
    for (uint32_t slot : slots)
        if (slot == id) return;
    for (uint32_t& slot : slots)
        if (!slot) {
            slot = id;
            return;
        }
}

// Runs as SDL reads each event from the system, before it joins SDL's own queue.
int m_evWatch(void*, SDL_Event* e) {
    if (e->type == SDL_WINDOWEVENT && e->window.event == SDL_WINDOWEVENT_CLOSE)
        m_evPutId(m_closesWaiting, e->window.windowID);
    // SDL ignores a watch's result; the event still joins its queue and reaches m_evWindowEvent
    // later.
    return 0;
}

// A close box read behind a backlog goes out first.
bool m_evTakeCloseAhead(PL_Message& message) {
    for (uint32_t& id : m_closesWaiting) {
        PL_Window* window = id ? PL_FindWindow(id) : nullptr;
        if (!id) continue;
        const uint32_t taken = id;
        // Cleared before the checks, so the id of a window that is gone or closed is dropped
        // instead of being looked up on every call.
        id = 0;
        if (!window || PL_IsWindowClosed(window)) continue;
        // SDL's own close event is still to come; this mark lets m_evWindowEvent swallow it.
        m_evPutId(m_closesAhead, taken);
        message = PL_Message{WM_CLOSE, 0, 0, window};
        return true;
    }
    return false;
}

PL_Message& m_evAt(int index) { return m_queue[(m_head + index) % kQueueSize]; }

bool m_evPush(PL_Window* window, uint32_t id, PL_WParam wParam, PL_LParam lParam) {
    // Like the system queue: only the latest pointer position and one paint wait at a time.
    if (id == WM_MOUSEMOVE && m_count > 0) {
        // Only the newest entry is compared, so a move never merges across a click or key: move,
        // click, move stays three messages.
        PL_Message& last = m_evAt(m_count - 1);
        if (last.id == WM_MOUSEMOVE && last.window == window) {
            last = PL_Message{id, wParam, lParam, window};
            return true;
        }
    }
    if (id == WM_PAINT)
        for (int i = 0; i < m_count; ++i)
            if (m_evAt(i).id == WM_PAINT && m_evAt(i).window == window) return true;
    // Tested after the merging, so a full ring still accepts a move or paint that needs no new
    // entry.
    if (m_count == kQueueSize) return false;
    m_evAt(m_count) = PL_Message{id, wParam, lParam, window};
    ++m_count;
    return true;
}

// Uses the request up, so one request gives one message. Pass a real window: null would match a
// free slot and return true.
bool m_evTakeLeaveRequest(PL_Window* window) {
    for (PL_Window*& slot : m_leaveRequests)
        if (slot == window) {
            slot = nullptr;
            return true;
        }
    return false;
}

// Buttons come from m_buttons, but Shift and Ctrl are read from SDL now, when the event is
// translated, not when it happened.
PL_WParam m_evMouseKeys() {
    SDL_Keymod mod = SDL_GetModState();
    PL_WParam keys = m_buttons;
    if (mod & KMOD_SHIFT) keys |= MK_SHIFT;
    if (mod & KMOD_CTRL) keys |= MK_CONTROL;
    return keys;
}

PL_LParam m_evPoint(PL_Window* window, int32_t x, int32_t y) {
    PL_MapWindowToBackBuffer(window, x, y);
    return PL_MakePointLParam(x, y);
}

// The zero for other buttons makes m_evButton drop them.
uint32_t m_evButtonBit(uint8_t button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return MK_LBUTTON;
        case SDL_BUTTON_RIGHT: return MK_RBUTTON;
        case SDL_BUTTON_MIDDLE: return MK_MBUTTON;
        default: return 0;
    }
}

void m_evButton(const SDL_MouseButtonEvent& e, bool down) {
    PL_Window* window = PL_FindWindow(e.windowID);
    uint32_t bit = m_evButtonBit(e.button);
    if (!window || !bit) return;
    // Updated before the message is built: a press carries its own button's bit and a release does
    // not.
    if (down) m_buttons |= bit;
    else m_buttons &= ~bit;
    uint32_t id = 0;
    if (bit == MK_LBUTTON) id = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    else if (bit == MK_RBUTTON) id = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    else id = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    m_evPush(window, id, m_evMouseKeys(), m_evPoint(window, e.x, e.y));
}

void m_evKey(const SDL_KeyboardEvent& e, bool down) {
    PL_Window* window = PL_FindWindow(e.windowID);
    uint32_t vk = PL_KeycodeToVirtualKey(e.keysym.sym);
    if (!window || vk == 0) return;
    bool alt = (e.keysym.mod & KMOD_ALT) != 0;
    bool ctrl = (e.keysym.mod & KMOD_CTRL) != 0;
    // Alt with Ctrl is AltGr on many layouts: ordinary typing, not a system key. Alt itself
    // always is one, so no key event carries it.
    bool system = vk == VK_F10 || vk == VK_MENU || (alt && !ctrl);
    uint32_t id = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    // Key data in the window-message layout: repeat count 1, then the low eight bits of SDL's
    // scancode from bit 16. Scancode 4 gives 0x00040001 on a first press, 0x40040001 on a repeat
    // and 0xC0040001 on release, when Alt is up.
    uint32_t bits = 1u | ((static_cast<uint32_t>(e.keysym.scancode) & 0xFF) << 16);
    if (alt) bits |= 1u << 29;
    // Bit 30 says the key was already down, which holds for a repeat and for any release.
    if (!down || e.repeat) bits |= 1u << 30;
    if (!down) bits |= 1u << 31;
    m_evPush(window, id, vk, static_cast<PL_LParam>(static_cast<int32_t>(bits)));
}

void m_evWindowEvent(const SDL_WindowEvent& e) {
    PL_Window* window = PL_FindWindow(e.windowID);
    if (!window) return;
    switch (e.event) {
        case SDL_WINDOWEVENT_CLOSE:
            // The event has reached its place in the line, so it is no longer waiting; the second
            // test then decides whether its WM_CLOSE went out already.
            m_evTakeId(m_closesWaiting, e.windowID);
            if (!m_evTakeId(m_closesAhead, e.windowID)) m_evPush(window, WM_CLOSE, 0, 0);
            break;
        case SDL_WINDOWEVENT_MOVED: m_evPush(window, WM_MOVE, 0, PL_MakePointLParam(e.data1, e.data2)); break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:  // a smaller window is not exposed, yet its picture moves
            // Noted even when the paint below is merged with a waiting one or refused by a full
            // ring.
            PL_NoteWindowExposed(window);
            m_evPush(window, WM_PAINT, 0, 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: m_evPush(window, WM_ACTIVATE, WA_ACTIVE, 0); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: m_evPush(window, WM_ACTIVATE, WA_INACTIVE, 0); break;
        case SDL_WINDOWEVENT_MINIMIZED: m_evPush(window, WM_SIZE, SIZE_MINIMIZED, 0); break;
        case SDL_WINDOWEVENT_RESTORED: m_evPush(window, WM_SIZE, SIZE_RESTORED, 0); break;
        case SDL_WINDOWEVENT_LEAVE:
            // Without a request from PL_RequestMouseLeave the event brings no message.
            if (m_evTakeLeaveRequest(window)) m_evPush(window, WM_MOUSELEAVE, 0, 0);
            break;
        default: break;
    }
}

// A signal asks the program to end: every window is asked to close, as by its close box.
void m_evCloseEveryWindow() {
    // Pushing only queues the close, so the list of open windows does not change under the loop.
    for (int i = 0; PL_Window* window = PL_GetOpenWindow(i); ++i) m_evPush(window, WM_CLOSE, 0, 0);
}

void m_evTranslate(const SDL_Event& e) {
    switch (e.type) {
        case SDL_WINDOWEVENT: m_evWindowEvent(e.window); break;
        case SDL_MOUSEMOTION: {
            PL_Window* window = PL_FindWindow(e.motion.windowID);
            if (window) m_evPush(window, WM_MOUSEMOVE, m_evMouseKeys(), m_evPoint(window, e.motion.x, e.motion.y));
            break;
        }
        case SDL_MOUSEBUTTONDOWN: m_evButton(e.button, true); break;
        case SDL_MOUSEBUTTONUP: m_evButton(e.button, false); break;
        case SDL_MOUSEWHEEL: {
            PL_Window* window = PL_FindWindow(e.wheel.windowID);
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            // The high word holds the signed wheel distance, 120 a notch: one notch up gives
            // 0x00780000, one down 0xFF880000. The cast to 16 bits keeps the sign from spilling
            // further up, and the low word stays free for the key bits.
            PL_WParam delta = static_cast<PL_WParam>(static_cast<uint16_t>(e.wheel.y * 120)) << 16;
            if (window) m_evPush(window, WM_MOUSEWHEEL, delta | m_evMouseKeys(), m_evPoint(window, x, y));
            break;
        }
        case SDL_KEYDOWN: m_evKey(e.key, true); break;
        case SDL_KEYUP: m_evKey(e.key, false); break;
        case SDL_QUIT: m_evCloseEveryWindow(); break;
        default:
            if (e.type >= SDL_USEREVENT) m_ownEventSeen = true;
            else PL_TranslateGamepadEvent(e);
            break;
    }
}

// Moves what SDL has into our queue, so waiting mouse moves are merged before one is taken.
void m_evDrain() {
    // Kept until a window is there to hear it.
    if (PL_GetOpenWindow(0) && PL_TakeEndRequest()) m_evCloseEveryWindow();
    // Without SDL's events, messages posted by PL_PostMessage can still be taken by
    // PL_PeekMessage.
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    // The room test must come before SDL_PollEvent, which removes the event it returns; the other
    // way round, an event would be lost at a full ring.
    SDL_Event e;
    while (m_count < kQueueSize && SDL_PollEvent(&e)) m_evTranslate(e);
}

// Needs m_count above zero, which both callers check.
void m_evPop(PL_Message& message) {
    message = m_queue[m_head];
    m_head = (m_head + 1) % kQueueSize;
    --m_count;
}
}  // namespace

PL_WaitResult PL_WaitMessageFor(PL_Message& message, int32_t timeoutMs) {
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return PL_WAIT_FAILED;
    // Signals from here on wake the wait; one that came before is taken by the drain.
    PL_BeginEventWait();
    m_evDrain();
    // Sleeps only with nothing to hand out. A noted event of the program's own skips the sleep,
    // even with an endless timeout.
    if (m_count == 0 && !m_ownEventSeen) {
        SDL_Event e;
        const bool forever = timeoutMs == PL_WAIT_FOREVER;
        const bool woken = forever ? SDL_WaitEvent(&e) != 0 : SDL_WaitEventTimeout(&e, timeoutMs) != 0;
        // With a time limit, zero from SDL is treated as time run out and falls through to
        // PL_WAIT_NONE; only an endless wait counts it as failure.
        if (!woken && forever) {
            // This early return must end the wait too, or a later PL_RequestEnd would push to SDL
            // instead of leaving its request for the next drain.
            PL_EndEventWait();
            return PL_WAIT_FAILED;
        }
        if (woken) {
            // The wait already took this event out of SDL, so it is translated here before the
            // drain fetches those behind it.
            m_evTranslate(e);
            m_evDrain();
        }
    }
    PL_EndEventWait();
    m_ownEventSeen = false;
    if (m_evTakeCloseAhead(message)) return PL_WAIT_MESSAGE;
    // The event system may have been shut down during the wait, which is told apart from a wait
    // that merely brought nothing.
    if (m_count == 0) return SDL_WasInit(SDL_INIT_EVENTS) ? PL_WAIT_NONE : PL_WAIT_FAILED;
    m_evPop(message);
    return PL_WAIT_MESSAGE;
}

// Wakes without a message are slept through again, so the caller sees only a message or a failure.
bool PL_WaitMessage(PL_Message& message) {
    for (;;) {
        switch (PL_WaitMessageFor(message, PL_WAIT_FOREVER)) {
            case PL_WAIT_MESSAGE: return true;
            case PL_WAIT_FAILED: return false;
            case PL_WAIT_NONE: break;
        }
    }
}

// Leaves m_ownEventSeen set, so an own event drained here still ends the next timed wait.
bool PL_PeekMessage(PL_Message& message) {
    m_evDrain();
    if (m_evTakeCloseAhead(message)) return true;
    if (m_count == 0) return false;
    m_evPop(message);
    return true;
}

void PL_WatchCloseRequests() {
    // Emptied before the watch is added, so marks left from an earlier watch cannot swallow or
    // invent a close.
    for (uint32_t& id : m_closesWaiting) id = 0;
    for (uint32_t& id : m_closesAhead) id = 0;
    SDL_AddEventWatch(m_evWatch, nullptr);
}

// SDL finds the watch by function and data pointer, so both must match those given when it was
// added.
void PL_StopWatchingCloseRequests() { SDL_DelEventWatch(m_evWatch, nullptr); }

PL_Result PL_DispatchMessage(const PL_Message& message) {
    if (PL_IsWindowClosed(message.window)) return 0;
    PL_WindowProc proc = PL_GetWindowProc(message.window);
    // Saved and restored because a window procedure may dispatch another message before it
    // returns.
    PL_Window* outer = m_dispatching;
    m_dispatching = message.window;
    PL_Result result = proc ? proc(message.id, message.wParam, message.lParam)
                            : PL_DefWindowProc(message.id, message.wParam, message.lParam);
    m_dispatching = outer;
    return result;
}

// Acts on m_dispatching, so it belongs inside a dispatch.
PL_Result PL_DefWindowProc(uint32_t id, PL_WParam, PL_LParam) {
    if (id == WM_CLOSE) {
        // Frees the slot, so no leave request stays behind for a closed window.
        m_evTakeLeaveRequest(m_dispatching);
        PL_MarkWindowClosed(m_dispatching);
    }
    return 0;
}

// Posted moves and paints merge like SDL's own, so true can also mean that a waiting message took
// the new one in.
bool PL_PostMessage(PL_Window* window, uint32_t id, PL_WParam wParam, PL_LParam lParam) {
    return window && m_evPush(window, id, wParam, lParam);
}

void PL_RequestMouseLeave(PL_Window* window) {
    SDL_Window* sdl = PL_GetSdlWindow(window);
    if (!sdl || PL_IsWindowClosed(window)) return;
    // The pointer is outside already, so no leave event can be counted on. An older request is
    // dropped first, or a second message could follow.
    if (SDL_GetMouseFocus() != sdl) {
        m_evTakeLeaveRequest(window);
        m_evPush(window, WM_MOUSELEAVE, 0, 0);
        return;
    }
    for (PL_Window* slot : m_leaveRequests)
        if (slot == window) return;
    for (PL_Window*& slot : m_leaveRequests)
        if (!slot) {
            slot = window;
            return;
        }
}

// Letters give their capital whatever Shift does: SDLK_c becomes 'A' + 2, which is 'C'.
uint32_t PL_KeycodeToVirtualKey(int32_t sdlKeycode) {
    if (sdlKeycode >= SDLK_a && sdlKeycode <= SDLK_z) return 'A' + static_cast<uint32_t>(sdlKeycode - SDLK_a);
    if (sdlKeycode >= SDLK_0 && sdlKeycode <= SDLK_9) return '0' + static_cast<uint32_t>(sdlKeycode - SDLK_0);
    if (sdlKeycode >= SDLK_F1 && sdlKeycode <= SDLK_F12) return VK_F1 + static_cast<uint32_t>(sdlKeycode - SDLK_F1);
    // Keypad 0 is handled in the switch because SDL numbers it after 9, outside this run.
    if (sdlKeycode >= SDLK_KP_1 && sdlKeycode <= SDLK_KP_9)
        return VK_NUMPAD0 + 1 + static_cast<uint32_t>(sdlKeycode - SDLK_KP_1);
    switch (sdlKeycode) {
        case SDLK_BACKSPACE: return VK_BACK;
        case SDLK_TAB: return VK_TAB;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return VK_RETURN;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return VK_SHIFT;
        case SDLK_LCTRL:
        case SDLK_RCTRL: return VK_CONTROL;
        case SDLK_LALT:
        case SDLK_RALT: return VK_MENU;
        case SDLK_PAUSE: return VK_PAUSE;
        case SDLK_CAPSLOCK: return VK_CAPITAL;
        case SDLK_ESCAPE: return VK_ESCAPE;
        case SDLK_SPACE: return VK_SPACE;
        case SDLK_PAGEUP: return VK_PRIOR;
        case SDLK_PAGEDOWN: return VK_NEXT;
        case SDLK_END: return VK_END;
        case SDLK_HOME: return VK_HOME;
        case SDLK_LEFT: return VK_LEFT;
        case SDLK_UP: return VK_UP;
        case SDLK_RIGHT: return VK_RIGHT;
        case SDLK_DOWN: return VK_DOWN;
        case SDLK_INSERT: return VK_INSERT;
        case SDLK_DELETE: return VK_DELETE;
        case SDLK_KP_0: return VK_NUMPAD0;
        case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
        case SDLK_KP_PLUS: return VK_ADD;
        case SDLK_KP_MINUS: return VK_SUBTRACT;
        case SDLK_KP_PERIOD: return VK_DECIMAL;
        case SDLK_KP_DIVIDE: return VK_DIVIDE;
        case SDLK_SEMICOLON: return VK_OEM_1;
        case SDLK_EQUALS:
        case SDLK_PLUS: return VK_OEM_PLUS;
        case SDLK_COMMA: return VK_OEM_COMMA;
        case SDLK_MINUS: return VK_OEM_MINUS;
        case SDLK_PERIOD: return VK_OEM_PERIOD;
        case SDLK_SLASH: return VK_OEM_2;
        case SDLK_BACKQUOTE: return VK_OEM_3;
        case SDLK_LEFTBRACKET: return VK_OEM_4;
        case SDLK_BACKSLASH: return VK_OEM_5;
        case SDLK_RIGHTBRACKET: return VK_OEM_6;
        case SDLK_QUOTE: return VK_OEM_7;
        // m_evKey drops keys that map to 0.
        default: return 0;
    }
}
