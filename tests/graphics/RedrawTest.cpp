/*
 * Checks redrawing that touches only the changed part of the picture against frames drawn whole.
 * The fixture registers pictures built in memory and sprites that use them; a test calls Start,
 * loads sprites and draws through Frame. What it then compares is the pixels read back, the growth
 * of the redrawn-pixel count or the answer of GS_IsPictureShown. Each frame depends on the one
 * before it, so the order of draws within a test is part of what it checks.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/Result.h"
#include "graphics/GS_Main.h"
#include "graphics/GS_Sprite.h"
#include "platform/PL_DrawAccess.h"
#include "platform/PL_Draw.h"
#include "tests/graphics/GraphicsFixture.h"

namespace {

const uint32_t kGrey = 0xFF404040;

// 16 × 16: opaque red with a see-through border and a half-transparent middle.
std::vector<uint8_t> Framed() {
    std::vector<uint8_t> rgba = SolidPixels(16, 16, 0x00000000);
    // Rows and columns 2 to 13 are painted, leaving a border two pixels wide. Columns 6 to 9 get
    // alpha 0x80, so their result depends on what was drawn below them.
    for (uint32_t y = 2; y < 14; ++y)
        for (uint32_t x = 2; x < 14; ++x) SetPixel(rgba, 16, x, y, (x > 5 && x < 10) ? 0x80FFFF00 : 0xFFFF0000);
    return rgba;
}

class RedrawTest : public GraphicsTest {
protected:
    // Handles in load order. Placed::sprite is an index into this list, and TearDown releases what
    // is still in it.
    std::vector<Sprite> sprites;

    void SetUp() override {
        GraphicsTest::SetUp();
        AddPicture("Framed.png", 16, 16, Framed());
        AddPicture("Blue.png", 24, 24, SolidPixels(24, 24, 0xFF0000FF));
        AddPicture("Green.png", 24, 24, SolidPixels(24, 24, 0xFF00FF00));
        AddSprite("Framed.spr", {"Framed.png"}, 0, 0, 16, 16);
        AddSprite("Blue.spr", {"Blue.png"}, 0, 0, 24, 24);
        AddSprite("Green.spr", {"Green.png"}, 0, 0, 24, 24);
    }

    void TearDown() override {
        for (Sprite& s : sprites) GS_ReleaseSprite(&s);
        GraphicsTest::TearDown();
    }

    Sprite Load(const char* name) {
        Sprite s = nullptr;
        // EXPECT rather than ASSERT, because ASSERT needs a function that returns void. The handle
        // is stored even after a failure, so indexes keep matching the load order.
        EXPECT_EQ(GS_LoadSprite(name, &s), RESULT_OK) << name;
        sprites.push_back(s);
        return s;
    }
};

// One sprite of a scene. The place in the vector is the drawing order, so later entries cover
// earlier ones.
struct Placed {
    int sprite;
    float x, y;
    int alpha;
};

TEST_F(RedrawTest, FramesDrawnOnlyWhereTheyChangedMatchFramesDrawnWhole) {
    Start();
    for (const char* name : {"Framed.spr", "Blue.spr", "Green.spr", "Framed.spr"}) Load(name);
    // The fixed seed lets a failing frame number be reproduced. pick(n) gives 0 to n - 1, so n
    // must not be 0.
    std::mt19937 random(7);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    std::vector<Placed> scene;
    for (int i = 0; i < 12; ++i) scene.push_back({pick(4), float(pick(780)), float(pick(580)), 0});
    uint32_t background = kGrey;
    auto draw = [&] {
        Frame(background, [&] {
            for (const Placed& p : scene) {
                // Several entries can share one handle, so position and alpha are set again before
                // each draw.
                GS_SetSpritePosition(sprites[p.sprite], p.x, p.y);
                GS_SetSpriteAlpha(sprites[p.sprite], p.alpha);
                GS_DrawSprite(sprites[p.sprite]);
            }
        });
    };
    draw();
    for (int frame = 0; frame < 60; ++frame) {
        // The reference ends its use inside the switch: an insertion or removal may move the
        // elements.
        Placed& some = scene[size_t(pick(int(scene.size())))];
        switch (pick(7)) {
            // pick(7) - 3 gives -3 to 3, so x moves by -2.5 to 3.5.
            case 0: some.x += float(pick(7) - 3) + 0.5f; break;  // a nudge, also to half pixels
            case 1: some.y = float(pick(620) - 10); break;       // a jump, also past the edges
            case 2: some.alpha = pick(256); break;
            case 3: scene.insert(scene.begin() + pick(int(scene.size())), {pick(4), float(pick(780)), 5, 0}); break;
            case 4:
                // At least two entries remain, so pick(scene.size()) never divides by zero.
                if (scene.size() > 2) scene.erase(scene.begin() + pick(int(scene.size())));
                break;
            case 5: std::swap(scene.front(), scene.back()); break;
            default: break;  // the same frame again
        }
        if (frame == 30) background = 0xFF102030;
        draw();
        // Keeps the picture drawn on top of the previous frame, then has the same scene drawn with
        // that frame forgotten. Both must agree byte for byte.
        const std::vector<uint8_t> partly = ReadBack();
        PL_ForgetDrawnFrame();
        draw();
        ASSERT_TRUE(partly == ReadBack()) << "frame " << frame;
    }
}

// The main loop waits only while this holds: a frame that changed nothing leaves it so.
TEST_F(RedrawTest, ThePictureIsShownOnceTheWindowHoldsEveryFrameDrawn) {
    Start();
    Sprite blue = Load("Blue.spr");
    float x = 100;
    auto draw = [&] {
        Frame(kGrey, [&] {
            GS_SetSpritePosition(blue, x, 50);
            GS_DrawSprite(blue);
        });
    };
    EXPECT_FALSE(GS_IsPictureShown());  // nothing drawn yet
    draw();
    EXPECT_FALSE(GS_IsPictureShown());
    GS_Present();
    EXPECT_TRUE(GS_IsPictureShown());
    // An equal frame needs no new GS_Present: the window already holds this picture.
    draw();  // the same frame again
    EXPECT_TRUE(GS_IsPictureShown());
    x = 101;
    draw();
    EXPECT_FALSE(GS_IsPictureShown());
    GS_Present();
    EXPECT_TRUE(GS_IsPictureShown());
}

TEST_F(RedrawTest, OnlyChangedPixelsAreDrawnAgain) {
    Start();
    Sprite blue = Load("Blue.spr"), framed = Load("Framed.spr");
    float x = 200;
    auto draw = [&](uint32_t background) {
        Frame(background, [&] {
            GS_SetSpritePosition(framed, 50, 50);
            GS_DrawSprite(framed);
            GS_SetSpritePosition(blue, x, 300);
            GS_DrawSprite(blue);
        });
        ReadBack();
    };
    draw(kGrey);
    uint64_t before = PL_GetRedrawnPixelCount();
    draw(kGrey);
    EXPECT_EQ(PL_GetRedrawnPixelCount() - before, 0u) << "nothing changed";

    x = 230;
    before = PL_GetRedrawnPixelCount();
    draw(kGrey);
    // The old and the new place, 54 × 24, with a pixel to spare around.
    EXPECT_EQ(PL_GetRedrawnPixelCount() - before, uint64_t(56 * 26));
    // x 205 lies only in the old place and must be background again; x 240 lies only in the new
    // one.
    EXPECT_EQ(Pixel(205, 310), 0x404040u);
    EXPECT_EQ(Pixel(240, 310), 0x0000FFu);

    before = PL_GetRedrawnPixelCount();
    draw(0xFF000000);
    EXPECT_EQ(PL_GetRedrawnPixelCount() - before, uint64_t(800 * 600)) << "another background";
}

TEST_F(RedrawTest, ATextureMadeAfterAnotherWentAwayIsNeverTakenForIt) {
    Start();
    Sprite blue = Load("Blue.spr");
    auto draw = [&](Sprite s) {
        Frame(kGrey, [&] {
            GS_SetSpritePosition(s, 100, 100);
            GS_DrawSprite(s);
        });
    };
    draw(blue);
    EXPECT_EQ(Pixel(110, 110), 0x0000FFu);
    // The new texture may well get the old one's address; the picture still changes.
    GS_ReleaseSprite(&sprites.back());
    // Dropped so that TearDown does not release this handle again.
    sprites.pop_back();
    Sprite green = Load("Green.spr");
    draw(green);
    EXPECT_EQ(Pixel(110, 110), 0x00FF00u);
}

}  // namespace
