#include "graphics/GS_Main.h"

#include <algorithm>
#include <cstring>

#include "core/Clock.h"
#include "core/Log.h"
#include "core/Mem.h"
#include "core/Result.h"
#include "graphics/GS_Internal.h"
#include "graphics/GS_Text.h"
#include "platform/PL_Device.h"
#include "platform/PL_Draw.h"
#include "platform/PL_Events.h"
#include "platform/PL_Window.h"

namespace {

const int32_t kWindowFailed = 6;
const uint32_t kSetCheckPollTicks = 10;

struct MainState {
    bool started = false;
    PL_Window* window = nullptr;
    bool iconLoaded = false;
    PL_WindowProc proc = nullptr;
    const char* title = nullptr;
    void* instance = nullptr;
    int32_t x = 0, y = 0;
    int32_t width = 0, height = 0;              // the back buffer
    int32_t windowWidth = 0, windowHeight = 0;  // the first windowed client area
    bool deviceCreated = false;
    GS_PresentParams* params = nullptr;
    GS_Viewport* viewport = nullptr;
    int32_t windowed = 1;
    int32_t deviceState = GS_DEVICE_OK;
    int32_t refreshRate = 60;
    int32_t frameCounter = 0;
    int32_t frameRate = 0;
    Timer frameTimer{};
    int32_t textureSet = 1;        // the scale of the pictures the textures were made from
    bool setChecking = false;      // the set the shown size wants is being checked: another is drawn
    bool frameDrawn = false;       // from then on no frame waits for a set's check
    bool frameIncomplete = false;  // a picture it draws is still decoding: the next frame shows it
    bool resetRefusalTold = false;
};

MainState m_gs;

// The smallest set whose texels the drawn scale shrinks to at most this share is taken. Bilinear
// filtering keeps edges steep down to about 0.8 of the texels; between 7/8 and 1 the device
// samples the nearest texel instead, which keeps them steep too (PL_Draw.cpp). Full screen,
// against an 800 × 600 window's steepest edges: 2× pictures at 1.8 keep 1.05 point-sampled
// (0.80 filtered), 3× ones at 2.4 0.90, 4× ones at 3.6 1.06 (0.87 filtered), where 2× pictures
// drawn at 2× and stretched by the present kept 0.55. The smaller set costs less: at 1920 × 1080
// 138 MiB resident instead of 154, and 4.4 ms of CPU per dragged frame instead of 6. Never below
// a half, where filtering would need mipmaps.
const float kSharpShare = 0.9f;

// The scale the frame is drawn at for a present scale: at most the largest set's, beyond which
// the present stretches it.
float m_gsDrawnScale(float presentScale) { return std::min(presentScale, float(FD_LARGEST_SCALE)); }

// The set drawn texel for texel at that scale; else the smallest whose texels that share of
// them covers; above them all, the largest there is. At 1 the 1× pictures.
int32_t m_gsPickSet(float drawnScale) {
    if (drawnScale <= 1.0f) return 1;
    int32_t largest = 1;
    for (int32_t set = 2; set <= FD_LARGEST_SCALE; ++set) {
        if (!FD_IsScaleFound(set)) continue;
        largest = set;
        if (drawnScale == float(set) || drawnScale <= kSharpShare * float(set) + 1e-4f) break;
    }
    return largest;
}

// While the set wanted is checked the frame comes from one already open: the largest below it,
// else the one in use where the drawn scale shrinks it to no less than half, else the 1× set.
int32_t m_gsSetMeanwhile(float drawnScale, int32_t wanted) {
    for (int32_t set = wanted - 1; set > 1; --set)
        if (FD_HasScale(set)) return set;
    const int32_t inUse = m_gs.textureSet;
    return inUse > wanted && FD_HasScale(inUse) && drawnScale * 2.0f >= float(inUse) ? inUse : 1;
}

// A set is read and checked when first chosen, on another thread unless asked to wait; one
// refused then is passed over from then on.
int32_t m_gsChooseSet(float drawnScale, bool wait) {
    m_gs.setChecking = false;
    for (int32_t set = m_gsPickSet(drawnScale); set > 1; set = m_gsPickSet(drawnScale)) {
        if (!wait && FD_BeginScaleCheck(set)) {
            m_gs.setChecking = true;
            return m_gsSetMeanwhile(drawnScale, set);
        }
        if (FD_OpenFoundScale(set) == RESULT_OK) return set;
    }
    return 1;
}

// What the first frame will be presented at, so the right pictures decode ahead: the
// desktop in full screen, else the first window.
float m_gsFirstPresentScale(uint32_t flags) {
    int32_t width = m_gs.windowWidth, height = m_gs.windowHeight;
    PL_DisplayMode desktop;
    if (!(flags & GS_WINDOWED) && PL_GetDesktopMode(desktop)) {
        width = int32_t(desktop.width);
        height = int32_t(desktop.height);
    }
    if (m_gs.width <= 0 || m_gs.height <= 0) return 1.0f;
    return std::min(float(width) / float(m_gs.width), float(height) / float(m_gs.height));
}

// Every texture and glyph sheet is rebuilt from the new set when next drawn, at the same sizes: nothing moves.
void m_gsReloadFromArtSet(int32_t set) {
    m_gs.textureSet = set;
    m_gsDropKeptAhead();
    m_gsReleaseAllDeviceTextures();
    m_gsReloadGlyphSheets();
}

// The largest whole multiple of the back buffer that leaves a fifth of the usable area free in
// each direction, room for the frame and some desktop around it; at least the back buffer itself.
// Whole multiples show the picture texel for texel. Centred when asked, as far as it fits.
void m_gsPlaceFirstWindow(uint32_t flags) {
    int32_t areaX = 0, areaY = 0, areaWidth = 0, areaHeight = 0;
    PL_DisplayMode desktop;
    if (!PL_GetUsableArea(areaX, areaY, areaWidth, areaHeight) && PL_GetDesktopMode(desktop)) {
        areaWidth = int32_t(desktop.width);
        areaHeight = int32_t(desktop.height);
    }
    int32_t scale = 1;
    if (m_gs.width > 0 && m_gs.height > 0)
        scale = std::max(1, std::min(areaWidth * 4 / 5 / m_gs.width, areaHeight * 4 / 5 / m_gs.height));
    m_gs.windowWidth = m_gs.width * scale;
    m_gs.windowHeight = m_gs.height * scale;
    m_gs.x = m_gs.y = 0;
    if ((flags & GS_CENTRED) && areaWidth > 0 && areaHeight > 0) {
        // A desktop smaller than the window keeps the window's top-left corner on screen.
        m_gs.x = areaX + std::max(0, (areaWidth - m_gs.windowWidth) / 2);
        m_gs.y = areaY + std::max(0, (areaHeight - m_gs.windowHeight) / 2);
    }
}

bool m_gsCreateWindow(const char* iconFile) {
    m_gs.window = PL_CreateWindow(m_gs.title, m_gs.x, m_gs.y, m_gs.windowWidth, m_gs.windowHeight, PL_WINDOW_RESIZABLE,
                                  m_gs.proc ? m_gs.proc : PL_DefWindowProc);
    if (!m_gs.window) {
        LOG_Write(LOG_ERROR | LOG_FILE, "creating window failed\n");
        return false;
    }
    m_gs.iconLoaded = PL_SetWindowIcon(m_gs.window, iconFile);
    if (!m_gs.iconLoaded) LOG_Write(LOG_ERROR | LOG_FILE, "extracting icon \"%s\" failed\n", iconFile ? iconFile : "");
    // Half the picture's size keeps controls and text usable.
    PL_SetMinimumWindowSize(m_gs.window, m_gs.width / 2, m_gs.height / 2);
    // The window manager owns the frame: the client area is placed and sized directly.
    PL_PlaceWindow(m_gs.window, m_gs.x, m_gs.y, m_gs.windowWidth, m_gs.windowHeight);
    return true;
}

void m_gsSetPresentParams(int32_t width, int32_t height, uint32_t format, uint32_t flags) {
    m_gs.params = static_cast<GS_PresentParams*>(MEM_ALLOC(sizeof(GS_PresentParams)));
    if (!m_gs.params) return;
    memset(m_gs.params, 0, sizeof *m_gs.params);
    m_gs.params->backBufferWidth = uint32_t(width);
    m_gs.params->backBufferHeight = uint32_t(height);
    m_gs.params->backBufferFormat = format;
    m_gs.params->backBufferCount = 1;
    m_gs.params->swapEffect = 1;  // discard
    m_gs.params->deviceWindow = m_gs.window;
    m_gs.params->windowed = (flags & GS_WINDOWED) ? 1 : 0;
    m_gs.windowed = m_gs.params->windowed;
}

bool m_gsCheckVideoModeSupport(uint32_t format, int32_t width, int32_t height) {
    uint32_t count = PL_GetModeCount(format);
    if (count == 0) {
        LOG_Write(LOG_ERROR | LOG_FILE, "pixel format \"%s\" is not supported\n", GS_GetFormatName(format));
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        PL_DisplayMode mode;
        if (PL_GetMode(format, i, mode) && int32_t(mode.width) == width && int32_t(mode.height) == height) return true;
    }
    LOG_Write(LOG_ERROR | LOG_FILE, "video mode %dx%d with pixel format:\"%s\" is not supported\n", width, height,
              GS_GetFormatName(format));
    return false;
}

void m_gsSetDeviceParams() {
    if (!m_gs.viewport) {
        m_gs.viewport = static_cast<GS_Viewport*>(MEM_ALLOC(sizeof(GS_Viewport)));
        if (!m_gs.viewport) return;
    }
    *m_gs.viewport = GS_Viewport{0, 0, uint32_t(m_gs.width), uint32_t(m_gs.height), 0.0f, 1.0f};
    PL_SetDrawViewport(0, 0, m_gs.width, m_gs.height);
}

void m_gsReadRefreshRate() {
    PL_DisplayMode desktop;
    m_gs.refreshRate = PL_GetDesktopMode(desktop) ? int32_t(desktop.refreshRate) : 60;
}

// A refused reset leaves the device lost, so the game waits and tries again; told once a loss.
int32_t m_gsResetSteps() {
    GS_ReleaseSpriteTextures();
    if (!PL_ResetDevice()) {
        if (!m_gs.resetRefusalTold) LOG_Write(LOG_ERROR | LOG_FILE, "resetting Direct3D device failed\n");
        m_gs.resetRefusalTold = true;
        m_gs.deviceState = GS_DEVICE_LOST;
        return RESULT_FAILED;
    }
    m_gs.resetRefusalTold = false;
    // A larger set's glyph sheets kept no texels to send again: they are read again.
    if (m_gs.textureSet > 1) m_gsReloadGlyphSheets();
    m_gsSetDeviceParams();
    GS_Clear(0xFF000000);
    m_gs.deviceState = GS_DEVICE_OK;
    return RESULT_OK;
}

void m_gsShutdownDevice() {
    if (m_gs.deviceCreated) PL_DestroyDevice();
    m_gs.deviceCreated = false;
    MEM_FREE(m_gs.params);
    m_gs.params = nullptr;
    MEM_FREE(m_gs.viewport);
    m_gs.viewport = nullptr;
}

}  // namespace

