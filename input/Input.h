#pragma once
// The input dispatcher: window messages become one InputEvent each, offered to
// a ring of receivers in calling order until one of them consumes it.
#include <cstdint>

#include "platform/PL_Messages.h"

struct PL_Window;

enum InputKind : int32_t {
    INPUT_LEAVE = 0,  // the pointer left the window
    INPUT_MOVE = 1,
    INPUT_PRESS = 2,
    INPUT_RELEASE = 3,
};

enum InputDevice : int32_t {
    DEVICE_NONE = 0,
    DEVICE_MOUSE = 1,
    DEVICE_KEYBOARD = 2,
};

// Key codes of InputEvent::code. Digits and letters use their character codes
// ('0' … '9', 'A' … 'Z'; letters always upper case). A gamepad's buttons arrive as
// keys: the d-pad as the arrows, A as RETURN, B as ESCAPE, either shoulder as SHIFT,
// Back as TAB, Start as PAUSE and X as HINT.
enum KeyCode : int32_t {
    UNKNOWN = 0,
    ESCAPE = 1,
    RETURN = 2,
    BACKSPACE = 3,
    SPACE = 4,
    F1 = 5,
    F2 = 6,
    F3 = 7,
    F4 = 8,
    F5 = 9,
    F6 = 10,
    F7 = 11,
    F8 = 12,
    F9 = 13,
    F10 = 14,
    F11 = 15,
    F12 = 16,
    SHIFT = 17,
    ALT = 18,
    CTRL = 19,
    MOUSE_LEFT = 20,
    MOUSE_MIDDLE = 21,
    MOUSE_RIGHT = 22,
    PLUS = 23,
    MINUS = 24,
    TAB = 25,
    LEFT = 26,
    RIGHT = 27,
    UP = 28,
    DOWN = 29,
    PAGE_UP = 30,
    PAGE_DOWN = 31,
    PAUSE = 32,  // the Pause key and a gamepad's Start button
    HINT = 33,   // a gamepad's X button: the hint while held
};

// Lives on the dispatcher's stack; valid only during the receiver call.
// x and y are always the last pointer position, also for key events.
struct InputEvent {
    InputKind kind;
    InputDevice device;
    int32_t x;
    int32_t y;
    int32_t code;  // KeyCode of the key or button; 0 for moves and leaving
    bool repeat;   // a key press while the key was held already: the system's key repeat
};

// Returns true to consume the event: nobody after it sees it.
typedef bool (*Receiver)(const InputEvent* event);

int32_t IN_Startup(PL_Window* window);
int32_t IN_Shutdown();

// Returns the receiver's id. at_end false makes it the first one called.
int32_t IN_AddReceiver(Receiver function, bool atEnd);
int32_t IN_RemoveReceiver(int32_t id);

void IN_HandleMessage(uint32_t message, PL_WParam wParam, PL_LParam lParam);

bool IN_IsKeyDown(int32_t code);
bool IN_IsMouseInside();
