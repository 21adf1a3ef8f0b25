#pragma once
// Inside the platform layer and its tests only: the message queue hands controller events to
// the gamepad unit; tests count the controllers.
#include <cstdint>

union SDL_Event;

// Opens, closes or turns a button into a key message; false for events of other kinds.
bool PL_TranslateGamepadEvent(const SDL_Event& e);
// Controllers open now.
int32_t PL_GetGamepadCount();
