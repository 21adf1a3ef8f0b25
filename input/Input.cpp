/*
 * Turns window messages into InputEvents and offers them to a ring of receivers until one consumes
 * the event. IN_Startup builds the ring with its sentinel and the table from virtual keys to key
 * codes, and has to run before IN_AddReceiver accepts anything. IN_HandleMessage updates the
 * shared pointer position, key state or inside flag first and dispatches afterwards, so a receiver
 * that queries them sees the new state. A node removed while a dispatch runs is freed only when
 * the outermost dispatch ends.
 */
#include "input/Input.h"

#include <cstring>

#include "core/Log.h"
#include "core/Mem.h"
#include "core/Result.h"
#include "platform/PL_Events.h"

namespace {
struct ReceiverNode {
    int32_t id;
    Receiver function;  // none for the sentinel
    ReceiverNode* previous;
    ReceiverNode* next;
    // A node removed during a dispatch stays allocated until the dispatch is over,
    // so the walk can still step through it.
    bool removed;
    // A link of its own, because next must keep leading the walk out of a removed node.
    ReceiverNode* nextToFree;
};

enum { IN_TABLE_SIZE = 256 };
enum : uint32_t { IN_VK_LBUTTON = 0x01, IN_VK_RBUTTON = 0x02, IN_VK_MBUTTON = 0x04 };

ReceiverNode* m_first = nullptr;
int32_t m_count = 0;
int32_t m_nextId = 0;
bool m_started = false;
// Above zero while a walk may hold a node pointer; a receiver that feeds in another message nests
// it.
int32_t m_dispatchDepth = 0;
ReceiverNode* m_toFree = nullptr;
// Indexed by virtual key, while m_keyState is indexed by the resulting key code.
uint8_t m_keyCodes[IN_TABLE_SIZE];
uint8_t m_keyState[IN_TABLE_SIZE];
bool m_mouseInside = false;
int32_t m_lastX = 0;
int32_t m_lastY = 0;
PL_Window* m_leaveWindow = nullptr;  // the prepared mouse-leave request

void m_inFillKeyCodes() {
    memset(m_keyCodes, UNKNOWN, sizeof m_keyCodes);
    m_keyCodes[VK_ESCAPE] = ESCAPE;
    m_keyCodes[VK_RETURN] = RETURN;
    m_keyCodes[VK_BACK] = BACKSPACE;
    m_keyCodes[VK_SPACE] = SPACE;
    // Relies on both ranges being consecutive: i = 11 maps VK_F12 to 5 + 11 = 16, which is F12.
    for (uint32_t i = 0; i < 12; ++i) m_keyCodes[VK_F1 + i] = static_cast<uint8_t>(F1 + i);
    m_keyCodes[VK_SHIFT] = SHIFT;
    m_keyCodes[VK_MENU] = ALT;
    m_keyCodes[VK_CONTROL] = CTRL;
    m_keyCodes[IN_VK_LBUTTON] = MOUSE_LEFT;
    m_keyCodes[IN_VK_MBUTTON] = MOUSE_MIDDLE;
    m_keyCodes[IN_VK_RBUTTON] = MOUSE_RIGHT;
    m_keyCodes[VK_OEM_PLUS] = PLUS;
    m_keyCodes[VK_OEM_MINUS] = MINUS;
    m_keyCodes[VK_TAB] = TAB;
    m_keyCodes[VK_LEFT] = LEFT;
    m_keyCodes[VK_RIGHT] = RIGHT;
    m_keyCodes[VK_UP] = UP;
    m_keyCodes[VK_DOWN] = DOWN;
    m_keyCodes[VK_PRIOR] = PAGE_UP;
    m_keyCodes[VK_NEXT] = PAGE_DOWN;
    m_keyCodes[VK_PAUSE] = PAUSE;
    m_keyCodes[VK_GAMEPAD_DPAD_LEFT] = LEFT;
    m_keyCodes[VK_GAMEPAD_DPAD_RIGHT] = RIGHT;
    m_keyCodes[VK_GAMEPAD_DPAD_UP] = UP;
    m_keyCodes[VK_GAMEPAD_DPAD_DOWN] = DOWN;
    m_keyCodes[VK_GAMEPAD_A] = RETURN;
    m_keyCodes[VK_GAMEPAD_B] = ESCAPE;
    m_keyCodes[VK_GAMEPAD_X] = HINT;
    m_keyCodes[VK_GAMEPAD_LEFT_SHOULDER] = SHIFT;
    m_keyCodes[VK_GAMEPAD_RIGHT_SHOULDER] = SHIFT;
    m_keyCodes[VK_GAMEPAD_MENU] = PAUSE;
    m_keyCodes[VK_GAMEPAD_VIEW] = TAB;
    // Virtual keys of digits and letters equal their character codes; these start at 48, above the
    // highest named code, 33, so they cannot collide.
    for (int c = '0'; c <= '9'; ++c) m_keyCodes[c] = static_cast<uint8_t>(c);
    for (int c = 'A'; c <= 'Z'; ++c) m_keyCodes[c] = static_cast<uint8_t>(c);
}

// On Windows a leave request is used up by the WM_MOUSELEAVE it produces, so each pointer event
// renews it.
void m_inRequestLeave() {
    if (m_leaveWindow) PL_RequestMouseLeave(m_leaveWindow);
}

void m_inFreeRemoved() {
    while (m_toFree) {
        ReceiverNode* node = m_toFree;
        m_toFree = node->nextToFree;
        MEM_DELETE(node);
    }
}

void m_inUnlink(ReceiverNode* node) {
    if (node->next == node) {
        m_first = nullptr;
        node->next = nullptr;  // ends a walk that is still inside this node
    } else {
        node->previous->next = node->next;
        node->next->previous = node->previous;
        if (m_first == node) m_first = node->next;
    }
    --m_count;
    node->removed = true;
    node->function = nullptr;
    // A walk further up the stack may still point at this node, so its freeing is put off; the
    // ring and the count change at once.
    if (m_dispatchDepth > 0) {
        node->nextToFree = m_toFree;
        m_toFree = node;
    } else {
        MEM_DELETE(node);
    }
}

// The callers allocate, so the leak report names them as the site.
ReceiverNode* m_inLink(ReceiverNode* node, int32_t id, Receiver function) {
    if (!node) return nullptr;
    node->id = id;
    node->function = function;
    if (!m_first) {
        node->previous = node->next = node;
        m_first = node;
    } else {
        // The place before m_first is the end of the ring: with A first and B last, a new C goes
        // between B and A and is called last.
        node->next = m_first;
        node->previous = m_first->previous;
        m_first->previous->next = node;
        m_first->previous = node;
    }
    ++m_count;
    return node;
}

// Every node in calling order, nodes added by a receiver included, until one consumes.
void m_inDispatch(const InputEvent& event) {
    if (!m_first) return;
    ++m_dispatchDepth;
    ReceiverNode* node = m_first;
    do {
        // Leaves by break rather than return, so the depth still comes down and removed nodes get
        // freed.
        if (!node->removed && node->function && node->function(&event)) break;
        node = node->next;
    } while (node && m_first && node != m_first);
    if (--m_dispatchDepth == 0) m_inFreeRemoved();
}

// Button events carry the position of the last WM_MOUSEMOVE. m_keyState is not touched, so
// IN_IsKeyDown does not follow these messages.
void m_inPointerEvent(InputKind kind, int32_t code) {
    m_inRequestLeave();
    m_mouseInside = true;
    InputEvent event = {kind, DEVICE_MOUSE, m_lastX, m_lastY, code, false};
    m_inDispatch(event);
}

void m_inKeyEvent(InputKind kind, PL_WParam virtualKey) {
    int32_t code = virtualKey < IN_TABLE_SIZE ? m_keyCodes[virtualKey] : 0;
    // Has to read the old state before the next line overwrites it: two presses of A without a
    // release give code 65 with repeat false, then true. Unmapped keys share entry 0 and are still
    // dispatched, as UNKNOWN.
    bool repeat = kind == INPUT_PRESS && m_keyState[code];
    m_keyState[code] = kind == INPUT_PRESS ? 1 : 0;
    InputEvent event = {kind, DEVICE_KEYBOARD, m_lastX, m_lastY, code, repeat};
    m_inDispatch(event);
}

// A key released while Alt is down comes as a system key: its press went out as an ordinary
// one, so its release must too, or the key stays held. Alt's own keys never went out.
void m_inSystemKeyUp(PL_WParam virtualKey) {
    int32_t code = virtualKey < IN_TABLE_SIZE ? m_keyCodes[virtualKey] : 0;
    if (m_keyState[code]) m_inKeyEvent(INPUT_RELEASE, virtualKey);
}

// Releases made while another window has the focus never arrive.
void m_inActivate(PL_WParam state) {
    if (state == WA_INACTIVE) memset(m_keyState, 0, sizeof m_keyState);
}
}  // namespace

