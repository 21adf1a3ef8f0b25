#pragma once
// Inside the platform layer and its tests only: the SDL objects behind a PL_Window, and a
// desktop the tests stand in.
#include <cstdint>

#include "platform/PL_Messages.h"
#include "platform/PL_Window.h"

struct PL_Window;
struct SDL_Window;

SDL_Window* PL_GetSdlWindow(PL_Window* window);
PL_Window* PL_FindWindow(uint32_t sdlWindowId);
// Every open window in turn: index 0, 1, … until null.
PL_Window* PL_GetOpenWindow(int index);
PL_WindowProc PL_GetWindowProc(const PL_Window* window);
// Default processing of WM_CLOSE: the window leaves the screen; PL_DestroyWindow frees it.
void PL_MarkWindowClosed(PL_Window* window);
// Tests stand in a desktop and its modes (null: the real display again).
void PL_SetTestModes(const PL_DisplayMode* modes, uint32_t count, const PL_DisplayMode* desktop);
