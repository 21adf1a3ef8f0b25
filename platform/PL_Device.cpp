#include "platform/PL_Device.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <chrono>
#include <thread>

#include "platform/PL_DeviceAccess.h"
#include "platform/PL_Draw.h"
#include "platform/PL_FrameDiff.h"
#include "platform/PL_RegionCopy.h"
#include "platform/PL_System.h"
#include "platform/PL_Texture.h"
#include "platform/PL_Window.h"
#include "platform/PL_Watch.h"
#include "platform/PL_XErrors.h"

namespace {
using Clock = std::chrono::steady_clock;

// Presents this much faster than the refresh, this many times in a row, mean the swap does not wait.
const int kFastPresentsBeforePacing = 8;

struct Device {
    PL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    GLuint framebuffer = 0;
    GLuint colour = 0;
    int32_t width = 0;  // the back buffer the game draws into, in its pixels
    int32_t height = 0;
    int32_t drawnWidth = 0;  // the texels it is drawn at: its size, or the size it is presented at
    int32_t drawnHeight = 0;
    float largestDrawnScale = 1;  // of the back buffer's size; 1: drawn at that size
    bool direct = false;          // drawn straight into the window's own back buffer, at origin
    int32_t originX = 0, originY = 0;
    uint32_t refreshRate = 60;
    Clock::duration period{};
    bool pacing = false;
    int fastPresents = 0;
    Clock::time_point lastPresent{};
    Clock::time_point deadline{};
    uint32_t presents = 0;
    bool lost = false;                    // from the loss until a successful reset
    bool copyRegions = false;             // the window is shown regions of its back buffer instead of swaps
    bool windowStale = true;              // the window's picture must be shown whole
    bool drawn = false;                   // a scene has been drawn since the device was made
    int shownWidth = 0, shownHeight = 0;  // the drawable it was last shown on
};

Device m_dev;
bool m_testLost = false;
int m_testAreaWidth = 0, m_testAreaHeight = 0;

struct Rect {
    int x, y, width, height;
};

// Where the back buffer lies inside an area of the given size: as large as fits, aspect kept, centred.
Rect m_plFitRect(int areaWidth, int areaHeight) {
    Rect r{0, 0, areaWidth, areaHeight};
    if (m_dev.width <= 0 || m_dev.height <= 0 || areaWidth <= 0 || areaHeight <= 0) return r;
    if (int64_t(areaWidth) * m_dev.height <= int64_t(areaHeight) * m_dev.width) {
        r.height = static_cast<int>(int64_t(areaWidth) * m_dev.height / m_dev.width);
    } else {
        r.width = static_cast<int>(int64_t(areaHeight) * m_dev.width / m_dev.height);
    }
    r.x = (areaWidth - r.width) / 2;
    r.y = (areaHeight - r.height) / 2;
    return r;
}

void m_plReport(const char* what) {
    char text[256];
    SDL_snprintf(text, sizeof text, "%s: %s\n", what, SDL_GetError());
    PL_DebugOutput(text);
}

SDL_GLContext m_plCreateContext(SDL_Window* window) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context) return context;
    // Older drivers: whatever context they offer, as long as it can blit framebuffers.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    return SDL_GL_CreateContext(window);
}

// What the drawing needs of a context before the first call into it: shaders of GLSL 1.20
// (OpenGL 2.1) and framebuffer objects; a context without them would end the process at the
// first call. Null when it has both.
const char* m_plMissingFeature() {
    if (!epoxy_is_desktop_gl() || epoxy_gl_version() < 21) return "shaders of GLSL 1.20 (OpenGL 2.1 is needed)";
    if (epoxy_gl_version() < 30 && !epoxy_has_gl_extension("GL_ARB_framebuffer_object")) return "framebuffer objects";
    return nullptr;
}

void m_plDropContext(SDL_GLContext context) {
    SDL_GL_MakeCurrent(nullptr, nullptr);
    SDL_GL_DeleteContext(context);
}

// The framebuffer object's texels: the drawn size, or a single texel while the picture is
// drawn straight into the window.
bool m_plSizeBackBuffer(int32_t width, int32_t height, bool direct = false) {
    while (glGetError() != GL_NO_ERROR) {
    }
    glBindTexture(GL_TEXTURE_2D, m_dev.colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, direct ? 1 : width, direct ? 1 : height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, m_dev.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_dev.colour, 0);
    if (glGetError() != GL_NO_ERROR || glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return false;
    m_dev.drawnWidth = width;
    m_dev.drawnHeight = height;
    return true;
}

bool m_plCreateBackBuffer() {
    glGenTextures(1, &m_dev.colour);
    glBindTexture(GL_TEXTURE_2D, m_dev.colour);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &m_dev.framebuffer);
    return m_plSizeBackBuffer(m_dev.width, m_dev.height);
}