int32_t IN_Startup(PL_Window* window) {
    if (m_started) return RESULT_OK;
    m_nextId = 0;
    // The sentinel takes id 0, so the first receiver gets id 1. Numbering restarts with each
    // startup, so ids do not outlast a shutdown.
    m_inLink(MEM_NEW(ReceiverNode), m_nextId++, nullptr);
    m_inFillKeyCodes();
    m_leaveWindow = window;
    m_inRequestLeave();
    m_started = true;
    return RESULT_OK;
}

int32_t IN_Shutdown() {
    if (!m_started) return RESULT_OK;
    m_started = false;
    while (m_first) m_inUnlink(m_first->previous);
    m_leaveWindow = nullptr;
    return RESULT_OK;
}

int32_t IN_AddReceiver(Receiver function, bool atEnd) {
    if (!m_started) {
        LOG_Write(LOG_ERROR | LOG_FILE, "IN_AddReceiver: input not started\n");
        return -1;
    }
    // Ids are never reused, so removing one receiver can never take another.
    ReceiverNode* node = m_inLink(MEM_NEW(ReceiverNode), m_nextId, function);
    if (!node) {
        LOG_Write(LOG_ERROR | LOG_FILE, "IN_AddReceiver failed\n");
        return -1;
    }
    // m_inLink put the node just before the old first one, so moving the start of the ring makes
    // it first without relinking.
    if (!atEnd) m_first = node;
    return m_nextId++;
}

