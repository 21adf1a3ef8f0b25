/*
 * Draws text with a font built in memory and checks layout, colours, shared textures, failed loads
 * and stale handles. One width table feeds both the metrics entry and the glyph sheet, so the
 * bands seen on screen are as wide as the layout believes. Entries are added before Start, then
 * fonts are loaded, text is drawn inside Frame and pixels are read back. Text colour and the
 * platform's test switches are set outside any font, so whoever changes them has to put them back.
 */
#include <gtest/gtest.h>

#include "core/Result.h"
#include "graphics/GS_Main.h"
#include "graphics/GS_Text.h"
#include "platform/PL_Draw.h"
#include "platform/PL_Texture.h"
#include "platform/PL_TextureAccess.h"
#include "tests/graphics/GraphicsFixture.h"
#include "tools/lib/FontMetrics.h"

namespace {

const uint32_t kBackground = 0xFF000000;
const uint32_t kMarker = 0xFFFFFF00;  // column 0 of the cells of 'A' and 'B'

// Glyph of code c: an opaque band of its width centred in its 32 × 32 cell.
uint32_t GlyphColour(int c) {
    // The three characters of -42 get colours of their own, so a row of pixels shows which glyph
    // landed where.
    switch (c) {
        case '-': return 0xFFFF0000;
        case '4': return 0xFF00FF00;
        case '2': return 0xFF0000FF;
        default: return 0xFFFFFFFF;
    }
}

std::vector<uint8_t> Widths() {
    // Ten pixels leave see-through space in a 32-pixel cell, while 'W' fills its cell completely.
    std::vector<uint8_t> w(FM_GLYPH_COUNT, 10);
    w['W'] = 32;
    return w;
}

std::vector<uint8_t> GlyphSheet() {
    std::vector<uint8_t> widths = Widths();
    std::vector<uint8_t> rgba = SolidPixels(512, 512, 0x00000000);
    // The sheet holds 16 × 16 cells of 32 pixels. The loop ends at code 254, so the last cell
    // stays empty.
    for (int c = 0; c < 255; ++c) {
        // Code 65, 'A', is column 1 of row 4, so its cell starts at 32, 128.
        uint32_t cellX = uint32_t(c % 16) * 32, cellY = uint32_t(c / 16) * 32;
        // Width 10 starts at (32 - 10) / 2 = 11 and covers columns 11 to 20; width 32 starts at 0.
        uint32_t start = (32 - widths[c]) / 2;
        for (uint32_t y = 0; y < 32; ++y) {
            for (uint32_t x = start; x < start + widths[c]; ++x)
                SetPixel(rgba, 512, cellX + x, cellY + y, GlyphColour(c));
            // Column 0 lies outside the ten-pixel band, so the marker shows where the whole cell
            // was placed, not just the visible glyph.
            if (c == 'A' || c == 'B') SetPixel(rgba, 512, cellX, cellY + y, kMarker);
        }
    }
    return rgba;
}

class TextTest : public GraphicsTest {
protected:
    Font font = nullptr;

