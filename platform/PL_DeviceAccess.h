#pragma once
// Inside the platform layer and its tests only: what the drawing files need from the device,
// and a loss the tests cause.
#include <cstdint>

struct PL_Window;

// The framebuffer object of the back buffer (0 when there is no device).
uint32_t PL_GetBackBufferFramebuffer();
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
// Tests: the presented area is taken to be width × height (0 × 0: the window's).
void PL_SetPresentAreaForTests(int32_t width, int32_t height);
// Whether presents copy only the changed regions of the back buffer to the window.
bool PL_IsCopyingRegions();
// Tests lose the device as a reset context would.
void PL_SetDeviceLostForTests(bool lost);
