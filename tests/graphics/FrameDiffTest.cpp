/*
 * Checks the two calculations behind partial redrawing: the rectangle that one quad can touch, and
 * the rectangle in which the quad lists of two frames differ. Both tests walk a table of cases and
 * call the platform code with plain values, without a device. Quads are placed from the top-left
 * corner downwards, while the resulting rectangles count GL rows from the bottom, so the expected
 * values turn one into the other for a back buffer of 800 × 600.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/PL_FrameDiff.h"

namespace {

// A quad of the texture with the given serial from (x, y) to (x + w, y + h), in a viewport.
PL_DrawnQuad Quad(uint64_t texture, float x, float y, float w, float h, const int32_t viewport[4] = nullptr) {
    static const int32_t kWhole[4] = {0, 0, 800, 600};
    // Zeroed first, so two quads made from the same arguments differ in nothing, not even in a
    // field left unset here.
    PL_DrawnQuad q{};
    q.texture = texture;
    for (int i = 0; i < 4; ++i) q.viewport[i] = (viewport ? viewport : kWhole)[i];
    // Corners go top left, top right, bottom left, bottom right, the order of a triangle strip.
    q.corners[0] = {x, y, 0, 1, 0, 0, 0};
    q.corners[1] = {x + w, y, 0, 1, 0, 1, 0};
    q.corners[2] = {x, y + h, 0, 1, 0, 0, 1};
    q.corners[3] = {x + w, y + h, 0, 1, 0, 1, 1};
    return q;
}

bool Same(const PL_PixelRect& a, const PL_PixelRect& b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

// GL rows: a quad from screen row y to y + h covers rows 600 - y - h up to 600 - y, a pixel to spare.
PL_PixelRect Around(int x, int y, int w, int h) { return {x - 1, 600 - y - h - 1, x + w + 1, 600 - y + 1}; }

// Expected rectangles come from Around: a at (10, 10), 20 × 20, gives columns 9 to 31 and GL rows
// 569 to 591. A quad that moved counts at both places, because the old one has to be wiped and the
// new one drawn.
TEST(FrameDiff, ChangedRectCoversWhatDiffersInEitherFrame) {
    const PL_DrawnQuad a = Quad(1, 10, 10, 20, 20), b = Quad(2, 100, 100, 50, 50), c = Quad(1, 400, 300, 10, 10);
    const PL_DrawnQuad movedB = Quad(2, 120, 100, 50, 50), otherTextureB = Quad(3, 100, 100, 50, 50);
    // The still quad lies far to the right. In the last case the changed area ends at column 181,
    // so a result that took in this unchanged quad would reach column 631 and fail.
    const PL_DrawnQuad still = Quad(1, 600, 500, 30, 30), ghost = Quad(4, 160, 100, 20, 20);
    struct Case {
        const char* what;
        std::vector<PL_DrawnQuad> before, after;
        PL_PixelRect changed;
    };
    const Case cases[] = {
        {"the same frame", {a, b, c}, {a, b, c}, {0, 0, 0, 0}},
        {"both empty", {}, {}, {0, 0, 0, 0}},
        {"a quad moved", {a, b, c}, {a, movedB, c}, PL_UniteRects(Around(100, 100, 50, 50), Around(120, 100, 50, 50))},
        {"another texture", {a, b, c}, {a, otherTextureB, c}, Around(100, 100, 50, 50)},
        {"a quad added between", {a, c}, {a, b, c}, Around(100, 100, 50, 50)},
        {"a quad gone from the end", {a, b, c}, {a, b}, Around(400, 300, 10, 10)},
        {"a quad added at the front", {b, c}, {a, b, c}, Around(10, 10, 20, 20)},
        {"the same quad drawn once more", {a, a}, {a, a, a}, Around(10, 10, 20, 20)},
        {"order swapped", {a, b}, {b, a}, PL_UniteRects(Around(10, 10, 20, 20), Around(100, 100, 50, 50))},
        // Only the pairs that differ count, not what lies between them.
        {"first and last moved",
         {a, b, c},
         {movedB, b, movedB},
         PL_UniteRects(PL_UniteRects(Around(10, 10, 20, 20), Around(120, 100, 50, 50)), Around(400, 300, 10, 10))},
        {"an insertion with a move after it",
         {a, b, c},
         {a, c, movedB, c},
         PL_UniteRects(PL_UniteRects(Around(100, 100, 50, 50), Around(120, 100, 50, 50)), Around(400, 300, 10, 10))},
        // A dragged line's ghost going away at the end: what stood still between counts for nothing.
        {"a move, then a quad gone after still ones",
         {a, b, c, still, ghost},
         {a, movedB, c, still},
         PL_UniteRects(PL_UniteRects(Around(100, 100, 50, 50), Around(120, 100, 50, 50)), Around(160, 100, 20, 20))},
    };
    for (const Case& t : cases) {
        // An empty list passes a count of 0 together with a pointer that may be null.
        const PL_PixelRect r = PL_ChangedRect(t.before.data(), int(t.before.size()), t.after.data(),
                                              int(t.after.size()), 800, 600);
        // Empty rectangles may differ in their coordinates, so for them only the emptiness is
        // compared.
        if (PL_IsEmptyRect(t.changed)) {
            EXPECT_TRUE(PL_IsEmptyRect(r)) << t.what;
        } else {
            EXPECT_TRUE(Same(r, t.changed)) << t.what << ": " << r.x0 << "," << r.y0 << " " << r.x1 << "," << r.y1;
        }
    }
}

TEST(FrameDiff, QuadRectStaysInsideItsViewportAndTheBackBuffer) {
    // This viewport spans columns 100 to 300 and GL rows 50 to 150. A 10 × 10 quad at (10, 10) in
    // it covers columns 110 to 120 and rows 130 to 140, then grows by one pixel on each side.
    const int32_t port[4] = {100, 50, 200, 100};
    struct Case {
        const char* what;
        PL_DrawnQuad quad;
        PL_PixelRect rect;
    };
    // A corner that is NaN or infinite gives no usable bounds, so the whole viewport is expected.
    // 1e30 is still finite: its columns are clamped to 0 and 800, while its rows stay exact at 589
    // to 600.
    const Case cases[] = {
        // Positions count from the viewport's top-left corner; GL rows from its bottom.
        {"inside a viewport", Quad(1, 10, 10, 10, 10, port), {109, 129, 121, 141}},
        {"reaching out of its viewport", Quad(1, 150, -20, 100, 40, port), {249, 129, 300, 150}},
        {"reaching out of the back buffer", Quad(1, 700, 550, 200, 100), {699, 0, 800, 51}},
        {"wholly outside", Quad(1, 900, 10, 10, 10), {0, 0, 0, 0}},
        {"not a number", Quad(1, NAN, 10, 10, 10, port), {100, 50, 300, 150}},
        {"infinitely far", Quad(1, 10, 10, INFINITY, 10), {0, 0, 800, 600}},
        {"huge but finite", Quad(1, -1e30f, 0, 2e30f, 10), {0, 589, 800, 600}},
    };
    for (const Case& t : cases) {
        const PL_PixelRect r = PL_QuadRect(t.quad, 800, 600);
        if (PL_IsEmptyRect(t.rect)) {
            EXPECT_TRUE(PL_IsEmptyRect(r)) << t.what;
        } else {
            EXPECT_TRUE(Same(r, t.rect)) << t.what << ": " << r.x0 << "," << r.y0 << " " << r.x1 << "," << r.y1;
        }
    }
}

}  // namespace
