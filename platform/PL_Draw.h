#pragma once
// Pre-transformed quads into the back buffer: colour = texel × vertex colour,
// alpha = max(texel alpha − vertex alpha, 0), blended by that alpha, point
// sampled, clamped to the edge. Consecutive quads of one texture go to the
// device as one draw call; the picture is the same as drawing them one by one.
// Quads are held back until the picture is needed. A frame that begins with a
// clear is then drawn only where it differs from the frame drawn before it
// (nothing at all when they are the same); the picture is the same as drawing
// it whole.
#include <cstdint>

struct PL_PixelRect;  // platform/PL_FrameDiff.h
struct PL_Texture;

// Same layout as the game's ScreenVertex: screen pixels, 0xAARRGGBB colour
// whose alpha byte is a transparency.
struct PL_Vertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(PL_Vertex) == 28, "PL_Vertex is 28 bytes");

// The back-buffer rectangle that screen pixels map onto.
void PL_SetDrawViewport(int32_t x, int32_t y, int32_t width, int32_t height);

// Stage 0; null draws nothing.
void PL_SetTexture(PL_Texture* texture);
PL_Texture* PL_GetBoundTexture();
// Corners in strip order: top-left, top-right, bottom-left, bottom-right.
// False when nothing can be drawn (no texture, no device).
bool PL_DrawQuad(const PL_Vertex quad[4]);
// Draws the quads still held back; the device does this before presenting and
// reading pixels, and before a texture they sample goes away.
void PL_FlushDraws();

// Compiles the drawing programs and has the driver build its code for the ways quads
// are drawn, so the first frame does not wait for that; any time after the device is made.
// False when the driver refuses the programs (then nothing can be drawn with its context,
// and it is not asked again) or there is no device.
bool PL_PrepareDrawing();
// Why, in lines ending in a line end: what failed, then the driver's own log.
const char* PL_GetDrawingRefusal();

// On by default; off sends every quad as its own draw call.
void PL_SetBatching(bool batching);
bool PL_IsBatching();
// Draw calls the quads make up, counted as they are drawn, whether or not the
// frame's unchanged parts spare the device some of them.
uint32_t PL_GetDrawCallCount();
void PL_ResetDrawCallCount();

// Within the platform layer: what the device and the textures need from the drawing.
// The GL objects belong to one context.
void PL_ReleaseDrawObjects();
// The device's clear of the whole back buffer, which begins a frame.
void PL_ClearDraws(uint32_t colour);
// Whether quads held back sample the texture.
bool PL_IsTextureHeldBack(const PL_Texture* texture);
// The back buffer's pixels were changed by other means: the next frame is drawn whole.
void PL_ForgetDrawnFrame();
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