    void SetUp() override {
        GraphicsTest::SetUp();
        std::vector<uint8_t> metrics;
        ASSERT_TRUE(FM_Write(Widths(), metrics));
        AddEntry("GameFont.dat", metrics);
        AddPicture("GameFont.png", 512, 512, GlyphSheet());
    }
    // A failed ASSERT returns from Load only; the calling test goes on.
    void Load() { ASSERT_EQ(GS_LoadFont("GameFont.png", "GameFont.dat", &font), RESULT_OK); }
    void TearDown() override {
        GS_ReleaseFont(&font);
        // Brightness sets all three colour components, so this one call undoes the changes of
        // single components too.
        GS_SetTextBrightness(255);
        GraphicsTest::TearDown();
    }
    // The colours along one row from x0 to x1 (exclusive), run-length coded as "colour×count ".
    std::string Runs(int y, int x0, int x1) {
        std::vector<uint8_t> rgba = ReadBack();
        std::string out;
        uint32_t last = 0;
        int count = 0;
        // Runs one step past the last pixel. The value used there, 0xFFFFFFFF, is no 24-bit
        // colour, so it always closes the last run.
        for (int x = x0; x <= x1; ++x) {
            // The buffer has 800 pixels per row and four bytes per pixel, red first: y 110, x 170
            // is at byte (88000 + 170) * 4 = 352680.
            const uint8_t* p = &rgba[(size_t(y) * 800 + size_t(x)) * 4];
            uint32_t colour = x < x1 ? (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2] : 0xFFFFFFFF;
            // While count is 0 no run has begun, so the starting value of last is never written
            // out.
            if (count && colour != last) {
                char run[32];
                snprintf(run, sizeof run, "%06X*%d ", last, count);
                out += run;
                count = 0;
            }
            last = colour;
            ++count;
        }
        return out;
    }
};

TEST_F(TextTest, GlyphsLieEdgeToEdgeByTheirWidthsAndAreCentred) {
    Start();
    Load();
    Frame(kBackground, [&] {
        // Two glyphs of 10 make 20, centred on x 200. The cells start at 179 and 189, and each
        // marker shows there: the second cell overlaps the first, whose see-through part must not
        // hide it.
        GS_RenderText(font, "AB", GS_Rect{100, 100, 300, 132});          // line 20 wide from x 190
        GS_RenderText(font, "WW", GS_Rect{100, 200, 300, 232});          // width 32 advances by 32, from x 168
        GS_RenderText(font, "W", GS_Rect{500, 300, 564, 320});           // 20 pixels high: cells 6 above
        GS_RenderText(font, "WWWWWWWWWW", GS_Rect{300, 400, 400, 432});  // overflows on both sides
    });
    // The first cell starts 11 pixels left of the line; the next cell 10 further.
    EXPECT_EQ(Runs(110, 170, 220), "000000*9 FFFF00*1 000000*9 FFFF00*1 FFFFFF*20 000000*10 ");
    // 64 pixels centred on 200 cover 168 to 231, with no gap or overlap between the two cells.
    EXPECT_EQ(Runs(210, 160, 240), "000000*8 FFFFFF*64 000000*8 ");
    // The cell is 32 high in a rectangle of 20: 300 + (20 - 32) / 2 = 294 is its first row and 325
    // its last.
    EXPECT_EQ(Pixel(520, 293), 0x000000u);
    EXPECT_EQ(Pixel(520, 294), 0xFFFFFFu);
    EXPECT_EQ(Pixel(520, 325), 0xFFFFFFu);
    EXPECT_EQ(Pixel(520, 326), 0x000000u);
    // Ten glyphs make 320 pixels around x 350, so 190 to 509. The rectangle only places the text;
    // it does not clip it.
    EXPECT_EQ(Runs(410, 180, 520), "000000*10 FFFFFF*320 000000*10 ");
}

// A sheet of grey glyphs goes to the device in two channels; it must draw exactly as the same
// sheet sent whole (its twin, made full colour by one texel in a cell no text uses).
TEST_F(TextTest, AGreySheetDrawsAsItsFullColourTwin) {
    std::vector<uint8_t> grey = SolidPixels(512, 512, 0x00000000);
    for (uint32_t y = 0; y < 512; ++y)
        for (uint32_t x = 0; x < 512; ++x) {
            // Grey follows the row and alpha the column, both in steps of 8 that start again every
            // 32 pixels. Each cell therefore holds the same range of grey and alpha pairs.
            const uint32_t g = (y * 8) & 0xFF, a = (x * 8) & 0xFF;
            SetPixel(grey, 512, x, y, (a << 24) | (g << 16) | (g << 8) | g);
        }
    std::vector<uint8_t> twin = grey;
    // 500, 500 is in column 15, row 15, the cell of code 255, which "AWg" does not contain.
    SetPixel(twin, 512, 500, 500, 0x80FF0000);
    AddPicture("GreyFont.png", 512, 512, grey);
    AddPicture("TwinFont.png", 512, 512, twin);
    Start();
    // A red level unlike green and blue makes the comparison cover tinting as well.
    GS_SetTextRed(200);
    auto drawn = [&](const char* sheet) {
        Font f = nullptr;
        EXPECT_EQ(GS_LoadFont(sheet, "GameFont.dat", &f), RESULT_OK);
        Frame(0xFF336699, [&] { GS_RenderText(f, "AWg", GS_Rect{100, 100, 300, 132}); });
        GS_ReleaseFont(&f);
        return ReadBack();
    };
    const std::vector<uint8_t> fromGrey = drawn("GreyFont.png");
    EXPECT_EQ(fromGrey, drawn("TwinFont.png"));
    // Two empty frames would be equal too, so this makes sure that text was drawn.
    EXPECT_NE(Pixel(190, 120), 0x336699u);
}

TEST_F(TextTest, NumbersAndTheEmptyText) {
    Start();
    Load();
    // Without batching each glyph costs one draw call, so the count tells how many glyphs were
    // drawn.
    PL_SetBatching(false);
    PL_ResetDrawCallCount();
    Frame(kBackground, [&] { GS_RenderNumber(font, -42, GS_Rect{100, 100, 300, 132}); });
    EXPECT_EQ(PL_GetDrawCallCount(), 3u);
    // Three glyphs of 10 centred on 200 start at 185: minus, four, two.
    EXPECT_EQ(Runs(110, 180, 220), "000000*5 FF0000*10 00FF00*10 0000FF*10 000000*5 ");
    PL_ResetDrawCallCount();
    Frame(kBackground, [&] { GS_RenderText(font, "", GS_Rect{100, 100, 300, 132}); });
    // Batching is switched back on before the checks, so their outcome cannot leave it off for
    // later tests.
    PL_SetBatching(true);
    EXPECT_EQ(PL_GetDrawCallCount(), 0u);
    EXPECT_EQ(Runs(110, 180, 220), "000000*40 ");
}

TEST_F(TextTest, TextColourComponents) {
    Start();
    Load();
    struct Case {
        void (*set)(int32_t);
        int32_t level;
        uint32_t expected;
    } cases[] = {
        {GS_SetTextBrightness, 0, 0x000000}, {GS_SetTextBrightness, 255, 0xFFFFFF}, {GS_SetTextRed, 0, 0x00FFFF},
        {GS_SetTextGreen, 100, 0x0064FF},    {GS_SetTextBlue, 300, 0x0064FF},  // clamped to 255
    };
    // The cases build on each other and must stay in this order. From white, red 0 gives 00FFFF,
    // green 100 then gives 0064FF, and blue 300 leaves that unchanged.
    for (const Case& c : cases) {
        c.set(c.level);
        Frame(0xFF808080, [&] { GS_RenderText(font, "A", GS_Rect{0, 0, 32, 32}); });
        // Column 16 is inside the band of 'A'. The glyph is white, so the pixel shows the text
        // colour itself.
        EXPECT_EQ(Pixel(16, 16), c.expected) << c.level;
        EXPECT_EQ(GS_GetTextColour(), c.expected);
    }
}

TEST_F(TextTest, EveryLoadIsANewFontAndShutdownReportsTheRest) {
    Start();
    Font first = nullptr, second = nullptr;
    ASSERT_EQ(GS_LoadFont("GameFont.png", "GameFont.dat", &first), RESULT_OK);
    ASSERT_EQ(GS_LoadFont("GameFont.png", "GameFont.dat", &second), RESULT_OK);
    EXPECT_NE(first, second);
    EXPECT_EQ(GS_GetFontId(second), GS_GetFontId(first) + 1);
    // Both draw from one texture of the glyph file.
    EXPECT_EQ(PL_GetTextureCount(PL_POOL_MANAGED), 1);
    // Read before the shutdown, which releases both fonts.
    int32_t firstId = GS_GetFontId(first);
    GS_Shutdown();
    EXPECT_NE(Log().find("ERROR 2 fonts not released\n"), std::string::npos);
    EXPECT_NE(Log().find(std::string("releasing GameFont id:") + std::to_string(firstId)), std::string::npos);
    EXPECT_EQ(PL_GetTextureCount(PL_POOL_MANAGED), 0);
}

TEST_F(TextTest, FontsOfOneGlyphFileShareItsTextureUntilTheLastIsReleased) {
    Start();
    Font first = nullptr, second = nullptr;
    ASSERT_EQ(GS_LoadFont("GameFont.png", "GameFont.dat", &first), RESULT_OK);
    ASSERT_EQ(GS_LoadFont("GameFont.png", "GameFont.dat", &second), RESULT_OK);
    GS_ReleaseFont(&first);
    EXPECT_EQ(PL_GetTextureCount(PL_POOL_MANAGED), 1);
    Frame(kBackground, [&] { GS_RenderText(second, "-", GS_Rect{0, 0, 32, 32}); });
    // The second font still draws after the first has gone, so the texture was really kept and not
    // just counted.
    EXPECT_EQ(Pixel(16, 16), 0xFF0000u);
    GS_ReleaseFont(&second);
    EXPECT_EQ(PL_GetTextureCount(PL_POOL_MANAGED), 0);
    // A later load makes the texture afresh.
    Load();
    Frame(kBackground, [&] { GS_RenderText(font, "4", GS_Rect{0, 0, 32, 32}); });
    EXPECT_EQ(Pixel(16, 16), 0x00FF00u);
}

TEST_F(TextTest, FailedLoadsKeepNothing) {
    // 300 equal bytes have no PNG signature, so this entry can be opened but not decoded.
    AddEntry("Garbage.png", std::vector<uint8_t>(300, 0x55));
    AddEntry("Short.dat", std::vector<uint8_t>(10, 32));
    Start();
    struct Case {
        const char* glyphs;
        const char* metrics;
        const char* message;
    } cases[] = {
        {"Nothing.png", "GameFont.dat", "opening glyph file Nothing.png failed\n"},
        {"Garbage.png", "GameFont.dat", "creating texture from Garbage.png failed\n"},
        {"GameFont.png", "Nothing.dat", "opening metrics file Nothing.dat failed\n"},
    };
    for (const Case& c : cases) {
        Font f = nullptr;
        EXPECT_EQ(GS_LoadFont(c.glyphs, c.metrics, &f), RESULT_FAILED);
        EXPECT_EQ(f, nullptr);
        // The log grows from case to case, but each message names its own file, so an earlier case
        // cannot satisfy a later check.
        EXPECT_NE(Log().find(c.message), std::string::npos) << c.message;
        EXPECT_EQ(GS_GetFontCount(), 0);
        // In the last case the glyph file is good and only the metrics are missing, so a texture
        // made from it must be gone again.
        EXPECT_EQ(PL_GetTextureCount(PL_POOL_MANAGED), 0);
    }
    // A metrics entry shorter than the table: the missing widths are 0.
    Font f = nullptr;
    ASSERT_EQ(GS_LoadFont("GameFont.png", "Short.dat", &f), RESULT_OK);
    // Code 0x7F lies past the end of the ten bytes. Only getting through the draw is checked here,
    // not the pixels.
    Frame(kBackground, [&] { GS_RenderText(f, "\x05\x7F", GS_Rect{0, 0, 64, 32}); });
    GS_ReleaseFont(&f);
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(GS_GetFontCount(), 0);
}

TEST_F(TextTest, AStaleCopyOfAReleasedFontIsIgnored) {
    Start();
    Font first = nullptr;
    ASSERT_EQ(GS_LoadFont("GameFont.png", "GameFont.dat", &first), RESULT_OK);
    // Loaded while first still exists, so the new font cannot get its address and make the stale
    // copy look valid.
    Load();
    // GS_ReleaseFont clears the variable it is given; this second variable keeps the old handle.
    Font copy = first;
    GS_ReleaseFont(&first);
    // Under the address sanitizer, reading the freed record would stop here.
    Frame(kBackground, [&] { GS_RenderText(copy, "A", GS_Rect{0, 0, 32, 32}); });
    EXPECT_EQ(Pixel(16, 16), kBackground & 0xFFFFFFu);
    GS_ReleaseFont(&copy);
    // The font loaded above is still counted, so releasing the stale copy did not take it away.
    EXPECT_EQ(GS_GetFontCount(), 1);
}

// The device refuses the glyph sheet when the text is first drawn: the text is drawn as nothing,
// and the log says so once, not every frame.
TEST_F(TextTest, AGlyphSheetRefusedAtItsFirstDrawIsLoggedOnce) {
    Start();
    Load();
    // Set after Load has succeeded, so the refusal meets the upload at the first draw.
    PL_SetTextureUploadsRefusedForTests(true);
    for (int i = 0; i < 20; ++i) Frame(kBackground, [&] { GS_RenderText(font, "A", GS_Rect{0, 0, 32, 32}); });
    PL_SetTextureUploadsRefusedForTests(false);
    EXPECT_EQ(Pixel(16, 16), kBackground & 0xFFFFFFu);
    EXPECT_EQ(Count(Log(), "ERROR creating texture from GameFont.png failed\n"), 1) << Log();
}

}  // namespace
