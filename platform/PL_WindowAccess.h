#pragma once
// Inside the platform layer only: the SDL objects behind a PL_Window.
struct PL_Window;
struct SDL_Window;

SDL_Window* PL_GetSdlWindow(PL_Window* window);
