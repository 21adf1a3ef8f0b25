#pragma once
// Game controllers: each one is opened when it is plugged in and closed when it is pulled
// out, while the game runs. Their buttons arrive as WM_KEYDOWN / WM_KEYUP with the
// VK_GAMEPAD_ keys (platform/PL_Messages.h), for the window that has the keyboard focus.
#include <cstdint>

// False when the system has no controller support (the game plays on without).
bool PL_StartGamepads();
void PL_StopGamepads();
// The virtual key of an SDL game controller button; 0 for buttons the game has no key for.
uint32_t PL_GamepadButtonToVirtualKey(int32_t sdlButton);

// Within the platform layer: the message queue hands controller events to the gamepad unit.
union SDL_Event;
// Opens, closes or turns a button into a key message; false for events of other kinds.
bool PL_TranslateGamepadEvent(const SDL_Event& e);