// The area the picture is presented in: the window's drawable.
void m_plPresentArea(int& width, int& height) {
    if (m_testAreaWidth > 0 && m_testAreaHeight > 0) {
        width = m_testAreaWidth;
        height = m_testAreaHeight;
        return;
    }
    width = height = 0;
    SDL_GL_GetDrawableSize(PL_GetSdlWindow(m_dev.window), &width, &height);
}

// The window's back buffer as the drawing's target. A new drawable size reaches the driver
// only through a swap, after which the back buffer is undefined; cleared, bars included.
void m_plTakeWindow(int drawableWidth, int drawableHeight, bool newDrawable) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    if (newDrawable) {
        glClear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(PL_GetSdlWindow(m_dev.window));
    }
    glViewport(0, 0, drawableWidth, drawableHeight);
    glClear(GL_COLOR_BUFFER_BIT);
    m_dev.shownWidth = drawableWidth;
    m_dev.shownHeight = drawableHeight;
}

// Drawn straight at the size it is shown at when that is larger, as far as the game asked for it.
void m_plFitDrawnSize() {
    int areaWidth = 0, areaHeight = 0;
    m_plPresentArea(areaWidth, areaHeight);
    const Rect r = m_plFitRect(areaWidth, areaHeight);
    int32_t width = m_dev.width, height = m_dev.height;
    const int32_t largestWidth = int32_t(std::lround(m_dev.width * double(m_dev.largestDrawnScale)));
    const int32_t largestHeight = int32_t(std::lround(m_dev.height * double(m_dev.largestDrawnScale)));
    if (r.width > m_dev.width && r.height > m_dev.height) {
        width = std::min(r.width, largestWidth);
        height = std::min(r.height, largestHeight);
    }
    // A window shown by region copies keeps its back buffer's picture between presents: a
    // picture drawn at the size it is shown at goes straight there, which spares the drawn
    // size's own framebuffer and copying each change into the window.
    const bool direct = m_dev.copyRegions && m_testAreaWidth <= 0 && width == r.width && height == r.height;
    const bool newDrawable = areaWidth != m_dev.shownWidth || areaHeight != m_dev.shownHeight;
    if (width == m_dev.drawnWidth && height == m_dev.drawnHeight && direct == m_dev.direct && !(direct && newDrawable))
        return;
    PL_FlushDraws();
    if (direct) {
        m_plTakeWindow(areaWidth, areaHeight, newDrawable);
        m_dev.originX = r.x;
        m_dev.originY = r.y;
    }
    m_dev.direct = direct;
    if (direct) {
        // The framebuffer object is not drawn into meanwhile: whether it takes the one texel does not matter.
        m_plSizeBackBuffer(width, height, true);
        m_dev.drawnWidth = width;
        m_dev.drawnHeight = height;
    } else {
        m_dev.originX = m_dev.originY = 0;
        // One the device cannot hold is drawn at the back buffer's own size and scaled.
        if (!m_plSizeBackBuffer(width, height) && !m_plSizeBackBuffer(m_dev.width, m_dev.height))
            PL_DebugOutput("resizing the back buffer failed\n");
    }
    PL_ForgetDrawnFrame();
    m_dev.windowStale = true;
}

