#include <cstdlib>

#include "graphics/GS_Main.h"
#include "platform/PL_Device.h"
#include "tests/ui/UiFixture.h"
#include "ui/UI_Outbox.h"

namespace {

// 0xRRGGBB of the back buffer at (x, y).
uint32_t Pixel(int x, int y) {
    std::vector<uint8_t> rgba(800 * 600 * 4);
    EXPECT_TRUE(PL_ReadBackBuffer(rgba.data(), uint32_t(rgba.size())));
    const uint8_t* p = &rgba[(size_t(y) * 800 + size_t(x)) * 4];
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

bool Near(uint32_t actual, uint32_t expected) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((actual >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > 3) return false;
    return true;
}

void DrawFrame() {
    GS_BeginScene();
    GS_Clear(0xFF000000);
    UI_Draw();
    GS_EndScene();
}

}  // namespace

TEST_F(UiTest, ChildrenAreDrawnTwiceAndTextOnlyWhileActive) {
    AddSprite("Glass", 40, 20, {0x80FFFFFF});
    PanelControl glass = MakeButton("Glass", 10, 10);
    glass.sprite = "Glass.spr";
    PanelControl score = MakeTextBox(PANEL_TYPE_OUTBOX, "Score", 200, 200);
    AddTree(MakePanel("Window", 0, 0, {glass, score}));
    Start();
    Load(MakePanel("Window", 0, 0));
    int32_t number = 7;
    UI_SetNumberSource("Window->Score", &number);

    DrawFrame();
    // Over the panel's blue (0, 0, 128) a half-transparent white drawn once gives
    // (128, 128, 192); drawn by its panel and again in its own turn, (192, 192, 224).
    EXPECT_TRUE(Near(Pixel(20, 15), 0xC0C0E0)) << std::hex << Pixel(20, 15);
    EXPECT_TRUE(Near(Pixel(5, 5), 0x000080)) << std::hex << Pixel(5, 5);
    // No background: black around the digit, the white glyph in the middle of the box.
    EXPECT_EQ(Pixel(202, 202), 0x000000u);
    EXPECT_EQ(Pixel(250, 215), 0xFFFFFFu);

    UI_HideControl("Window->Glass");
    (*UI_FindControl("Window->Score"))->Deactivate();
    DrawFrame();
    EXPECT_TRUE(Near(Pixel(20, 15), 0x000080)) << std::hex << Pixel(20, 15);
    EXPECT_EQ(Pixel(250, 215), 0x000000u);
}
