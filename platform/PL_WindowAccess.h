#pragma once
// Inside the platform layer only: the SDL objects behind a PL_Window.
#include <cstdint>

#include "platform/PL_Messages.h"

struct PL_Window;
struct SDL_Window;

SDL_Window* PL_GetSdlWindow(PL_Window* window);
PL_Window* PL_FindWindow(uint32_t sdlWindowId);
// Every open window in turn: index 0, 1, … until null.
PL_Window* PL_GetOpenWindow(int index);
PL_WindowProc PL_GetWindowProc(const PL_Window* window);
// Default processing of WM_CLOSE: the window leaves the screen; PL_DestroyWindow frees it.
void PL_MarkWindowClosed(PL_Window* window);