// What keeps the device lost right now.
bool m_plLossHolds() {
    if (m_testLost) return true;
    if (PL_IsFullScreen(m_dev.window) && PL_IsMinimised(m_dev.window)) return true;
    // Only robust contexts report resets; others answer "no reset" here.
    if ((epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_KHR_robustness")) &&
        glGetGraphicsResetStatus() != GL_NO_ERROR)
        return true;
    return false;
}

void m_plPace() {
    Clock::time_point now = Clock::now();
    if (!m_dev.pacing) {
        bool fast = m_dev.presents > 0 && now - m_dev.lastPresent < m_dev.period / 2;
        m_dev.fastPresents = fast ? m_dev.fastPresents + 1 : 0;
        if (m_dev.fastPresents >= kFastPresentsBeforePacing) {
            m_dev.pacing = true;
            m_dev.deadline = now;
        }
    }
    if (m_dev.pacing) {
        m_dev.deadline += m_dev.period;
        // After a long frame start a fresh rhythm instead of racing to catch up.
        if (m_dev.deadline + m_dev.period < now) m_dev.deadline = now;
        if (m_dev.deadline > now) std::this_thread::sleep_until(m_dev.deadline);
    }
    m_dev.lastPresent = Clock::now();
}

void m_plBindTarget() {
    glBindFramebuffer(GL_FRAMEBUFFER, m_dev.direct ? 0 : m_dev.framebuffer);
    glViewport(m_dev.originX, m_dev.originY, m_dev.drawnWidth, m_dev.drawnHeight);
}

// Window pixels (GL rows) that show any of the back-buffer pixels in changed, through the
// scale onto the picture's place r; bilinear filtering reaches a texel and more beyond.
PL_PixelRect m_plWindowArea(const PL_PixelRect& changed, const Rect& r) {
    if (PL_IsEmptyRect(changed)) return changed;
    const double sx = double(r.width) / m_dev.width, sy = double(r.height) / m_dev.height;
    const PL_PixelRect reach = {int32_t(std::floor(r.x + (changed.x0 - 2) * sx)) - 1,
                                int32_t(std::floor(r.y + (changed.y0 - 2) * sy)) - 1,
                                int32_t(std::ceil(r.x + (changed.x1 + 2) * sx)) + 1,
                                int32_t(std::ceil(r.y + (changed.y1 + 2) * sy)) + 1};
    return PL_IntersectRects(reach, {r.x, r.y, r.x + r.width, r.y + r.height});
}

// The picture is already in the window's back buffer: the window is shown what changed. A
// drawable resized since the scene began shows nothing now; the next scene draws it whole.
void m_plShowDrawnInWindow(const PL_PixelRect& changed, const Rect& r, int drawableWidth, int drawableHeight,
                           bool resized) {
    if (resized) {
        PL_ForgetDrawnFrame();
        m_dev.windowStale = true;
        return;
    }
    const PL_PixelRect area = m_dev.windowStale ? PL_PixelRect{0, 0, drawableWidth, drawableHeight}
                                                : m_plWindowArea(changed, r);
    if (!PL_IsEmptyRect(area)) PL_CopyRegion(area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0);
    glFlush();
    m_dev.windowStale = false;
}

// Brings the back buffer to the window: all of it, or with region copies only what changed.
void m_plShow(const PL_PixelRect& changed) {
    SDL_Window* sdl = PL_GetSdlWindow(m_dev.window);
    int drawableWidth = 0, drawableHeight = 0;
    SDL_GL_GetDrawableSize(sdl, &drawableWidth, &drawableHeight);
    // Rows counted from the bottom, as GL counts them; the picture is centred either way.
    const Rect r = m_plFitRect(drawableWidth, drawableHeight);
    // The driver learns a new drawable size only from a swap, after which the back buffer is undefined.
    const bool resized = drawableWidth != m_dev.shownWidth || drawableHeight != m_dev.shownHeight;
    if (m_dev.direct) {
        m_plShowDrawnInWindow(changed, r, drawableWidth, drawableHeight, resized);
        return;
    }
    const bool swap = !m_dev.copyRegions || resized;
    const bool whole = swap || m_dev.windowStale;
    const PL_PixelRect area = whole ? PL_PixelRect{0, 0, drawableWidth, drawableHeight} : m_plWindowArea(changed, r);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, drawableWidth, drawableHeight);
    if (whole) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // A textured quad rather than a framebuffer blit: software drivers blit far more slowly than they draw.
    // Whole-number scales repeat each texel n × n times; only other scales need filtering.
    const bool texelForTexel = r.width % m_dev.drawnWidth == 0 && r.height % m_dev.drawnHeight == 0 &&
                               r.width / m_dev.drawnWidth == r.height / m_dev.drawnHeight;
    if (!PL_IsEmptyRect(area))
        PL_DrawPicture(m_dev.colour, drawableWidth, drawableHeight, r.x, drawableHeight - r.y - r.height, r.width,
                       r.height, !texelForTexel, whole ? nullptr : &area);
    if (swap) {
        SDL_GL_SwapWindow(sdl);
    } else {
        PL_CopyRegion(area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0);
        glFlush();
    }
    m_dev.windowStale = m_dev.copyRegions && swap;
    m_dev.shownWidth = drawableWidth;
    m_dev.shownHeight = drawableHeight;
    m_plBindTarget();
}

}  // namespace