void GS_SetWindowProc(PL_WindowProc proc) { m_gs.proc = proc; }

int32_t GS_Startup(const char* title, void* instance, int32_t width, int32_t height, uint32_t format, uint32_t flags,
                   const char* iconFile) {
    if (m_gs.started) return RESULT_OK;
    m_gs.title = title;
    m_gs.instance = instance;
    m_gs.width = width;
    m_gs.height = height;

    if (!PL_OpenDisplay()) {
        LOG_Write(LOG_ERROR | LOG_FILE, "creating Direct3D failed\n");
        return RESULT_FAILED;
    }
    if (!m_gs.window) m_gsPlaceFirstWindow(flags);
    // The set's archive is checked and the pictures decode on other threads while the window, the
    // context and the panels come up. Not before the display is open: opening it may fork a
    // helper, and a fork while other threads allocate can leave the child hung (under the address
    // sanitizer it does).
    const float firstScale = m_gsDrawnScale(m_gsFirstPresentScale(flags));
    m_gs.textureSet = m_gsChooseSet(firstScale, false);
    m_gsDecodeArchiveAhead();
    if (!m_gs.window && !m_gsCreateWindow(iconFile)) return kWindowFailed;
    if (!m_gs.params) m_gsSetPresentParams(width, height, format, flags);
    if (!m_gsCheckVideoModeSupport(format, width, height)) return RESULT_FAILED;
    if (!m_gs.params || !PL_CreateDevice(m_gs.window, width, height, m_gs.params->windowed != 0)) {
        LOG_Write(LOG_ERROR | LOG_FILE, "creating Direct3D device failed\n");
        return RESULT_FAILED;
    }
    m_gs.deviceCreated = true;
    m_gs.deviceState = GS_DEVICE_OK;
    // While the pictures decode on other threads, rather than in the first frame. A device that
    // cannot draw is no device: the player is told, not shown a black window.
    if (!PL_PrepareDrawing()) {
        LOG_Write(LOG_ERROR | LOG_FILE, "creating Direct3D device failed: the driver refused its drawing programs\n");
        LOG_WriteLong(0, PL_GetDrawingRefusal());
        return RESULT_FAILED;
    }
    m_gsSetDeviceParams();
    m_gsReadRefreshRate();
    // The loads to come keep a 1× picture's pixels only while the 1× set is drawn, and the glyph
    // sheets are read from the set: the check, begun with the display, is waited for if need be.
    m_gs.textureSet = m_gsChooseSet(firstScale, true);
    m_gs.frameCounter = 0;
    m_gs.frameRate = 0;
    TM_SetDuration(m_gs.frameTimer, 1000);
    TM_Start(m_gs.frameTimer);
    GS_StartupTextSystem();
    m_gs.started = true;
    return RESULT_OK;
}

