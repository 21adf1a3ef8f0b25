#pragma once
// The game window: one SDL window with an OpenGL surface, its window procedure,
// placement, full-screen state and the foreground / minimised queries.
#include <cstdint>

#include "platform/PL_Messages.h"

struct PL_Window;

enum : uint32_t {
    PL_WINDOW_FULLSCREEN = 0x1,  // covers the whole desktop instead of a captioned window
    PL_WINDOW_CENTRED = 0x2,     // centre the client area on the desktop; x and y are ignored
    PL_WINDOW_RESIZABLE = 0x4,   // the player may resize and maximise the captioned window
};

struct PL_DisplayMode {
    uint32_t width;
    uint32_t height;
    uint32_t refreshRate;  // Hz; 60 where the system reports 0 or an implausible value
};

// Starts the video system. False without a display; the reason goes to the debugger output.
bool PL_OpenDisplay();
// Stops the video system once no window is left.
void PL_CloseDisplay();
bool PL_GetDesktopMode(PL_DisplayMode& mode);
// The part of the desktop windows may cover (without panels and docks where the desktop
// says so), in pixels; the whole desktop under a test's stand-in.
bool PL_GetUsableArea(int32_t& x, int32_t& y, int32_t& width, int32_t& height);
// Sizes the device can present full screen in a pixel format (the device's format
// numbers): the desktop's modes and every standard size that fits the desktop, for
// X8R8G8B8 (22) and A8R8G8B8 (21); other formats have none.
uint32_t PL_GetModeCount(uint32_t format);
bool PL_GetMode(uint32_t format, uint32_t index, PL_DisplayMode& mode);

// The client area is width x height pixels at x, y; on a display with more pixels than
// window units (high DPI) the sizes here are still real pixels. The procedure receives every
// message PL_DispatchMessage hands to this window. Null when refused (logged to the debugger).
PL_Window* PL_CreateWindow(const char* title, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags,
                           PL_WindowProc proc);
// Also frees the render device if it still belongs to this window. Null does nothing.
void PL_DestroyWindow(PL_Window* window);
// True once default processing of WM_CLOSE took the window off the screen.
bool PL_IsWindowClosed(const PL_Window* window);
// Moves the client area to x, y and gives it width x height pixels, shown.
void PL_PlaceWindow(PL_Window* window, int32_t x, int32_t y, int32_t width, int32_t height);
// The smallest client area the player can resize the window to, in pixels.
void PL_SetMinimumWindowSize(PL_Window* window, int32_t width, int32_t height);
bool PL_IsFullScreen(const PL_Window* window);
// Full screen covers the whole desktop: asked of the window manager where there is one, a
// borderless window placed by the game where there is none. Leaving it puts the window back
// where it was, at the size it had.
void PL_SetFullScreen(PL_Window* window, bool fullScreen);
// The client area's position and size on the desktop, in pixels.
void PL_GetWindowPlacement(const PL_Window* window, int32_t& x, int32_t& y, int32_t& width, int32_t& height);

// The largest picture of an icon file on disk becomes the window's icon. False when
// the file is missing or holds no usable picture; the window keeps its icon then.
bool PL_SetWindowIcon(PL_Window* window, const char* iconFile);
bool PL_HasWindowIcon(const PL_Window* window);

// Foreground means the window has the keyboard focus.
bool PL_IsForeground(const PL_Window* window);
// Headless tools, where no window ever gets the focus, count every open window as in front.
void PL_SetForegroundOverride(bool foreground);
bool PL_IsMinimised(const PL_Window* window);
void PL_SetForeground(PL_Window* window);

// Within the platform layer: the SDL objects behind a PL_Window.
struct SDL_Window;
SDL_Window* PL_GetSdlWindow(PL_Window* window);
PL_Window* PL_FindWindow(uint32_t sdlWindowId);
// Every open window in turn: index 0, 1, … until null.
PL_Window* PL_GetOpenWindow(int index);
PL_WindowProc PL_GetWindowProc(const PL_Window* window);
// Default processing of WM_CLOSE: the window leaves the screen; PL_DestroyWindow frees it.
void PL_MarkWindowClosed(PL_Window* window);