bool PL_CreateDevice(PL_Window* window, int32_t width, int32_t height, bool windowed) {
    const PL_WatchedSpan watched(PL_CALL_CREATE_DEVICE);
    SDL_Window* sdl = PL_GetSdlWindow(window);
    if (m_dev.context || !sdl || width <= 0 || height <= 0) return false;
    PL_BeginCatchingXErrors();
    SDL_GLContext context = m_plCreateContext(sdl);
    if (context) SDL_GL_MakeCurrent(sdl, context);
    char refused[160];
    const bool answered = PL_EndCatchingXErrors(sdl, refused, sizeof refused);
    if (!context || !answered) {
        if (!answered) SDL_SetError("%s", refused);
        m_plReport("creating the OpenGL context failed");
        if (context) m_plDropContext(context);
        return false;
    }
    if (const char* missing = m_plMissingFeature()) {
        char text[160];
        SDL_snprintf(text, sizeof text, "the OpenGL context (version %d.%d) has no %s\n", epoxy_gl_version() / 10,
                     epoxy_gl_version() % 10, missing);
        PL_DebugOutput(text);
        m_plDropContext(context);
        return false;
    }
    m_dev = Device{};
    m_dev.window = window;
    m_dev.context = context;
    m_dev.width = width;
    m_dev.height = height;
    if (!m_plCreateBackBuffer()) {
        PL_DebugOutput("creating the back buffer failed\n");
        PL_DestroyDevice();
        return false;
    }
    PL_DisplayMode desktop;
    m_dev.refreshRate = PL_GetDesktopMode(desktop) ? desktop.refreshRate : 60;
    m_dev.period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / m_dev.refreshRate));
    m_dev.copyRegions = PL_FindRegionCopy();
    // Region copies never wait for the display: the pacer keeps the rate.
    m_dev.pacing = SDL_GL_SetSwapInterval(1) != 0 || m_dev.copyRegions;
    m_dev.deadline = Clock::now();
    PL_ForgetDrawnFrame();
    if (!windowed) PL_SetFullScreen(window, true);
    glViewport(0, 0, width, height);
    return true;
}

void PL_DestroyDevice() {
    if (!m_dev.context) return;
    SDL_GL_MakeCurrent(PL_GetSdlWindow(m_dev.window), m_dev.context);
    PL_ReleaseDrawObjects();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (m_dev.framebuffer) glDeleteFramebuffers(1, &m_dev.framebuffer);
    if (m_dev.colour) glDeleteTextures(1, &m_dev.colour);
    SDL_GL_MakeCurrent(nullptr, nullptr);
    SDL_GL_DeleteContext(m_dev.context);
    m_dev = Device{};
}

bool PL_HasDevice() { return m_dev.context != nullptr; }

bool PL_BeginScene() {
    if (!m_dev.context) return false;
    m_plFitDrawnSize();
    m_plBindTarget();
    m_dev.drawn = true;
    return true;
}

bool PL_EndScene() {
    PL_FlushDraws();
    return m_dev.context != nullptr;
}

void PL_Clear(uint32_t colour) {
    if (m_dev.context) PL_ClearDraws(colour);
}

bool PL_Present() {
    const PL_WatchedSpan watched(PL_CALL_PRESENT);
    if (!m_dev.context) return false;
    PL_FlushDraws();
    if (m_dev.lost || m_plLossHolds()) {
        m_dev.lost = true;
        return false;
    }
    // A back buffer nothing was drawn into yet would only show black.
    if (m_dev.drawn) m_plShow(PL_TakeChangedArea(m_dev.width, m_dev.height));
    m_plPace();
    ++m_dev.presents;
    return true;
}

bool PL_IsPictureShown() {
    return m_dev.context && !m_dev.lost && m_dev.drawn && !m_dev.windowStale && PL_IsAllDrawingTaken();
}

PL_DeviceStatus PL_TestDevice() {
    if (!m_dev.context) return PL_DEVICE_LOST;
    if (m_plLossHolds()) {
        m_dev.lost = true;
        return PL_DEVICE_LOST;
    }
    return m_dev.lost ? PL_DEVICE_NOT_RESET : PL_DEVICE_READY;
}

