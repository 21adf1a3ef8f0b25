#include <SDL.h>

#include "platform/PL_WindowAccess.h"

struct PL_Window {
    SDL_Window* sdl = nullptr;
};

SDL_Window* PL_GetSdlWindow(PL_Window* window) { return window ? window->sdl : nullptr; }
