#include "platform/PL_Window.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "platform/PL_Device.h"
#include "platform/PL_File.h"
#include "platform/PL_Image.h"
#include "platform/PL_System.h"
#include "platform/PL_WindowAccess.h"
#include "platform/PL_WindowManager.h"
#include "platform/PL_Watch.h"
#include "platform/PL_XErrors.h"

struct PL_Window {
    SDL_Window* sdl;
    PL_WindowProc proc;
    bool closed;
    bool hasIcon;
    bool fullScreen;
    bool managedFullScreen;  // the window manager was asked for full screen
    bool maximisedBefore;    // and the window was maximised when it was asked
    SDL_Rect windowedPlace;  // where the window goes back to when it leaves a self-placed full screen
};

namespace {
const int kWindowSlots = 4;
PL_Window m_windows[kWindowSlots];
bool m_displayOpen = false;
bool m_foregroundOverride = false;

// The sizes a desktop of any size may offer besides its own modes.
const PL_DisplayMode kStandardSizes[] = {
    {320, 240, 0},   {400, 300, 0},   {512, 384, 0},   {640, 400, 0},   {640, 480, 0},   {800, 600, 0},
    {1024, 768, 0},  {1152, 864, 0},  {1280, 720, 0},  {1280, 768, 0},  {1280, 800, 0},  {1280, 960, 0},
    {1280, 1024, 0}, {1360, 768, 0},  {1366, 768, 0},  {1440, 900, 0},  {1600, 900, 0},  {1600, 1200, 0},
    {1680, 1050, 0}, {1920, 1080, 0}, {1920, 1200, 0}, {2560, 1440, 0}, {2560, 1600, 0}, {3840, 2160, 0},
};
const uint32_t kMaxModes = 96;
const uint32_t kFormatA8R8G8B8 = 21, kFormatX8R8G8B8 = 22;

struct ModeList {
    PL_DisplayMode modes[kMaxModes];
    uint32_t count;
};

bool m_testDisplay = false;
PL_DisplayMode m_testDesktop;
ModeList m_testModes;

void m_plReportSdl(const char* what) {
    char text[256];
    SDL_snprintf(text, sizeof text, "%s: %s\n", what, SDL_GetError());
    PL_DebugOutput(text);
}

uint32_t m_plRefreshRate(int reported) {
    // Virtual displays report 0; nothing real refreshes slower than 20 Hz or faster than 500 Hz.
    return reported >= 20 && reported <= 500 ? uint32_t(reported) : 60;
}

void m_plAddMode(ModeList& list, const PL_DisplayMode& mode) {
    for (uint32_t i = 0; i < list.count; ++i)
        if (list.modes[i].width == mode.width && list.modes[i].height == mode.height) return;
    if (list.count < kMaxModes) list.modes[list.count++] = mode;
}

// The desktop's own modes first, then the standard sizes that fit it.
bool m_plBuildModes(ModeList& list) {
    list.count = 0;
    PL_DisplayMode desktop;
    if (!PL_GetDesktopMode(desktop)) return false;
    if (m_testDisplay) {
        for (uint32_t i = 0; i < m_testModes.count; ++i) m_plAddMode(list, m_testModes.modes[i]);
    } else {
        int count = SDL_GetNumDisplayModes(0);
        for (int i = 0; i < count; ++i) {
            SDL_DisplayMode mode;
            if (SDL_GetDisplayMode(0, i, &mode) == 0 && mode.w > 0 && mode.h > 0)
                m_plAddMode(list, PL_DisplayMode{uint32_t(mode.w), uint32_t(mode.h), m_plRefreshRate(mode.refresh_rate)});
        }
    }
    m_plAddMode(list, desktop);
    for (const PL_DisplayMode& size : kStandardSizes)
        if (size.width <= desktop.width && size.height <= desktop.height)
            m_plAddMode(list, PL_DisplayMode{size.width, size.height, desktop.refreshRate});
    return true;
}

// Real pixels per window unit: above 1 where a high-DPI display counts more pixels than units.
double m_plWindowDensity(SDL_Window* sdl) {
    int units = 0, unitsHigh = 0, pixels = 0, pixelsHigh = 0;
    SDL_GetWindowSize(sdl, &units, &unitsHigh);
    SDL_GL_GetDrawableSize(sdl, &pixels, &pixelsHigh);
    return units > 0 && pixels > units ? double(pixels) / units : 1.0;
}

double m_plDesktopDensity() {
    SDL_DisplayMode mode;
    SDL_Rect bounds;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0 || SDL_GetDisplayBounds(0, &bounds) != 0 || bounds.w <= 0 ||
        mode.w <= bounds.w)
        return 1.0;
    return double(mode.w) / bounds.w;
}