int32_t IN_RemoveReceiver(int32_t id) {
    ReceiverNode* node = m_first;
    for (int32_t i = 0; node && i < m_count; ++i, node = node->next) {
        if (node->id != id) continue;
        m_inUnlink(node);
        return RESULT_OK;
    }
    return RESULT_FAILED;
}

void IN_HandleMessage(uint32_t message, PL_WParam wParam, PL_LParam lParam) {
    switch (message) {
        case WM_MOUSEMOVE:
            // The low word is x and the high word y: 0x00C80064 gives x 100 and y 200.
            m_lastX = static_cast<int32_t>(static_cast<uint32_t>(lParam) & 0xFFFF);
            m_lastY = static_cast<int32_t>((static_cast<uint32_t>(lParam) >> 16) & 0xFFFF);
            m_inPointerEvent(INPUT_MOVE, 0);
            break;
        case WM_LBUTTONDOWN: m_inPointerEvent(INPUT_PRESS, MOUSE_LEFT); break;
        case WM_LBUTTONUP: m_inPointerEvent(INPUT_RELEASE, MOUSE_LEFT); break;
        case WM_RBUTTONDOWN: m_inPointerEvent(INPUT_PRESS, MOUSE_RIGHT); break;
        case WM_RBUTTONUP: m_inPointerEvent(INPUT_RELEASE, MOUSE_RIGHT); break;
        case WM_MBUTTONDOWN: m_inPointerEvent(INPUT_PRESS, MOUSE_MIDDLE); break;
        case WM_MBUTTONUP: m_inPointerEvent(INPUT_RELEASE, MOUSE_MIDDLE); break;
        case WM_KEYDOWN: m_inKeyEvent(INPUT_PRESS, wParam); break;
        case WM_KEYUP: m_inKeyEvent(INPUT_RELEASE, wParam); break;
        case WM_SYSKEYUP: m_inSystemKeyUp(wParam); break;
        case WM_ACTIVATE: m_inActivate(wParam); break;
        case WM_MOUSELEAVE: {
            m_mouseInside = false;
            InputEvent event = {INPUT_LEAVE, DEVICE_NONE, m_lastX, m_lastY, 0, false};
            m_inDispatch(event);
            break;
        }
        default: break;
    }
}

bool IN_IsKeyDown(int32_t code) { return code >= 0 && code < IN_TABLE_SIZE && m_keyState[code] != 0; }

bool IN_IsMouseInside() { return m_mouseInside; }
