/*
 * Turns SDL controller events into opened devices and posted key messages.
 * PL_TranslateGamepadEvent is the entry point: added and removed events fill and clear the slots
 * of m_pads, and button events are mapped to a virtual key and posted to a window.
 * PL_StartGamepads has to succeed before SDL can report controllers, and PL_StopGamepads closes
 * what is still open. Nothing here takes a lock, so the slots rely on calls that do not overlap.
 */
#include "platform/PL_Gamepad.h"

#include <SDL.h>

#include "platform/PL_Events.h"
#include "platform/PL_GamepadAccess.h"
#include "platform/PL_System.h"
#include "platform/PL_Window.h"

namespace {
const int kPadSlots = 8;

SDL_GameController* m_pads[kPadSlots];
bool m_started = false;

void m_padOpen(int deviceIndex) {
    // The same controller announced twice is opened once.
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // A negative id means the index no longer names a device, for example when it was pulled out
    // before the event was handled.
    if (id < 0 || SDL_GameControllerFromInstanceID(id)) return;
    for (SDL_GameController*& slot : m_pads)
        if (!slot) {
            // A failed open stores null, so the slot simply stays free for the next controller.
            slot = SDL_GameControllerOpen(deviceIndex);
            return;
        }
    PL_DebugOutput("a game controller was left out: too many are plugged in\n");
}

void m_padClose(SDL_JoystickID id) {
    for (SDL_GameController*& slot : m_pads)
        if (slot && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(slot)) == id) {
            SDL_GameControllerClose(slot);
            slot = nullptr;
        }
}

// The window that takes keys; with none focused, the only one open.
PL_Window* m_padWindow() {
    SDL_Window* focus = SDL_GetKeyboardFocus();
    if (focus) return PL_FindWindow(SDL_GetWindowID(focus));
    return PL_GetOpenWindow(0);
}

void m_padButton(const SDL_ControllerButtonEvent& e, bool down) {
    uint32_t vk = PL_GamepadButtonToVirtualKey(e.button);
    PL_Window* window = m_padWindow();
    // Buttons without a key map to 0 and are dropped, as are presses while no window can take
    // them.
    if (!vk || !window) return;
    uint32_t bits = 1u;
    // Bits 30 and 31 mark a release as Win32 does: the key was down and is now going up. With the
    // repeat count of 1 that gives 0xC0000001, which the cast through int32_t sign-extends where
    // PL_LParam has 64 bits.
    if (!down) bits |= 3u << 30;
    PL_PostMessage(window, down ? WM_KEYDOWN : WM_KEYUP, vk, static_cast<PL_LParam>(static_cast<int32_t>(bits)));
}
}  // namespace

bool PL_StartGamepads() {
    // SDL counts subsystem starts, so a repeated call must not add a second one that the single
    // quit in PL_StopGamepads would leave over.
    if (m_started) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        PL_DebugOutput("no game controller support\n");
        return false;
    }
    // Controllers plugged in before the start announce themselves as added, like later ones.
    m_started = true;
    return true;
}

void PL_StopGamepads() {
    if (!m_started) return;
    // Controllers are closed before their subsystem goes down, and the emptied slots allow a later
    // start.
    for (SDL_GameController*& slot : m_pads) {
        if (slot) SDL_GameControllerClose(slot);
        slot = nullptr;
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    m_started = false;
}

int32_t PL_GetGamepadCount() {
    int32_t count = 0;
    for (SDL_GameController* slot : m_pads) count += slot != nullptr;
    return count;
}

uint32_t PL_GamepadButtonToVirtualKey(int32_t sdlButton) {
    switch (sdlButton) {
        case SDL_CONTROLLER_BUTTON_A: return VK_GAMEPAD_A;
        case SDL_CONTROLLER_BUTTON_B: return VK_GAMEPAD_B;
        case SDL_CONTROLLER_BUTTON_X: return VK_GAMEPAD_X;
        case SDL_CONTROLLER_BUTTON_Y: return VK_GAMEPAD_Y;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return VK_GAMEPAD_LEFT_SHOULDER;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return VK_GAMEPAD_RIGHT_SHOULDER;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return VK_GAMEPAD_DPAD_UP;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return VK_GAMEPAD_DPAD_DOWN;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return VK_GAMEPAD_DPAD_LEFT;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return VK_GAMEPAD_DPAD_RIGHT;
        case SDL_CONTROLLER_BUTTON_START: return VK_GAMEPAD_MENU;
        case SDL_CONTROLLER_BUTTON_BACK: return VK_GAMEPAD_VIEW;
        default: return 0;
    }
}

// The field "which" changes meaning with the event: a device index when a controller is added, an
// instance id when it is removed. That is why m_padOpen looks the id up first while m_padClose
// compares it directly.
bool PL_TranslateGamepadEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: m_padOpen(e.cdevice.which); return true;
        case SDL_CONTROLLERDEVICEREMOVED: m_padClose(e.cdevice.which); return true;
        case SDL_CONTROLLERBUTTONDOWN: m_padButton(e.cbutton, true); return true;
        case SDL_CONTROLLERBUTTONUP: m_padButton(e.cbutton, false); return true;
        default: return false;
    }
}