int32_t m_plUnits(int32_t pixels, double density) { return int32_t(pixels / density); }

bool m_plReadFile(const char* path, uint8_t*& bytes, size_t& size) {
    bytes = nullptr;
    size = 0;
    PL_FileHandle file = path ? PL_OpenFile(path, PL_FILE_READ, PL_OPEN_EXISTING) : PL_INVALID_FILE;
    if (file == PL_INVALID_FILE) return false;
    // Icon files are small; anything beyond a few megabytes is not one.
    const uint32_t kLimit = 8 * 1024 * 1024;
    uint32_t length = PL_GetFileSize(file);
    bool ok = length > 0 && length <= kLimit;
    if (ok) {
        bytes = static_cast<uint8_t*>(std::malloc(length));
        ok = bytes && PL_ReadFile(file, bytes, length) == int64_t(length);
    }
    PL_CloseFile(file);
    if (!ok) {
        std::free(bytes);
        bytes = nullptr;
        return false;
    }
    size = length;
    return true;
}
}  // namespace

bool PL_OpenDisplay() {
    const PL_WatchedSpan watched(PL_CALL_OPEN_DISPLAY);
    if (m_displayOpen) return true;
    // Closing the window is the game's decision (WM_CLOSE), not a quit of its own.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The click that brings the window to the front also reaches the game, as on other desktops.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        m_plReportSdl("no display");
        return false;
    }
    // Without a display SDL falls back to drivers that show nothing; only a test asks for those.
    const char* driver = SDL_GetCurrentVideoDriver();
    bool invisible = driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
    if (invisible && !SDL_GetHint(SDL_HINT_VIDEODRIVER)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        PL_DebugOutput("no display: set DISPLAY or WAYLAND_DISPLAY to the desktop to play on\n");
        return false;
    }
    // The GL driver stays loaded for the rest of the process: windows may come and go, and a
    // driver unloaded in between takes its names with it when the leak checker looks.
    // A driver the X server refuses answers with an X error, which would otherwise end the process.
    PL_BeginCatchingXErrors();
    SDL_GL_LoadLibrary(nullptr);
    char refused[160];
    if (!PL_EndCatchingXErrors(nullptr, refused, sizeof refused)) {
        SDL_SetError("%s", refused);
        m_plReportSdl("the X server refused the OpenGL driver");
        PL_BeginCatchingXErrors();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        PL_EndCatchingXErrors(nullptr, nullptr, 0);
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
    if (m_testDisplay) {
        mode = m_testDesktop;
        return true;
    }
    SDL_DisplayMode desktop;
    if (!m_displayOpen || SDL_GetDesktopDisplayMode(0, &desktop) != 0) return false;
    mode.width = static_cast<uint32_t>(desktop.w);
    mode.height = static_cast<uint32_t>(desktop.h);
    mode.refreshRate = m_plRefreshRate(desktop.refresh_rate);
    return true;
}

bool PL_GetUsableArea(int32_t& x, int32_t& y, int32_t& width, int32_t& height) {
    if (m_testDisplay) {
        x = y = 0;
        width = int32_t(m_testDesktop.width);
        height = int32_t(m_testDesktop.height);
        return true;
    }
    SDL_Rect area;
    if (!m_displayOpen || SDL_GetDisplayUsableBounds(0, &area) != 0 || area.w <= 0 || area.h <= 0) return false;
    const double density = m_plDesktopDensity();
    x = int32_t(area.x * density), y = int32_t(area.y * density);
    width = int32_t(area.w * density), height = int32_t(area.h * density);
    return true;
}