bool PL_ResetDevice() {
    if (!m_dev.context || m_plLossHolds()) return false;
    int32_t defaults = PL_GetDefaultTexturesOnDevice();
    if (defaults > 0) {
        char text[96];
        SDL_snprintf(text, sizeof text, "device reset refused: %d default-pool textures are on the device\n",
                     int(defaults));
        PL_DebugOutput(text);
        return false;
    }
    PL_RestoreManagedTextures();
    PL_ForgetDrawnFrame();
    m_dev.windowStale = true;
    m_plBindTarget();
    m_dev.lost = false;
    return true;
}

void PL_SetDeviceLostForTests(bool lost) { m_testLost = lost; }

bool PL_ReadBackBuffer(uint8_t* rgba, uint32_t size) {
    uint32_t rowBytes = uint32_t(m_dev.drawnWidth) * 4;
    if (!m_dev.context || !rgba || size != rowBytes * uint32_t(m_dev.drawnHeight)) return false;
    PL_FlushDraws();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_dev.direct ? 0 : m_dev.framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(m_dev.originX, m_dev.originY, m_dev.drawnWidth, m_dev.drawnHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // GL's rows run bottom up; the back buffer's top row comes first.
    uint8_t* swap = static_cast<uint8_t*>(SDL_malloc(rowBytes));
    if (!swap) return false;
    for (int32_t top = 0, bottom = m_dev.drawnHeight - 1; top < bottom; ++top, --bottom) {
        memcpy(swap, rgba + size_t(top) * rowBytes, rowBytes);
        memcpy(rgba + size_t(top) * rowBytes, rgba + size_t(bottom) * rowBytes, rowBytes);
        memcpy(rgba + size_t(bottom) * rowBytes, swap, rowBytes);
    }
    SDL_free(swap);
    return true;
}

uint32_t PL_GetPresentCount() { return m_dev.presents; }
uint32_t PL_GetDeviceRefreshRate() { return m_dev.refreshRate; }
bool PL_IsPacing() { return m_dev.pacing; }

uint32_t PL_GetBackBufferFramebuffer() { return m_dev.framebuffer; }

PL_DrawTarget PL_GetDrawTarget() {
    return {m_dev.direct ? 0u : m_dev.framebuffer, m_dev.originX, m_dev.originY, m_dev.drawnWidth, m_dev.drawnHeight};
}

bool PL_IsCopyingRegions() { return m_dev.copyRegions; }
bool PL_IsDrawingIntoWindow() { return m_dev.direct; }

void PL_NoteWindowExposed(PL_Window* window) {
    if (window && window == m_dev.window) m_dev.windowStale = true;
}
PL_Window* PL_GetDeviceWindow() { return m_dev.window; }
int32_t PL_GetBackBufferWidth() { return m_dev.width; }
int32_t PL_GetBackBufferHeight() { return m_dev.height; }
int32_t PL_GetDrawnWidth() { return m_dev.drawnWidth; }
int32_t PL_GetDrawnHeight() { return m_dev.drawnHeight; }

void PL_SetLargestDrawnScale(float scale) { m_dev.largestDrawnScale = scale > 1 ? scale : 1; }

float PL_GetPresentScale() {
    if (!m_dev.context || m_dev.width <= 0) return 1.0f;
    int areaWidth = 0, areaHeight = 0;
    m_plPresentArea(areaWidth, areaHeight);
    return float(m_plFitRect(areaWidth, areaHeight).width) / float(m_dev.width);
}

void PL_SetPresentArea(int32_t width, int32_t height) {
    m_testAreaWidth = width;
    m_testAreaHeight = height;
}

void PL_ReleaseDeviceOf(PL_Window* window) {
    if (m_dev.context && m_dev.window == window) PL_DestroyDevice();
}

void PL_MapWindowToBackBuffer(PL_Window* window, int32_t& x, int32_t& y) {
    if (!m_dev.context || m_dev.window != window) return;
    int windowWidth = 0, windowHeight = 0;
    SDL_GetWindowSize(PL_GetSdlWindow(window), &windowWidth, &windowHeight);
    Rect r = m_plFitRect(windowWidth, windowHeight);
    if (r.width <= 0 || r.height <= 0) return;
    int64_t bx = (int64_t(x) - r.x) * m_dev.width / r.width;
    int64_t by = (int64_t(y) - r.y) * m_dev.height / r.height;
    x = static_cast<int32_t>(std::clamp<int64_t>(bx, 0, m_dev.width - 1));
    y = static_cast<int32_t>(std::clamp<int64_t>(by, 0, m_dev.height - 1));
}