void GS_Shutdown() {
    if (m_gs.started) {
        m_gs.started = false;
        m_gsReportSprites();
        GS_ShutdownTextSystem();
    }
    // What a failed start-up left behind goes too.
    m_gsDropAhead();
    PL_StopPngDecoding();
    m_gsShutdownDevice();
    if (m_gs.window) {
        PL_DestroyWindow(m_gs.window);
        m_gs.window = nullptr;
    }
    m_gs.iconLoaded = false;
    m_gs.textureSet = 1;
    m_gs.setChecking = false;
    m_gs.frameDrawn = false;
}

void GS_Present() {
    if (!m_gs.deviceCreated) return;
    if (m_gs.frameIncomplete) return;
    if (!PL_Present()) {
        m_gs.deviceState = GS_DEVICE_LOST;
        return;
    }
    ++m_gs.frameCounter;
    if (TM_HasExpired(m_gs.frameTimer)) {
        m_gs.frameRate = m_gs.frameCounter;
        m_gs.frameCounter = 0;
        TM_Start(m_gs.frameTimer);
    }
}

// The device draws straight at the presented size (up to the drawn scale) only when the pictures come larger.
void GS_FollowShownSize() {
    if (!m_gs.deviceCreated) return;
    const float drawn = m_gsDrawnScale(PL_GetPresentScale());
    const int32_t set = m_gsChooseSet(drawn, !m_gs.frameDrawn);
    PL_SetLargestDrawnScale(set > 1 ? drawn : 1.0f);
    if (set != m_gs.textureSet) m_gsReloadFromArtSet(set);
}

