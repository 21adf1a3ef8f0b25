#pragma once
// Inside the platform layer only: what the device and the textures need from
// the drawing.
#include <cstdint>

#include "platform/PL_FrameDiff.h"

struct PL_Texture;

// The GL objects belong to one context.
void PL_ReleaseDrawObjects();
// The device's clear of the whole back buffer, which begins a frame.
void PL_ClearDraws(uint32_t colour);
// Whether quads held back sample the texture.
bool PL_IsTextureHeldBack(const PL_Texture* texture);
// The back buffer's pixels were changed by other means: the next frame is drawn whole.
void PL_ForgetDrawnFrame();
// Back-buffer pixels cleared and drawn again so far.
uint64_t PL_GetRedrawnPixelCount();
// The back-buffer pixels drawn since the last call (all of them after other
// changes), in a width × height back buffer.
PL_PixelRect PL_TakeChangedArea(int32_t width, int32_t height);
// Nothing held back and nothing drawn since the last PL_TakeChangedArea.
bool PL_IsAllDrawingTaken();
// The whole of a GL texture, opaque, onto the pixel rectangle (top-left x, y)
// of the bound target of the given size, only inside clip (GL rows) if given;
// smooth filters bilinearly. This is how the back buffer reaches the window,
// after PL_FlushDraws (which draws into the back buffer, not the target).
bool PL_DrawPicture(uint32_t texture, int32_t targetWidth, int32_t targetHeight, int32_t x, int32_t y, int32_t width,
                    int32_t height, bool smooth, const PL_PixelRect* clip);