uint32_t PL_GetModeCount(uint32_t format) {
    if (format != kFormatX8R8G8B8 && format != kFormatA8R8G8B8) return 0;
    ModeList list;
    return m_plBuildModes(list) ? list.count : 0;
}

bool PL_GetMode(uint32_t format, uint32_t index, PL_DisplayMode& mode) {
    if (format != kFormatX8R8G8B8 && format != kFormatA8R8G8B8) return false;
    ModeList list;
    if (!m_plBuildModes(list) || index >= list.count) return false;
    mode = list.modes[index];
    return true;
}

void PL_SetTestModes(const PL_DisplayMode* modes, uint32_t count, const PL_DisplayMode* desktop) {
    m_testDisplay = desktop != nullptr;
    m_testModes.count = 0;
    if (desktop) m_testDesktop = *desktop;
    for (uint32_t i = 0; modes && i < count; ++i) m_plAddMode(m_testModes, modes[i]);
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
    // High DPI: the drawable gets the display's real pixels, not window units stretched.
    Uint32 sdlFlags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
    if (flags & PL_WINDOW_RESIZABLE) sdlFlags |= SDL_WINDOW_RESIZABLE;
    int px = (flags & PL_WINDOW_CENTRED) ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : x;
    int py = (flags & PL_WINDOW_CENTRED) ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : y;
    SDL_Window* sdl = SDL_CreateWindow(title ? title : "", px, py, width, height, sdlFlags);
    if (!sdl) {
        m_plReportSdl("creating the window failed");
        return nullptr;
    }
    *slot = PL_Window{sdl, proc, false, false, false, false, false, SDL_Rect{}};
    const double density = m_plWindowDensity(sdl);
    SDL_SetWindowSize(sdl, m_plUnits(width, density), m_plUnits(height, density));
    SDL_ShowWindow(sdl);
    if (flags & PL_WINDOW_FULLSCREEN) PL_SetFullScreen(slot, true);
    return slot;
}

void PL_DestroyWindow(PL_Window* window) {
    if (!window || !window->sdl) return;
    PL_ReleaseDeviceOf(window);
    SDL_DestroyWindow(window->sdl);
    *window = PL_Window{nullptr, nullptr, false, false, false, false, false, SDL_Rect{}};
}

bool PL_IsWindowClosed(const PL_Window* window) { return !window || !window->sdl || window->closed; }

void PL_PlaceWindow(PL_Window* window, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!window || !window->sdl) return;
    const double density = m_plWindowDensity(window->sdl);
    SDL_SetWindowSize(window->sdl, m_plUnits(width, density), m_plUnits(height, density));
    SDL_SetWindowPosition(window->sdl, m_plUnits(x, density), m_plUnits(y, density));
    if (!window->closed) SDL_ShowWindow(window->sdl);
}

void PL_SetMinimumWindowSize(PL_Window* window, int32_t width, int32_t height) {
    if (!window || !window->sdl) return;
    const double density = m_plWindowDensity(window->sdl);
    SDL_SetWindowMinimumSize(window->sdl, m_plUnits(width, density), m_plUnits(height, density));
}

bool PL_IsFullScreen(const PL_Window* window) { return window && window->sdl && window->fullScreen; }

