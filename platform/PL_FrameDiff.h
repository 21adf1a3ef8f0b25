#pragma once
// Which back-buffer pixels two frames drawn from the same clear can differ in.
// A pixel outside every quad in which the frames differ is touched by the same
// quads in the same order in both, so it comes out the same.
#include <cstdint>

#include "platform/PL_Draw.h"

// One recorded quad, as far as its pixels go.
struct PL_DrawnQuad {
    uint64_t texture;     // the texture's serial: a new texture never repeats one
    int32_t viewport[4];  // GL viewport: x, y from the bottom, width, height
    PL_Vertex corners[4];
};

// GL pixels, rows counted from the bottom; x0 <= x < x1, y0 <= y < y1.
struct PL_PixelRect {
    int32_t x0, y0, x1, y1;
};

bool PL_IsEmptyRect(const PL_PixelRect& rect);
PL_PixelRect PL_UniteRects(const PL_PixelRect& a, const PL_PixelRect& b);
PL_PixelRect PL_IntersectRects(const PL_PixelRect& a, const PL_PixelRect& b);

// The pixels a quad can touch in a width × height back buffer, with a pixel to
// spare on each side; the whole viewport when a corner is not a finite number.
PL_PixelRect PL_QuadRect(const PL_DrawnQuad& quad, int32_t width, int32_t height);

// Between the common start and the common end, the quads are paired one for one
// from the start and, when the lists differ in length, also from the end; the
// pairs that differ and the quads one frame has over the other are changed, in
// the pairing that changes less. Empty when the lists are the same.
PL_PixelRect PL_ChangedRect(const PL_DrawnQuad* before, int beforeCount, const PL_DrawnQuad* after, int afterCount,
                            int32_t width, int32_t height);
