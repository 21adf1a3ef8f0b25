#include "platform/PL_FrameDiff.h"

#include <cmath>
#include <cstring>

static_assert(sizeof(PL_DrawnQuad) == 8 + 16 + 4 * sizeof(PL_Vertex), "PL_DrawnQuad has no padding to compare");

namespace {

const PL_PixelRect kEmpty = {0, 0, 0, 0};

bool m_plSame(const PL_DrawnQuad& a, const PL_DrawnQuad& b) { return memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

bool PL_IsEmptyRect(const PL_PixelRect& rect) { return rect.x0 >= rect.x1 || rect.y0 >= rect.y1; }

PL_PixelRect PL_UniteRects(const PL_PixelRect& a, const PL_PixelRect& b) {
    if (PL_IsEmptyRect(a)) return b;
    if (PL_IsEmptyRect(b)) return a;
    return {a.x0 < b.x0 ? a.x0 : b.x0, a.y0 < b.y0 ? a.y0 : b.y0, a.x1 > b.x1 ? a.x1 : b.x1, a.y1 > b.y1 ? a.y1 : b.y1};
}

PL_PixelRect PL_IntersectRects(const PL_PixelRect& a, const PL_PixelRect& b) {
    PL_PixelRect r = {a.x0 > b.x0 ? a.x0 : b.x0, a.y0 > b.y0 ? a.y0 : b.y0, a.x1 < b.x1 ? a.x1 : b.x1,
                      a.y1 < b.y1 ? a.y1 : b.y1};
    return PL_IsEmptyRect(r) ? kEmpty : r;
}

PL_PixelRect PL_QuadRect(const PL_DrawnQuad& quad, int32_t width, int32_t height) {
    const int32_t* v = quad.viewport;
    const PL_PixelRect screen = {0, 0, width, height};
    // Triangles never reach past their viewport.
    const PL_PixelRect port = PL_IntersectRects(
        {v[0], v[1], int32_t(int64_t(v[0]) + v[2] < width ? v[0] + v[2] : width),
         int32_t(int64_t(v[1]) + v[3] < height ? v[1] + v[3] : height)},
        screen);
    double left = INFINITY, right = -INFINITY, low = INFINITY, high = -INFINITY;
    for (const PL_Vertex& corner : quad.corners) {
        if (!std::isfinite(corner.x) || !std::isfinite(corner.y)) return port;
        // Positions run down from the viewport's top edge; GL rows run up from its bottom.
        const double x = double(v[0]) + corner.x, y = double(v[1]) + v[3] - corner.y;
        left = x < left ? x : left;
        right = x > right ? x : right;
        low = y < low ? y : low;
        high = y > high ? y : high;
    }
    const double limit = 1 << 24;
    auto whole = [&](double value) { return int32_t(value < -limit ? -limit : value > limit ? limit : value); };
    return PL_IntersectRects({whole(std::floor(left)) - 1, whole(std::floor(low)) - 1, whole(std::ceil(right)) + 1,
                              whole(std::ceil(high)) + 1},
                             port);
}

PL_PixelRect PL_ChangedRect(const PL_DrawnQuad* before, int beforeCount, const PL_DrawnQuad* after, int afterCount,
                            int32_t width, int32_t height) {
    const int shorter = beforeCount < afterCount ? beforeCount : afterCount;
    int start = 0;
    while (start < shorter && m_plSame(before[start], after[start])) ++start;
    int end = 0;
    while (end < shorter - start && m_plSame(before[beforeCount - 1 - end], after[afterCount - 1 - end])) ++end;
    PL_PixelRect changed = kEmpty;
    if (beforeCount == afterCount) {
        // Quad for quad: a pixel that no differing pair touches meets the same quads in the same order.
        for (int i = start; i < beforeCount - end; ++i) {
            if (m_plSame(before[i], after[i])) continue;
            changed = PL_UniteRects(changed, PL_QuadRect(before[i], width, height));
            changed = PL_UniteRects(changed, PL_QuadRect(after[i], width, height));
        }
        return changed;
    }
    for (int i = start; i < beforeCount - end; ++i) changed = PL_UniteRects(changed, PL_QuadRect(before[i], width, height));
    for (int i = start; i < afterCount - end; ++i) changed = PL_UniteRects(changed, PL_QuadRect(after[i], width, height));
    return changed;
}