int32_t GS_BeginScene() {
    if (!m_gs.deviceCreated) return RESULT_FAILED;
    m_gs.frameIncomplete = false;
    // Each scene binds its first texture afresh, so every texture it draws counts as drawn in it.
    m_gsForgetBoundTexture();
    return PL_BeginScene() ? RESULT_OK : RESULT_FAILED;
}

int32_t m_gsGetArtSet() { return m_gs.textureSet; }
void m_gsNoteFrameIncomplete() { m_gs.frameIncomplete = true; }

int32_t m_gsOpenPicture(const char* name, DataFileHandle* entry) {
    if (m_gs.textureSet > 1 && FD_OpenScaledFile(m_gs.textureSet, name, entry) == RESULT_OK) return RESULT_OK;
    return FD_OpenFile(name, entry);
}

int32_t GS_EndScene() {
    // The pictures it asked for are taken by the next frame.
    if (!m_gs.frameIncomplete) {
        m_gsEndSceneAhead();
        m_gsEndWholeSceneAhead();
    }
    // The scene's draws reach the device here, so its refusals and the pictures it drew are known only afterwards.
    const bool ended = m_gs.deviceCreated && PL_EndScene();
    m_gsTellRefusedTextures();
    m_gsTellRefusedGlyphSheets();
    if (ended) m_gsDropUndrawnTextures();
    if (ended && !m_gs.frameIncomplete) m_gs.frameDrawn = true;
    return ended ? RESULT_OK : RESULT_FAILED;
}

