#pragma once
// The game window and the render device: start-up, the frame (present, begin,
// clear, end), the lost-device protocol and the windowed / full-screen switch.
#include <cstdint>

#include "platform/PL_Messages.h"

struct PL_Window;

// Start-up flags.
enum : uint32_t {
    GS_WINDOWED = 0x1,  // start in a window, otherwise full screen
    GS_CENTRED = 0x2,   // centre the window on the desktop
};

// Back-buffer pixel formats by their device numbers (names in the log: "D3DFMT_X8R8G8B8" …).
enum : uint32_t {
    GS_FORMAT_R8G8B8 = 20,
    GS_FORMAT_A8R8G8B8 = 21,
    GS_FORMAT_X8R8G8B8 = 22,
    GS_FORMAT_R5G6B5 = 23,
    GS_FORMAT_X1R5G5B5 = 24,
    GS_FORMAT_A1R5G5B5 = 25,
    GS_FORMAT_A4R4G4B4 = 26,
};

enum : int32_t {
    GS_DEVICE_LOST = 1,
    GS_DEVICE_OK = 2,
};

// Kept for device creation and every reset.
struct GS_PresentParams {
    uint32_t backBufferWidth;
    uint32_t backBufferHeight;
    uint32_t backBufferFormat;
    uint32_t backBufferCount;
    uint32_t multiSampleType;
    uint32_t multiSampleQuality;
    uint32_t swapEffect;
    PL_Window* deviceWindow;
    int32_t windowed;
    int32_t enableAutoDepthStencil;
    uint32_t autoDepthStencilFormat;
    uint32_t flags;
    uint32_t fullScreenRefreshRate;
    uint32_t presentationInterval;
};

struct GS_Viewport {
    uint32_t x, y, width, height;
    float minZ, maxZ;
};

// Used for the window instead of the default procedure; call before GS_Startup.
void GS_SetWindowProc(PL_WindowProc proc);

// RESULT_OK, RESULT_FAILED, or 6 when the window cannot be created.
// instance is kept only for the record; the platform needs none.
int32_t GS_Startup(const char* title, void* instance, int32_t width, int32_t height, uint32_t format, uint32_t flags,
                   const char* iconFile);
void GS_Shutdown();

// Shows the picture drawn last; counts the frame, or marks the device lost.
void GS_Present();
// Takes the art set for the size the picture is shown at now (a resize, full screen): a new
// set rebuilds every texture and glyph sheet from its pictures. Before a scene begins. A set
// not yet checked is checked on another thread, an open one drawn meanwhile (the first frame
// waits for it instead); a later call takes it once the check is done.
void GS_FollowShownSize();
// Ticks until a frame may change by itself: GS_FollowShownSize may take another set (a check
// under way ends), or pictures that left a still screen give back their textures.
uint32_t GS_GetTicksUntilChange();
int32_t GS_BeginScene();
int32_t GS_EndScene();
// Fills the whole back buffer with 0xAARRGGBB.
void GS_Clear(uint32_t colour);

// True when the device is usable or can be reset now.
bool GS_IsDeviceReady();
// RESULT_FAILED (logged once a loss) while the device cannot be reset yet: it stays lost.
int32_t GS_ResetDevice();
int32_t GS_GetDeviceState();
// The window already shows the last scene drawn: presenting again would change nothing there.
bool GS_IsPictureShown();

// 1 windowed, 0 full screen.
void GS_SetWindowed(int32_t windowed);
int32_t GS_IsWindowed();

int32_t GS_GetScreenHeight();
// Frames presented during the last full second; 0 until one has passed.
int32_t GS_GetFrameRate();
int32_t GS_GetRefreshRate();

PL_Window* GS_GetWindow();
bool GS_IsForeground();
bool GS_IsIconic();
void GS_SetForeground();

// Null before the first start-up.
const GS_PresentParams* GS_GetPresentParams();
const GS_Viewport* GS_GetViewport();
// The log name of a pixel format ("Unknown" for any other value).
const char* GS_GetFormatName(uint32_t format);
