// The device on a real X display, full screen and scaled: presents that copy
// only what changed leave the window showing what a whole present shows, both
// when the picture is scaled from a framebuffer of its own and when it is drawn
// at the size it is shown at, straight into the window's back buffer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "core/Result.h"
#include "graphics/GS_Main.h"
#include "graphics/GS_Sprite.h"
#include "platform/PL_DeviceAccess.h"
#include "platform/PL_Device.h"
#include "tests/e2e/XSession.h"
#include "tests/graphics/GraphicsFixture.h"

namespace {

class PresentTest : public GraphicsTest {
protected:
    // 1000 × 700 makes the 800 × 600 picture 933 × 700 with bars at the sides.
    XSession x{1000, 700};
};

TEST_F(PresentTest, ChangedRegionsShowWhatAWholePresentShows) {
    ASSERT_TRUE(x.ok());
    setenv("DISPLAY", x.name().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    std::vector<uint8_t> stripes(32 * 32 * 4);
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t px = 0; px < 32; ++px) SetPixel(stripes, 32, px, y, (px + y) % 3 ? 0xFFFFFFFF : 0x80FF0000);
    AddPicture("Stripes.png", 32, 32, stripes);
    AddSprite("Stripes.spr", {"Stripes.png"}, 0, 0, 32, 32);
    Start(false);
    ASSERT_EQ(GS_Startup("Mervane Demo", nullptr, 800, 600, GS_FORMAT_X8R8G8B8, 0, "Mervane.ico"), RESULT_OK);
    if (!PL_IsCopyingRegions()) {
        GS_Shutdown();
        GTEST_SKIP() << "this driver swaps whole pictures";
    }
    Sprite s = nullptr;
    ASSERT_EQ(GS_LoadSprite("Stripes.spr", &s), RESULT_OK);
    std::mt19937 random(3);
    float px = 400, py = 300;
    auto show = [&] {
        Frame(0xFF203040, [&] {
            GS_SetSpritePosition(s, px, py);
            GS_DrawSprite(s);
        });
        GS_Present();
    };
    auto showsWhatAWholePresentShows = [&](bool intoWindow) {
        for (int frame = 0; frame < 40; ++frame) {
            px += float(int(random() % 41) - 20) + 0.25f;
            py += float(int(random() % 41) - 20) + 0.5f;
            show();
        }
        // A present has gone to the server once the window's pixels stop changing.
        auto settled = [&] {
            Screenshot last = x.grab();
            for (int i = 0; i < 20; ++i) {
                Screenshot now = x.grab();
                if (now.rgb == last.rgb) return now;
                last = now;
            }
            return last;
        };
        const Screenshot partly = settled();
        PL_NoteWindowExposed(GS_GetWindow());
        show();
        const Screenshot whole = settled();
        size_t differing = 0;
        for (size_t i = 0; i < whole.rgb.size(); ++i) differing += partly.rgb[i] != whole.rgb[i];
        EXPECT_EQ(differing, 0u) << (intoWindow ? "drawn into the window" : "scaled");
        EXPECT_EQ(PL_IsDrawingIntoWindow(), intoWindow);
        // The bars stay black and the picture's clear colour fills its corners.
        EXPECT_EQ(whole.at(15, 350), 0u);
        EXPECT_EQ(whole.at(985, 350), 0u);
        EXPECT_EQ(whole.at(35, 1), 0x203040u);
        EXPECT_EQ(whole.at(964, 698), 0x203040u);
    };
    showsWhatAWholePresentShows(false);
    // Allowed to draw at 933 × 700, the picture goes straight into the window.
    PL_SetLargestDrawnScale(2.0f);
    showsWhatAWholePresentShows(true);
    GS_ReleaseSprite(&s);
}

}  // namespace
