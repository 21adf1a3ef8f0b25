#pragma once
// Pre-transformed quads into the back buffer: colour = texel × vertex colour,
// alpha = max(texel alpha − vertex alpha, 0), blended by that alpha, point
// sampled, clamped to the edge. Consecutive quads of one texture go to the
// device as one draw call; the picture is the same as drawing them one by one.
#include <cstdint>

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
// Sends the quads still held back; the device does this before clearing,
// presenting and reading pixels.
void PL_FlushDraws();

// On by default; off sends every quad as its own draw call.
void PL_SetBatching(bool batching);
bool PL_IsBatching();
uint32_t PL_GetDrawCallCount();
void PL_ResetDrawCallCount();

// Inside the platform layer: the GL objects belong to one context.
void PL_ReleaseDrawObjects();
// Inside the platform layer: the whole of a GL texture, opaque, onto the pixel
// rectangle (top-left x, y) of the bound target of the given size; smooth
// filters bilinearly. This is how the back buffer reaches the window.
bool PL_DrawPicture(uint32_t texture, int32_t targetWidth, int32_t targetHeight, int32_t x, int32_t y,
                    int32_t width, int32_t height, bool smooth);
