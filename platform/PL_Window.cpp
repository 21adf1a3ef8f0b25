#include "platform/PL_Window.h"

#include <SDL.h>

#include "platform/PL_DeviceAccess.h"
#include "platform/PL_System.h"
#include "platform/PL_WindowAccess.h"

struct PL_Window {
    SDL_Window* sdl;
    PL_WindowProc proc;
    bool closed;
};

namespace {
const int kWindowSlots = 4;
PL_Window m_windows[kWindowSlots];
bool m_displayOpen = false;

void m_plReportSdl(const char* what) {
    char text[256];
    SDL_snprintf(text, sizeof text, "%s: %s\n", what, SDL_GetError());
    PL_DebugOutput(text);
}
}  // namespace

bool PL_OpenDisplay() {
    if (m_displayOpen) return true;
    // Closing the window is the game's decision (WM_CLOSE), not a quit of its own.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The click that brings the window to the front also reaches the game, as on other desktops.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        m_plReportSdl("no display");
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    m_displayOpen = true;
    return true;
}

void PL_CloseDisplay() {
    if (!m_displayOpen) return;
    for (const PL_Window& w : m_windows)
        if (w.sdl) return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    m_displayOpen = false;
}

bool PL_GetDesktopMode(PL_DisplayMode& mode) {
    SDL_DisplayMode desktop;
    if (!m_displayOpen || SDL_GetDesktopDisplayMode(0, &desktop) != 0) return false;
    mode.width = static_cast<uint32_t>(desktop.w);
    mode.height = static_cast<uint32_t>(desktop.h);
    // Virtual displays report 0; nothing real refreshes slower than 20 Hz or faster than 500 Hz.
    bool plausible = desktop.refresh_rate >= 20 && desktop.refresh_rate <= 500;
    mode.refreshRate = plausible ? static_cast<uint32_t>(desktop.refresh_rate) : 60;
    return true;
}

PL_Window* PL_CreateWindow(const char* title, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags,
                           PL_WindowProc proc) {
    if (!m_displayOpen || width <= 0 || height <= 0) return nullptr;
    PL_Window* slot = nullptr;
    for (PL_Window& w : m_windows)
        if (!w.sdl) {
            slot = &w;
            break;
        }
    if (!slot) return nullptr;
    Uint32 sdlFlags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (flags & PL_WINDOW_FULLSCREEN) sdlFlags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    int px = (flags & PL_WINDOW_CENTRED) ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : x;
    int py = (flags & PL_WINDOW_CENTRED) ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : y;
    SDL_Window* sdl = SDL_CreateWindow(title ? title : "", px, py, width, height, sdlFlags);
    if (!sdl) {
        m_plReportSdl("creating the window failed");
        return nullptr;
    }
    *slot = PL_Window{sdl, proc, false};
    SDL_ShowWindow(sdl);
    return slot;
}

void PL_DestroyWindow(PL_Window* window) {
    if (!window || !window->sdl) return;
    PL_ReleaseDeviceOf(window);
    SDL_DestroyWindow(window->sdl);
    *window = PL_Window{nullptr, nullptr, false};
}

bool PL_IsWindowClosed(const PL_Window* window) { return !window || !window->sdl || window->closed; }

void PL_PlaceWindow(PL_Window* window, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!window || !window->sdl) return;
    SDL_SetWindowSize(window->sdl, width, height);
    SDL_SetWindowPosition(window->sdl, x, y);
    if (!window->closed) SDL_ShowWindow(window->sdl);
}

bool PL_IsFullScreen(const PL_Window* window) {
    return window && window->sdl && (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool PL_IsForeground(const PL_Window* window) {
    return window && window->sdl && !window->closed && (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

bool PL_IsMinimised(const PL_Window* window) {
    return window && window->sdl && (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_MINIMIZED) != 0;
}

void PL_SetForeground(PL_Window* window) {
    if (!window || !window->sdl || window->closed) return;
    SDL_RaiseWindow(window->sdl);
    // Without a window manager nobody hands out the focus: take it (refused elsewhere, harmlessly).
    SDL_SetWindowInputFocus(window->sdl);
}

SDL_Window* PL_GetSdlWindow(PL_Window* window) { return window ? window->sdl : nullptr; }

PL_Window* PL_FindWindow(uint32_t sdlWindowId) {
    for (PL_Window& w : m_windows)
        if (w.sdl && SDL_GetWindowID(w.sdl) == sdlWindowId) return &w;
    return nullptr;
}

PL_Window* PL_GetOpenWindow(int index) {
    for (PL_Window& w : m_windows)
        if (w.sdl && !w.closed && index-- == 0) return &w;
    return nullptr;
}

PL_WindowProc PL_GetWindowProc(const PL_Window* window) { return window ? window->proc : nullptr; }

void PL_MarkWindowClosed(PL_Window* window) {
    if (!window || !window->sdl || window->closed) return;
    window->closed = true;
    SDL_HideWindow(window->sdl);
}
