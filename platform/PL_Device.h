#pragma once
// The render device: an offscreen back buffer that the game draws into and that
// presenting scales into the window (aspect kept, black bars) before the swap.
//
// One device at a time, created for one window. Its OpenGL context is made current
// on the main thread at creation and stays current there until PL_DestroyDevice:
// every other platform file that draws (textures, quads) may issue GL calls on the
// main thread between PL_CreateDevice and PL_DestroyDevice without switching context.
// Between PL_BeginScene and PL_Present the back buffer's framebuffer is bound, or the
// window's own where the window keeps its picture (PL_GetDrawTarget below, for the platform only).
//
// Presents are paced: swap interval 1 where the driver grants it, and where it
// refuses or does not honour it, the device waits itself so presents come no
// faster than the desktop's refresh rate.
#include <cstdint>

struct PL_Window;

// False (reason on the debugger output) when no context or back buffer can be made.
// windowed false puts the window into full screen.
bool PL_CreateDevice(PL_Window* window, int32_t width, int32_t height, bool windowed);
void PL_DestroyDevice();
bool PL_HasDevice();

// Binds the back buffer and its viewport for drawing.
bool PL_BeginScene();
bool PL_EndScene();
// Fills the whole back buffer with the colour's red, green and blue (0xAARRGGBB); the result is opaque.
void PL_Clear(uint32_t colour);
// Shows the back buffer in the window, paced: a swap, or with Mesa's software
// renderers on X a copy of only what changed. False when there is no device
// or it is lost. Quads still held back are drawn first (also by PL_EndScene and
// PL_ReadBackBuffer).
bool PL_Present();

// The window shows everything drawn into the back buffer: a present now would change nothing there.
bool PL_IsPictureShown();

// Presents since the device was created, and the rate the pacer keeps to.
uint32_t PL_GetPresentCount();
uint32_t PL_GetDeviceRefreshRate();
// True once the device found that the swap does not wait for the refresh and paces itself.
bool PL_IsPacing();

// The lost-device protocol: lost (the window is minimised while full screen, the
// context was reset, or a test said so) → not reset (the cause is gone) → ready
// after PL_ResetDevice. Presents fail from the loss until the reset.
enum PL_DeviceStatus { PL_DEVICE_READY, PL_DEVICE_LOST, PL_DEVICE_NOT_RESET };
PL_DeviceStatus PL_TestDevice();
// Refused while the device is still lost or any default-pool texture exists.
bool PL_ResetDevice();

// Drawing at the presented size: the game still draws in the back buffer's pixels,
// and the device draws them straight at the size of the letterboxed area they are
// shown in, where that is larger, up to this many times the back buffer's size (from
// the next scene on); the present scales what it draws to the area. 1 (the start):
// drawn at the back buffer's size.
void PL_SetLargestDrawnScale(float scale);
// The letterboxed area's width over the back buffer's (1 in an 800 × 600 window).
float PL_GetPresentScale();
// The texels the back buffer is drawn at (its own size unless drawn at the presented size).
int32_t PL_GetDrawnWidth();
int32_t PL_GetDrawnHeight();

// The back buffer's picture as RGBA8 at its drawn size, rows top to bottom; size must
// be drawn width × drawn height × 4.
bool PL_ReadBackBuffer(uint8_t* rgba, uint32_t size);

// The presented area is taken to be width × height (0 × 0: the window's), for pictures of
// a size no window here has (a headless preview, tests).
void PL_SetPresentArea(int32_t width, int32_t height);

// Within the platform layer: what the drawing files and the window need from the device.
// The framebuffer object of the back buffer (0 when there is no device).
uint32_t PL_GetBackBufferFramebuffer();
// Where the back buffer's picture is drawn: its framebuffer object, or (framebuffer 0) the
// window's own back buffer, with the picture's lower left corner at x, y; width × height texels.
struct PL_DrawTarget {
    uint32_t framebuffer;
    int32_t x, y, width, height;
};
PL_DrawTarget PL_GetDrawTarget();
PL_Window* PL_GetDeviceWindow();
int32_t PL_GetBackBufferWidth();
int32_t PL_GetBackBufferHeight();
// Frees the device if it was made for this window (the window is going away).
void PL_ReleaseDeviceOf(PL_Window* window);
// A point in window coordinates becomes a back-buffer pixel through the presentation
// scale, kept inside the back buffer. Unchanged when the window has no device.
void PL_MapWindowToBackBuffer(PL_Window* window, int32_t& x, int32_t& y);
// Part of the window was uncovered or restored: the next present shows all of it.
void PL_NoteWindowExposed(PL_Window* window);
