#include "platform/PL_FrameDiff.h"

#include <cmath>
#include <cstring>

static_assert(sizeof(PL_DrawnQuad) == 8 + 16 + 4 * sizeof(PL_Vertex), "PL_DrawnQuad has no padding to compare");

namespace {

const PL_PixelRect kEmpty = {0, 0, 0, 0};

bool m_plSame(const PL_DrawnQuad& a, const PL_DrawnQuad& b) { return memcmp(&a, &b, sizeof a) == 0; }

int64_t m_plArea(const PL_PixelRect& rect) {
    return PL_IsEmptyRect(rect) ? 0 : int64_t(rect.x1 - rect.x0) * (rect.y1 - rect.y0);
}

// Two runs of quads paired one for one from their starts (or their ends): the pairs that
// differ and what the longer run has over are changed. Any pairing that keeps the order is
// sound: a pixel outside those quads meets the same quads in the same order in both frames.
PL_PixelRect m_plPairedChanges(const PL_DrawnQuad* before, int beforeCount, const PL_DrawnQuad* after, int afterCount,
                               bool fromStart, int32_t width, int32_t height) {
    const int pairs = beforeCount < afterCount ? beforeCount : afterCount;
    const int beforePaired = fromStart ? 0 : beforeCount - pairs, afterPaired = fromStart ? 0 : afterCount - pairs;
    PL_PixelRect changed = kEmpty;
    for (int i = 0; i < pairs; ++i) {
        const PL_DrawnQuad& was = before[beforePaired + i];
        const PL_DrawnQuad& is = after[afterPaired + i];
        if (m_plSame(was, is)) continue;
        changed = PL_UniteRects(changed, PL_QuadRect(was, width, height));
        changed = PL_UniteRects(changed, PL_QuadRect(is, width, height));
    }
    const int over = fromStart ? pairs : 0;
    for (int i = 0; i < beforeCount - pairs; ++i)
        changed = PL_UniteRects(changed, PL_QuadRect(before[over + i], width, height));
    for (int i = 0; i < afterCount - pairs; ++i)
        changed = PL_UniteRects(changed, PL_QuadRect(after[over + i], width, height));
    return changed;
}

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
    const PL_PixelRect port = PL_IntersectRects({v[0], v[1], int32_t(int64_t(v[0]) + v[2] < width ? v[0] + v[2] : width),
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
    const PL_DrawnQuad* wasMiddle = before + start;
    const PL_DrawnQuad* isMiddle = after + start;
    const int wasCount = beforeCount - end - start, isCount = afterCount - end - start;
    // A quad put in or taken out near one end of the middle (a drag's ghost, say) leaves the
    // rest paired quad for quad from the other end, so only that quad and real changes count.
    const PL_PixelRect fromStart = m_plPairedChanges(wasMiddle, wasCount, isMiddle, isCount, true, width, height);
    if (wasCount == isCount) return fromStart;
    const PL_PixelRect fromEnd = m_plPairedChanges(wasMiddle, wasCount, isMiddle, isCount, false, width, height);
    return m_plArea(fromEnd) < m_plArea(fromStart) ? fromEnd : fromStart;
}
