#pragma once
// Inside the platform layer only: the message queue hands controller events to the gamepad unit.
union SDL_Event;

// Opens, closes or turns a button into a key message; false for events of other kinds.
bool PL_TranslateGamepadEvent(const SDL_Event& e);
