/*
 * Drives sprites, textures, tint and text through the real device and checks the outcome in
 * pixels, in the sprites' quads and in the log. Files are added in SetUp or at the start of a
 * test, before Start packs them. Sprites hold a use of a shared texture, and its texels reach the
 * device only when it is first drawn, which is what the tests on loss and refusal build on. Tests
 * release their own sprites, except where the shutdown's handling of leftovers is itself under
 * test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/Result.h"
#include "graphics/GS_Effects.h"
#include "graphics/GS_Main.h"
#include "graphics/GS_Sprite.h"
#include "graphics/GS_Text.h"
#include "graphics/GS_Texture.h"
#include "platform/PL_Device.h"
#include "platform/PL_DeviceAccess.h"
#include "platform/PL_Draw.h"
#include "platform/PL_Texture.h"
#include "platform/PL_TextureAccess.h"
#include "tests/graphics/GraphicsFixture.h"
#include "tools/lib/FontMetrics.h"
#include "tools/lib/PngWriter.h"
#include "tools/lib/SpriteWriter.h"

namespace {

const uint32_t kBlue = 0xFF0000FF;
const uint32_t kRed = 0xFFFF0000;

// 20 × 20: the left half opaque red, the right half fully transparent green.
std::vector<uint8_t> HalfRed() {
    // The see-through half carries a strong green, so a mistake in handling alpha shows up as
    // green.
    std::vector<uint8_t> rgba = SolidPixels(20, 20, 0x0000FF00);
    for (uint32_t y = 0; y < 20; ++y)
        for (uint32_t x = 0; x < 10; ++x) SetPixel(rgba, 20, x, y, kRed);
    return rgba;
}

// Compares blue, green and red one by one and allows a difference of 2, as blending may round
// either way. Alpha is not looked at.
void ExpectNear(uint32_t actual, uint32_t expected, const char* what) {
    for (int shift = 0; shift <= 16; shift += 8) {
        int a = int((actual >> shift) & 0xFF), e = int((expected >> shift) & 0xFF);
        EXPECT_NEAR(a, e, 2) << what << std::hex << " actual 0x" << actual << " expected 0x" << expected;
    }
}

class SpriteTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        AddPicture("Square.png", 20, 20, HalfRed());
        AddPicture("White.png", 10, 10, SolidPixels(10, 10, 0xFFFFFFFF));
        AddPicture("Large.png", 30, 30, SolidPixels(30, 30, 0xFF00FF00));
        // Placed away from (0, 0), so a sprite that ignored the position in its file would be
        // noticed.
        AddSprite("Square.spr", {"Square.png"}, 100, 50, 20, 20);
        AddSprite("White.spr", {"White.png"}, 0, 0, 10, 10);
        // Its two pictures differ in size, 10 × 10 and 30 × 30, while the file states 10 × 10.
        AddSprite("Cells.spr", {"White.png", "Large.png"}, 0, 0, 10, 10);
        // Names the same picture by another path, to show that textures are told apart by the name
        // as written.
        AddSprite("Alias.spr", {"Data\\Square.png"}, 0, 0, 20, 20);
    }

    Sprite Load(const char* name) {
        Sprite s = nullptr;
        EXPECT_EQ(GS_LoadSprite(name, &s), RESULT_OK) << name;
        return s;
    }
};

TEST_F(SpriteTest, FreshSpriteDrawsOpaqueAtItsFilePositionAndTextureSize) {
    Start();
    Sprite s = Load("Square.spr");
    Frame(kBlue, [&] { EXPECT_EQ(GS_DrawSprite(s), RESULT_OK); });
    // The quad covers columns 100 to 119 and rows 50 to 69. The checks sit on its edges, on the
    // last red column and just outside, so a shift by one pixel fails.
    EXPECT_EQ(Pixel(100, 50), 0xFF0000u);
    EXPECT_EQ(Pixel(109, 69), 0xFF0000u);
    EXPECT_EQ(Pixel(110, 50), 0x0000FFu);  // transparent texel
    EXPECT_EQ(Pixel(99, 50), 0x0000FFu);
    EXPECT_EQ(Pixel(100, 70), 0x0000FFu);
    EXPECT_EQ(GS_GetSpriteX(s), 100.0f);
    EXPECT_EQ(GS_GetSpriteY(s), 50.0f);
    EXPECT_EQ(GS_GetSpriteCell(s), 0);
    ScreenVertex q[4];
    GS_GetSpriteQuad(s, q);
    EXPECT_EQ(q[3].x, 120.0f);
    EXPECT_EQ(q[3].y, 70.0f);
    // The alpha byte is 0 for an opaque sprite: sprites count transparency, whereas pictures store
    // opacity.
    EXPECT_EQ(q[0].colour, 0x00FFFFFFu);
    GS_ReleaseSprite(&s);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(GS_GetTextureCount(), 0);
}

TEST_F(SpriteTest, AlphaAndBrightnessKeepTransparentTexelsTransparent) {
    Start();
    Sprite s = Load("Square.spr");
    // Alpha 128 leaves an opacity of 127 out of 255, so red over blue gives 0x7F red and 0x80
    // blue. Brightness 0 turns the sprite's own share black but leaves the background's share,
    // hence 0x000080 in the last case.
    struct Case {
        int32_t alpha, brightness;
        uint32_t opaqueHalf;
    } cases[] = {
        {0, 255, 0xFF0000}, {128, 255, 0x7F0080}, {255, 255, 0x0000FF}, {0, 0, 0x000000}, {128, 0, 0x000080},
    };
    for (const Case& c : cases) {
        GS_SetSpriteBrightness(s, c.brightness);
        GS_SetSpriteAlpha(s, c.alpha);
        Frame(kBlue, [&] { GS_DrawSprite(s); });
        std::string what = "alpha " + std::to_string(c.alpha) + " brightness " + std::to_string(c.brightness);
        ExpectNear(Pixel(105, 60), c.opaqueHalf, what.c_str());
        EXPECT_EQ(Pixel(115, 60), 0x0000FFu) << what;
    }
    GS_ReleaseSprite(&s);
}

TEST_F(SpriteTest, TintComponentsAndBrightnessReachSpritesAndText) {
    Start();
    Sprite s = Load("White.spr");
    auto drawn = [&] {
        Frame(0xFF000000, [&] { GS_DrawSprite(s); });
        return Pixel(5, 5);
    };
    // The tint is shared: it reaches the sprite already loaded and the text colour alike.
    GS_SetRed(0);
    ExpectNear(drawn(), 0x00FFFF, "no red");
    EXPECT_EQ(GS_GetTextColour(), 0x00FFFFu);
    GS_SetSpriteAlpha(s, 0);  // alpha changes keep the tint
    GS_SetGreen(128);
    GS_SetBlue(64);
    ExpectNear(drawn(), 0x008040, "tinted");
    // A change by 0 still does something: it sets all three components back to the current level,
    // which is still 255.
    GS_ChangeBrightness(0);  // grey again at the current level
    ExpectNear(drawn(), 0xFFFFFF, "grey at 255");
    EXPECT_EQ(GS_GetTextColour(), 0xFFFFFFu);

    GS_ChangeBrightness(15);
    EXPECT_EQ(GS_GetBrightness(), 255);
    // Twenty steps of 15 make 300, more than the 255 there are, so the level has to stop at 0.
    for (int i = 0; i < 20; ++i) GS_ChangeBrightness(-15);
    EXPECT_EQ(GS_GetBrightness(), 0);
    ExpectNear(drawn(), 0x000000, "black");
    GS_ChangeBrightness(200);
    ExpectNear(drawn(), 0xC8C8C8, "level 200");

    // A sprite loaded after a fade starts at full brightness.
    GS_ChangeBrightness(-200);
    Sprite late = Load("White.spr");
    Frame(0xFF000000, [&] { GS_DrawSprite(late); });
    EXPECT_EQ(Pixel(5, 5), 0xFFFFFFu);
    GS_ChangeBrightness(255);
    GS_ReleaseSprite(&late);
    GS_ReleaseSprite(&s);
}

TEST_F(SpriteTest, RotationByZeroKeepsTheQuadAndByPiFlipsIt) {
    Start();
    Sprite s = Load("Square.spr");
    ScreenVertex placed[4], turned[4];
    GS_GetSpriteQuad(s, placed);
    GS_RotateSprite(s, 0.0f, nullptr);
    GS_GetSpriteQuad(s, turned);
    // Compared byte by byte: a turn by 0 may not even cause a rounding difference.
    EXPECT_EQ(memcmp(placed, turned, sizeof placed), 0);

    // Without a given centre the quad turns about its own middle, (110, 60). The corner at (100,
    // 50) therefore lands on (120, 70), while the position reported for the sprite stays at 100.
    GS_RotateSprite(s, float(M_PI), nullptr);
    GS_GetSpriteQuad(s, turned);
    EXPECT_NEAR(turned[0].x, 120.0f, 1e-3);
    EXPECT_NEAR(turned[0].y, 70.0f, 1e-3);
    EXPECT_NEAR(turned[3].x, 100.0f, 1e-3);
    EXPECT_NEAR(turned[3].y, 50.0f, 1e-3);
    EXPECT_EQ(GS_GetSpriteX(s), 100.0f);
    Frame(kBlue, [&] { GS_DrawSprite(s); });
    EXPECT_EQ(Pixel(115, 60), 0xFF0000u);  // the red half is now on the right
    EXPECT_EQ(Pixel(104, 60), 0x0000FFu);
    GS_ReleaseSprite(&s);
}

// Scaling multiplies the far corners' coordinates themselves, which equals a change of size only
// while the sprite stands at (0, 0). Setting the position afterwards moves the quad at its scaled
// size.
TEST_F(SpriteTest, ScaleMultipliesTheFarCornersAsScreenCoordinates) {
    Start();
    Sprite s = Load("White.spr");
    GS_SetSpritePosition(s, 0, 0);
    GS_SetSpriteScale(s, 2.0f);
    ScreenVertex q[4];
    GS_GetSpriteQuad(s, q);
    EXPECT_EQ(q[3].x, 20.0f);
    GS_SetSpritePosition(s, 50, 50);
    GS_GetSpriteQuad(s, q);
    EXPECT_EQ(q[0].x, 50.0f);
    EXPECT_EQ(q[3].x, 70.0f);
    // The far edge goes from 70 to 140 while the near edge stays at 50, so the sprite is now 90
    // wide instead of 40.
    GS_SetSpriteScale(s, 2.0f);  // away from (0, 0) the corners move, not the size
    GS_GetSpriteQuad(s, q);
    EXPECT_EQ(q[0].x, 50.0f);
    EXPECT_EQ(q[3].x, 140.0f);
    GS_ReleaseSprite(&s);
}

TEST_F(SpriteTest, SpritesShareTexturesByExactRequestName) {
    Start();
    Sprite a = Load("Square.spr");
    Sprite b = Load("Square.spr");
    Sprite alias = Load("Alias.spr");
    EXPECT_NE(a, b);
    EXPECT_EQ(GS_GetTextureCount(), 2);  // "Square.png" and "Data\Square.png"
    Texture shared = nullptr;
    ASSERT_EQ(GS_LoadTexture("Square.png", &shared, 0, 0), RESULT_OK);
    // The two uses are those of a and b. Loading the texture by name gives the handle without
    // adding a use, so this handle must not be used once the last sprite is gone.
    EXPECT_EQ(GS_GetTextureUseCount(shared), 2);

    GS_SetSpritePosition(b, 300, 300);
    // Brightness and position belong to the sprite and not to the shared texture, so a must stay
    // red and in its place.
    GS_SetSpriteBrightness(b, 0);
    EXPECT_EQ(GS_GetSpriteX(a), 100.0f);
    Frame(kBlue, [&] {
        GS_DrawSprite(a);
        GS_DrawSprite(b);
    });
    EXPECT_EQ(Pixel(105, 60), 0xFF0000u);
    EXPECT_EQ(Pixel(305, 310), 0x000000u);

    GS_ReleaseSprite(&a);
    EXPECT_EQ(GS_GetTextureUseCount(shared), 1);
    EXPECT_TRUE(GS_IsTextureLoaded(shared));
    GS_ReleaseSprite(&b);
    GS_ReleaseSprite(&alias);
    EXPECT_EQ(GS_GetTextureCount(), 0);
}

TEST_F(SpriteTest, CellChangeKeepsTheQuadUntilThePositionIsSet) {
    Start();
    Sprite s = Load("Cells.spr");
    // The new cell's picture is 30 × 30, but the quad keeps its 10 × 10 until a position is set,
    // even if it is the same position as before.
    GS_SetSpriteCell(s, 1);
    GS_SetSpriteCell(s, 2);  // out of range: ignored
    GS_SetSpriteCell(s, -1);
    EXPECT_EQ(GS_GetSpriteCell(s), 1);
    ScreenVertex q[4];
    GS_GetSpriteQuad(s, q);
    EXPECT_EQ(q[3].x, 10.0f);
    Frame(kBlue, [&] { GS_DrawSprite(s); });
    EXPECT_EQ(Pixel(5, 5), 0x00FF00u);  // the new picture in the old quad
    EXPECT_EQ(Pixel(15, 5), 0x0000FFu);
    GS_SetSpritePosition(s, 0, 0);
    GS_GetSpriteQuad(s, q);
    EXPECT_EQ(q[3].x, 30.0f);
    GS_ReleaseSprite(&s);
}

TEST_F(SpriteTest, SpriteAfterTextBindsItsOwnPictureAgain) {
    std::vector<uint8_t> metrics;
    // Every glyph is 32 wide, and the font picture is solid green, so text shows as a green block.
    ASSERT_TRUE(FM_Write(std::vector<uint8_t>(FM_GLYPH_COUNT, 32), metrics));
    AddEntry("GameFont.dat", metrics);
    AddPicture("GameFont.png", 512, 512, SolidPixels(512, 512, 0xFF00FF00));
    Start();
    Font font = nullptr;
    ASSERT_EQ(GS_LoadFont("GameFont.png", "GameFont.dat", &font), RESULT_OK);
    Sprite s = Load("Square.spr");
    Frame(kBlue, [&] {
        GS_DrawSprite(s);
        GS_RenderText(font, "X", GS_Rect{400, 0, 432, 32});
        // If drawing went on with the font's texture after the text, this second square would come
        // out green.
        GS_SetSpritePosition(s, 200, 200);
        GS_DrawSprite(s);
    });
    EXPECT_EQ(Pixel(405, 10), 0x00FF00u);
    EXPECT_EQ(Pixel(205, 210), 0xFF0000u);
    GS_ReleaseSprite(&s);
    GS_ReleaseFont(&font);
}

TEST_F(SpriteTest, ANewPictureInAFreedSlotIsBoundForDrawing) {
    Start();
    // White has to be drawn once, so that its texture is the one last bound when its slot is
    // freed. If binding were skipped because the slot looks the same, the square would not show
    // its own red.
    Sprite a = Load("White.spr");
    Frame(kBlue, [&] { GS_DrawSprite(a); });
    GS_ReleaseSprite(&a);
    Sprite b = Load("Square.spr");  // its texture takes the freed slot
    Frame(kBlue, [&] { EXPECT_EQ(GS_DrawSprite(b), RESULT_OK); });
    EXPECT_EQ(Pixel(105, 60), 0xFF0000u);
    GS_ReleaseSprite(&b);
}

TEST_F(SpriteTest, BadSpriteFilesLeaveNothingBehind) {
    std::vector<uint8_t> good;
    SpriteFile file;
    file.name = "Bad";
    // Two cells, so the count of 2 in the file is right, and the variants below each spoil one
    // thing in an otherwise good file.
    file.cells = {"White.png", "White.png"};
    ASSERT_TRUE(SPR_Write(file, good));
    auto withCount = [&](int32_t count) {
        std::vector<uint8_t> b = good;
        memcpy(&b[SPR_CELL_COUNT_OFFSET], &count, 4);
        return b;
    };
    std::vector<uint8_t> wrongVersion = good;
    memcpy(&wrongVersion[SPR_VERSION_OFFSET], "1001", 4);
    // A correct PNG signature followed by a header chunk that breaks off, so the picture fails in
    // decoding and not by being absent.
    std::vector<uint8_t> badPng = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H'};
    // The first cell loads and the second fails. The texture of the first must then be given back,
    // which the texture count of 0 checks.
    file.cells = {"White.png", "Broken.png"};
    std::vector<uint8_t> brokenCell;
    ASSERT_TRUE(SPR_Write(file, brokenCell));

    AddEntry("Short.spr", std::vector<uint8_t>(good.begin(), good.begin() + 40));
    AddEntry("Tiny.spr", std::vector<uint8_t>(good.begin(), good.begin() + 6));
    AddEntry("Version.spr", wrongVersion);
    AddEntry("Eleven.spr", withCount(11));
    AddEntry("None.spr", withCount(0));
    AddEntry("Cut.spr", std::vector<uint8_t>(good.begin(), good.end() - 1));
    AddEntry("Broken.png", badPng);
    AddEntry("BrokenCell.spr", brokenCell);
    Start();

    struct Case {
        const char* name;
        int32_t result;
        const char* message;
    } cases[] = {
        {"Short.spr", RESULT_FAILED, "sprite \"Short.spr\" is damaged"},
        {"Tiny.spr", RESULT_FAILED, "sprite \"Tiny.spr\" is damaged"},
        {"Version.spr", RESULT_BAD_VERSION,
         "sprite version is invalid sprite:\"Version.spr\"file version :\"1001\" system version :\"1000\"\n"},
        {"Eleven.spr", RESULT_FAILED, "sprite \"Eleven.spr\" is damaged"},
        {"None.spr", RESULT_FAILED, "sprite \"None.spr\" is damaged"},
        {"Cut.spr", RESULT_FAILED, "sprite \"Cut.spr\" is damaged"},
        {"Missing.spr", RESULT_BAD_ARGUMENT, "opening sprite \"Missing.spr\" failed\n"},
        {"BrokenCell.spr", RESULT_FAILED, "loading sprite cell \"Broken.png\" failed\n"},
    };
    for (const Case& c : cases) {
        Sprite s = nullptr;
        EXPECT_EQ(GS_LoadSprite(c.name, &s), c.result) << c.name;
        EXPECT_FALSE(GS_IsSpriteLoaded(s)) << c.name;
        // Releasing after a failed load must do no harm, and the counts below must still be 0.
        GS_ReleaseSprite(&s);
        // The log grows over all cases, so each message is told apart by the file name in it.
        EXPECT_NE(Log().find(c.message), std::string::npos) << c.name;
        EXPECT_EQ(GS_GetSpriteCount(), 0) << c.name;
        EXPECT_EQ(GS_GetTextureCount(), 0) << c.name;
    }
    // The texture's error has to stand directly before the sprite's, cause first.
    EXPECT_NE(Log().find("ERROR loading texture \"Broken.png\" failed\nERROR loading sprite cell"), std::string::npos);
}

TEST_F(SpriteTest, FullTableRefusesTheNextSprite) {
    Start();
    std::vector<Sprite> loaded(GS_SPRITE_SLOTS);
    for (Sprite& s : loaded) ASSERT_EQ(GS_LoadSprite("White.spr", &s), RESULT_OK);
    Sprite extra = nullptr;
    EXPECT_EQ(GS_LoadSprite("White.spr", &extra), RESULT_FAILED);
    EXPECT_FALSE(GS_IsSpriteLoaded(extra));
    Texture white = nullptr;
    GS_LoadTexture("White.png", &white, 0, 0);
    // The refused load must not have taken a use of the texture, so the count equals the number of
    // slots exactly.
    EXPECT_EQ(GS_GetTextureUseCount(white), GS_SPRITE_SLOTS);
    // Shut-down reports and releases what was left.
    GS_Shutdown();
    // The sprites are left unreleased on purpose, and each one must be reported. Slots are
    // numbered from 0, and nr:199 is among them. TearDown calls the shutdown once more after this.
    EXPECT_EQ(Count(Log(), "is not released, releasing...\n"), GS_SPRITE_SLOTS);
    EXPECT_NE(Log().find("sprite nr:199 name:\"White\" is not released, releasing...\n"), std::string::npos);
    EXPECT_EQ(GS_GetTextureCount(), 0);
}

TEST_F(SpriteTest, LostDeviceCycleRebuildsTexturesOnFirstDraw) {
    Start();
    Sprite a = Load("Square.spr");
    Sprite b = Load("White.spr");
    Frame(kBlue, [&] {
        GS_DrawSprite(a);
        GS_DrawSprite(b);
    });
    // The loss is noticed at Present. Once the device can come back, it counts as ready, but the
    // state returns to OK only through the reset, so the order of these calls matters.
    PL_SetDeviceLostForTests(true);
    GS_Present();
    EXPECT_EQ(GS_GetDeviceState(), GS_DEVICE_LOST);
    EXPECT_FALSE(GS_IsDeviceReady());
    PL_SetDeviceLostForTests(false);
    EXPECT_TRUE(GS_IsDeviceReady());
    GS_ResetDevice();
    EXPECT_EQ(GS_GetDeviceState(), GS_DEVICE_OK);
    Texture square = nullptr, white = nullptr;
    GS_LoadTexture("Square.png", &square, 0, 0);
    GS_LoadTexture("White.png", &white, 0, 0);
    // Asking for the texture by name finds the existing one without filling it; only a draw does
    // that.
    EXPECT_FALSE(GS_IsTextureLoaded(square));

    Frame(kBlue, [&] { GS_DrawSprite(a); });
    EXPECT_EQ(Pixel(105, 60), 0xFF0000u);
    EXPECT_TRUE(GS_IsTextureLoaded(square));
    EXPECT_FALSE(GS_IsTextureLoaded(white));  // nothing drew it yet
    Frame(kBlue, [&] { GS_DrawSprite(b); });
    EXPECT_EQ(Pixel(5, 5), 0xFFFFFFu);
    GS_ReleaseSprite(&a);
    GS_ReleaseSprite(&b);
}

// The device takes the texels only at the first draw: a refusal there is told once, and once
// more as a reloading when a reset has given the texture its second chance.
TEST_F(SpriteTest, ATextureRefusedAtItsFirstDrawIsLoggedOnceNotEveryFrame) {
    Start();
    Sprite a = Load("Square.spr");
    // Set after loading but before the first draw, so the load itself succeeds and the refusal
    // comes from the draw.
    PL_SetTextureUploadsRefusedForTests(true);
    for (int i = 0; i < 50; ++i) Frame(kBlue, [&] { GS_DrawSprite(a); });
    EXPECT_EQ(Pixel(105, 60), 0x0000FFu);  // drawn as nothing
    EXPECT_EQ(Count(Log(), "ERROR loading texture \"Square.png\" failed\n"), 1) << Log();

    PL_SetDeviceLostForTests(true);
    GS_Present();
    PL_SetDeviceLostForTests(false);
    GS_ResetDevice();
    for (int i = 0; i < 50; ++i) Frame(kBlue, [&] { GS_DrawSprite(a); });
    // The reset allows one more attempt, which is refused and logged with other words. The count
    // of first-time errors must therefore stay at 1.
    EXPECT_EQ(Count(Log(), "ERROR reloading texture \"Square.png\" failed\n"), 1) << Log();
    EXPECT_EQ(Count(Log(), "ERROR loading texture"), 1);

    // Taken at the next reset's second chance.
    PL_SetTextureUploadsRefusedForTests(false);
    PL_SetDeviceLostForTests(true);
    GS_Present();
    PL_SetDeviceLostForTests(false);
    GS_ResetDevice();
    Frame(kBlue, [&] { GS_DrawSprite(a); });
    EXPECT_EQ(Pixel(105, 60), 0xFF0000u);
    // This text ends both kinds of message, so 2 means one loading and one reloading error, and
    // none from the attempt that worked.
    EXPECT_EQ(Count(Log(), "texture \"Square.png\" failed\n"), 2);
    GS_ReleaseSprite(&a);
}

TEST_F(SpriteTest, BatchedDrawingGivesTheSamePictureWithFewerCalls) {
    Start();
    std::vector<Sprite> sprites;
    for (const char* name : {"Square.spr", "Square.spr", "White.spr", "White.spr", "Square.spr"})
        sprites.push_back(Load(name));
    for (size_t i = 0; i < sprites.size(); ++i) {
        // Neighbours overlap and grow more transparent, from alpha 0 to 160, so a batch that
        // changed the drawing order would change the picture.
        GS_SetSpritePosition(sprites[i], 90.0f + 7 * i, 40.0f + 3 * i);
        GS_SetSpriteAlpha(sprites[i], int32_t(40 * i));
    }
    auto scene = [&](bool batching, uint32_t* calls) {
        PL_SetBatching(batching);
        PL_ResetDrawCallCount();
        Frame(kBlue, [&] {
            for (int pass = 0; pass < 3; ++pass)
                for (Sprite s : sprites) GS_DrawSprite(s);
        });
        *calls = PL_GetDrawCallCount();
        return ReadBack();
    };
    uint32_t batchedCalls = 0, singleCalls = 0;
    std::vector<uint8_t> batched = scene(true, &batchedCalls);
    std::vector<uint8_t> single = scene(false, &singleCalls);
    PL_SetBatching(true);
    EXPECT_TRUE(batched == single);
    EXPECT_EQ(singleCalls, 15u);
    // With S for the square and W for the white texture, a pass draws S S W W S. The last S joins
    // the first two of the next pass, so three passes make the runs 2, 2, 3, 2, 3, 2 and 1: seven
    // calls for 15 sprites.
    EXPECT_EQ(batchedCalls, 7u);  // neighbours sharing a texture share a call, also across passes
    for (Sprite& s : sprites) GS_ReleaseSprite(&s);
}

}  // namespace
