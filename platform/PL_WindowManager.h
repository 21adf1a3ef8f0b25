#pragma once
// Whether a window manager looks after the window's frame and states, so full
// screen can be asked of it instead of the game placing a borderless window itself.
struct SDL_Window;

// True on desktops that always have one (Wayland) and on X where a running manager
// says it supports full screen windows.
bool PL_HasFullScreenManager(SDL_Window* window);