namespace {
bool m_plAskManagerForFullScreen(PL_Window* window) {
    SDL_Window* sdl = window->sdl;
    const bool maximised = (SDL_GetWindowFlags(sdl) & SDL_WINDOW_MAXIMIZED) != 0;
    if (SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        m_plReportSdl("asking for full screen failed");
        return false;
    }
    window->managedFullScreen = true;
    window->maximisedBefore = maximised;
    return true;
}

// SDL leaves full screen into the normal size; a maximised window goes back to maximised.
void m_plLeaveManagedFullScreen(PL_Window* window) {
    SDL_SetWindowFullscreen(window->sdl, 0);
    if (window->maximisedBefore) SDL_MaximizeWindow(window->sdl);
    window->managedFullScreen = false;
}

bool m_plCoverDesktop(PL_Window* window) {
    SDL_Window* sdl = window->sdl;
    SDL_Rect desktop;
    int display = SDL_GetWindowDisplayIndex(sdl);
    if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &desktop) != 0) {
        m_plReportSdl("reading the desktop size failed");
        return false;
    }
    SDL_GetWindowPosition(sdl, &window->windowedPlace.x, &window->windowedPlace.y);
    SDL_GetWindowSize(sdl, &window->windowedPlace.w, &window->windowedPlace.h);
    SDL_SetWindowBordered(sdl, SDL_FALSE);
    SDL_SetWindowSize(sdl, desktop.w, desktop.h);
    SDL_SetWindowPosition(sdl, desktop.x, desktop.y);
    SDL_RaiseWindow(sdl);
    return true;
}

void m_plReturnToWindowedPlace(PL_Window* window) {
    const SDL_Rect& place = window->windowedPlace;
    SDL_SetWindowBordered(window->sdl, SDL_TRUE);
    SDL_SetWindowSize(window->sdl, place.w, place.h);
    SDL_SetWindowPosition(window->sdl, place.x, place.y);
}
}  // namespace

// A window manager would frame a window that places itself over the desktop, shifting the picture
// by the frame: where there is one, it is asked the standard way and keeps the windowed place.
// Without one, full screen is a borderless window over the whole desktop, placed by the game.
// Neither changes the video mode.
void PL_SetFullScreen(PL_Window* window, bool fullScreen) {
    if (!window || !window->sdl || window->fullScreen == fullScreen) return;
    if (fullScreen) {
        const bool entered = PL_HasFullScreenManager(window->sdl) ? m_plAskManagerForFullScreen(window)
                                                                  : m_plCoverDesktop(window);
        if (!entered) return;
    } else if (window->managedFullScreen) {
        m_plLeaveManagedFullScreen(window);
    } else {
        m_plReturnToWindowedPlace(window);
    }
    window->fullScreen = fullScreen;
}

void PL_GetWindowPlacement(const PL_Window* window, int32_t& x, int32_t& y, int32_t& width, int32_t& height) {
    int wx = 0, wy = 0, ww = 0, wh = 0;
    double density = 1.0;
    if (window && window->sdl) {
        SDL_GetWindowPosition(window->sdl, &wx, &wy);
        SDL_GetWindowSize(window->sdl, &ww, &wh);
        density = m_plWindowDensity(window->sdl);
    }
    x = int32_t(wx * density), y = int32_t(wy * density);
    width = int32_t(ww * density), height = int32_t(wh * density);
}

bool PL_SetWindowIcon(PL_Window* window, const char* iconFile) {
    if (!window || !window->sdl) return false;
    uint8_t* bytes = nullptr;
    size_t size = 0;
    if (!m_plReadFile(iconFile, bytes, size)) return false;
    PL_Image image;
    bool decoded = PL_DecodeIcon(bytes, size, image);
    std::free(bytes);
    if (!decoded) return false;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(image.pixels, int(image.width), int(image.height), 32,
                                                              int(image.width * 4), SDL_PIXELFORMAT_RGBA32);
    if (surface) {
        // SDL copies the pixels, so the picture can go right after.
        SDL_SetWindowIcon(window->sdl, surface);
        SDL_FreeSurface(surface);
        window->hasIcon = true;
    }
    PL_FreeImage(image);
    return surface != nullptr;
}

bool PL_HasWindowIcon(const PL_Window* window) { return window && window->hasIcon; }

bool PL_IsForeground(const PL_Window* window) {
    if (!window || !window->sdl || window->closed) return false;
    return m_foregroundOverride || (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void PL_SetForegroundOverride(bool foreground) { m_foregroundOverride = foreground; }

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