void GS_Clear(uint32_t colour) {
    if (m_gs.deviceCreated) PL_Clear(colour);
}

bool GS_IsDeviceReady() {
    if (!m_gs.deviceCreated) return false;
    PL_DeviceStatus status = PL_TestDevice();
    return status == PL_DEVICE_READY || status == PL_DEVICE_NOT_RESET;
}

int32_t GS_ResetDevice() { return m_gs.deviceCreated ? m_gsResetSteps() : RESULT_FAILED; }

int32_t GS_GetDeviceState() { return m_gs.deviceState; }

// Soon enough that the switch to the larger set follows its check's end within a frame or so; and
// a frame when pictures that left a still screen are due to give back their textures.
uint32_t GS_GetTicksUntilChange() {
    return std::min(m_gs.setChecking ? kSetCheckPollTicks : CLK_NOTHING_DUE, m_gsTicksUntilTexturesGivenBack());
}
bool GS_IsPictureShown() {
    return m_gs.deviceCreated && m_gs.deviceState == GS_DEVICE_OK && !m_gs.frameIncomplete && PL_IsPictureShown();
}

void GS_SetWindowed(int32_t windowed) {
    if (!m_gs.deviceCreated || !m_gs.params) return;
    windowed = windowed ? 1 : 0;
    m_gs.params->windowed = windowed;
    m_gs.windowed = windowed;
    // Back in a window it has the place and size it had before full screen.
    PL_SetFullScreen(m_gs.window, windowed == 0);
    m_gsResetSteps();
    m_gsReadRefreshRate();
}

int32_t GS_IsWindowed() { return m_gs.windowed; }
int32_t GS_GetScreenHeight() { return m_gs.height; }
int32_t GS_GetFrameRate() { return m_gs.frameRate; }
int32_t GS_GetRefreshRate() { return m_gs.refreshRate; }
PL_Window* GS_GetWindow() { return m_gs.window; }
bool GS_IsForeground() { return m_gs.window && PL_IsForeground(m_gs.window); }
bool GS_IsIconic() { return m_gs.window && PL_IsMinimised(m_gs.window); }

void GS_SetForeground() {
    if (m_gs.window) PL_SetForeground(m_gs.window);
}

const GS_PresentParams* GS_GetPresentParams() { return m_gs.params; }
const GS_Viewport* GS_GetViewport() { return m_gs.viewport; }

const char* GS_GetFormatName(uint32_t format) {
    switch (format) {
        case GS_FORMAT_R8G8B8: return "D3DFMT_R8G8B8";
        case GS_FORMAT_A8R8G8B8: return "D3DFMT_A8R8G8B8";
        case GS_FORMAT_X8R8G8B8: return "D3DFMT_X8R8G8B8";
        case GS_FORMAT_R5G6B5: return "D3DFMT_R5G6B5";
        case GS_FORMAT_X1R5G5B5: return "D3DFMT_X1R5G5B5";
        case GS_FORMAT_A1R5G5B5: return "D3DFMT_A1R5G5B5";
        case GS_FORMAT_A4R4G4B4: return "D3DFMT_A4R4G4B4";
        default: return "Unknown";
    }
}
