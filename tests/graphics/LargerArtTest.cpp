#include <gtest/gtest.h>

#include "core/Clock.h"
#include "core/Result.h"
#include "files/FS_DataFile.h"
#include "graphics/GS_Main.h"
#include "graphics/GS_Sprite.h"
#include "graphics/GS_Texture.h"
#include "platform/PL_Device.h"
#include "platform/PL_DeviceAccess.h"
#include "platform/PL_Task.h"
#include "platform/PL_TaskAccess.h"
#include "tests/graphics/GraphicsFixture.h"
#include "tools/lib/PngWriter.h"

namespace {

const uint32_t kRed = 0xFFFF0000;
const uint32_t kBlue = 0xFF0000FF;

// The 1× pictures red; the 2× set's "Red.png" blue, so the frame tells which set drew it, and its
// "Broken.png" a PNG that starts right and decodes to nothing.
class LargerArtTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        AddPicture("Red.png", 10, 10, SolidPixels(10, 10, kRed));
        AddPicture("Broken.png", 10, 10, SolidPixels(10, 10, kRed));
        AddEntry("Undecodable.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 1, 2, 3});
        AddSprite("Red.spr", {"Red.png"}, 0, 0, 10, 10);
        AddSprite("Broken.spr", {"Broken.png"}, 20, 0, 10, 10);
        std::vector<uint8_t> blue;
        ASSERT_TRUE(PNGW_Write(20, 20, SolidPixels(20, 20, kBlue), blue));
        ASSERT_TRUE(FDP_WriteArchive(dir.file("Mervane-2x.fd"),
                                     {{".\\Data\\Red.png", blue},
                                      {".\\Data\\Broken.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 1, 2, 3}},
                                      {".\\Data\\Undecodable.png", blue}}));
        Start(false);
        ASSERT_EQ(FD_FindScaled(2, "Mervane-2x.fd"), RESULT_OK);
        ASSERT_EQ(GS_Startup("Mervane Demo", nullptr, 800, 600, GS_FORMAT_X8R8G8B8, GS_WINDOWED | GS_CENTRED,
                             "Mervane.ico"),
                  RESULT_OK);
        PL_SetPresentArea(1600, 1200);
    }
    void TearDown() override {
        PL_HoldTasks(false);
        PL_SetPresentArea(0, 0);
        GraphicsTest::TearDown();
    }

    // A pass of the main loop: the frame before is presented, this one drawn.
    void Pass(const std::vector<Sprite>& sprites) {
        GS_Present();
        GS_FollowShownSize();
        BeginFrame(0xFF000000);
        for (Sprite s : sprites) GS_DrawSprite(s);
        EndFrame();
    }
    // After a first frame at 1×, a window grown to twice its size asks for the 2× set: while its
    // archive is checked on another thread the frames come from the 1× set and are shown; the set is
    // taken once its check is done, or, damaged, told once and left for the 1× set.
    void GrowWhileTheLargerSetIsChecked(bool damaged, uint32_t expected) {
        if (damaged) {
            std::string bytes = dir.read("Mervane-2x.fd");
            bytes.back() = char(bytes.back() ^ 0x01);
            dir.write("Mervane-2x.fd", bytes);
        }
        Sprite red = nullptr;
        ASSERT_EQ(GS_LoadSprite("Red.spr", &red), RESULT_OK);
        PL_SetPresentArea(800, 600);
        Pass({red});
        Pass({red});
        EXPECT_EQ(Shown(5, 5), 0xFF0000u);

        PL_HoldTasks(true);
        PL_SetPresentArea(1600, 1200);
        for (int i = 0; i < 3; ++i) Pass({red});
        EXPECT_EQ(PL_GetDrawnWidth(), 800) << "the 1x set, while the 2x one is checked";
        EXPECT_EQ(Shown(5, 5), 0xFF0000u);
        EXPECT_TRUE(GS_IsPictureShown()) << "and shown";
        EXPECT_LT(GS_GetTicksUntilChange(), 100u) << "the loop looks again soon";

        PL_HoldTasks(false);
        PL_WaitForTasks();
        for (int i = 0; i < 2; ++i) Pass({red});
        EXPECT_EQ(PL_GetDrawnWidth(), damaged ? 800 : 1600);
        EXPECT_EQ(Shown(5, 5), expected);
        EXPECT_EQ(GS_GetTicksUntilChange(), CLK_NOTHING_DUE);
        for (int i = 0; i < 2; ++i) Pass({red});
        const std::string line = "pictures for large screens not used: Mervane-2x.fd damaged (error in file)\n";
        EXPECT_EQ(Count(Log(), line), damaged ? 1 : 0) << Log();
        GS_ReleaseSprite(&red);
    }
    // 0xRRGGBB at a point of the 800 × 600 picture, read from the frame at its drawn size.
    uint32_t Shown(int x, int y) {
        const int32_t width = PL_GetDrawnWidth(), scale = width / 800;
        std::vector<uint8_t> rgba(size_t(width) * PL_GetDrawnHeight() * 4);
        EXPECT_TRUE(PL_ReadBackBuffer(rgba.data(), uint32_t(rgba.size())));
        const uint8_t* p = &rgba[(size_t(y * scale) * width + size_t(x * scale)) * 4];
        return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    }
};

// A still screen draws no frames, so what it no longer shows is given back after two seconds
// of time as well: the loop is woken for that once, and the picture comes back when drawn again.
TEST_F(LargerArtTest, APictureThatLeftAStillScreenGivesBackItsTextureInTime) {
    Sprite red = nullptr, other = nullptr;
    ASSERT_EQ(GS_LoadSprite("Red.spr", &red), RESULT_OK);
    ASSERT_EQ(GS_LoadSprite("Broken.spr", &other), RESULT_OK);
    Texture left = nullptr;
    ASSERT_EQ(GS_LoadTexture("Broken.png", &left, 10, 10), RESULT_OK);
    for (int i = 0; i < 3; ++i) Pass({red, other});
    EXPECT_EQ(GS_GetTicksUntilChange(), CLK_NOTHING_DUE) << "everything it holds is on screen";
    Pass({red});
    Pass({red});
    const uint32_t due = GS_GetTicksUntilChange();
    EXPECT_GT(due, 0u);
    EXPECT_LE(due, 2000u);
    EXPECT_TRUE(GS_IsTextureLoaded(left));
    CLK_AdvanceTicks(due);
    EXPECT_EQ(GS_GetTicksUntilChange(), 0u);
    Pass({red});
    EXPECT_FALSE(GS_IsTextureLoaded(left));
    EXPECT_EQ(GS_GetTicksUntilChange(), CLK_NOTHING_DUE);
    for (int i = 0; i < 3; ++i) Pass({red, other});
    EXPECT_EQ(Shown(25, 5), 0xFF0000u) << "drawn again";
    EXPECT_EQ(Shown(5, 5), 0x0000FFu);
    GS_ReleaseTexture(&left);
    GS_ReleaseSprite(&other);
    GS_ReleaseSprite(&red);
}

TEST_F(LargerArtTest, ItsPicturesComeWithTheSecondFrameAndOneThatCannotBeDecodedIsDrawnAt1xToldOnce) {
    Sprite red = nullptr, broken = nullptr;
    ASSERT_EQ(GS_LoadSprite("Red.spr", &red), RESULT_OK);
    ASSERT_EQ(GS_LoadSprite("Broken.spr", &broken), RESULT_OK);
    Pass({red, broken});
    EXPECT_EQ(PL_GetDrawnWidth(), 1600);
    EXPECT_FALSE(GS_IsPictureShown()) << "a frame whose pictures are still decoding is not shown";
    const uint32_t presents = PL_GetPresentCount();
    Pass({red, broken});
    EXPECT_EQ(PL_GetPresentCount(), presents) << "nor presented";
    EXPECT_EQ(Shown(5, 5), 0x0000FFu) << "from the 2x set";
    EXPECT_EQ(Shown(25, 5), 0xFF0000u) << "from its 1x picture";
    const std::string line = "texture \"Broken.png\" drawn from its 1x picture";
    EXPECT_EQ(Count(Log(), line), 1) << Log();

    // A reset reads the larger pictures again; the broken one stays at 1x, told no more.
    GS_ResetDevice();
    for (int i = 0; i < 3; ++i) Pass({red, broken});
    EXPECT_EQ(Shown(5, 5), 0x0000FFu);
    EXPECT_EQ(Shown(25, 5), 0xFF0000u);
    EXPECT_EQ(Count(Log(), line), 1) << Log();
    GS_ReleaseSprite(&red);
    GS_ReleaseSprite(&broken);
}

TEST_F(LargerArtTest, A1xPictureThatCannotBeDecodedFailsItsLoadWhileALargerSetIsDrawn) {
    Pass({});
    Texture texture = nullptr;
    EXPECT_EQ(GS_LoadTexture("Undecodable.png", &texture, 0, 0), RESULT_FAILED);
    EXPECT_EQ(Count(Log(), "loading texture \"Undecodable.png\" failed"), 1) << Log();
}

// A sprite of a screen one step away, held ahead: its larger picture decodes after a whole
// frame and the first frame that draws it is shown. Let go again, it is dropped, and that
// frame waits for its picture as any first draw does.
TEST_F(LargerArtTest, APictureHeldAheadComesWithTheFirstFrameThatDrawsItUnlessLetGo) {
    for (bool letGo : {false, true}) {
        Sprite red = nullptr;
        ASSERT_EQ(GS_LoadSprite("Red.spr", &red), RESULT_OK);
        Pass({});
        Pass({});
        GS_HoldAhead(&red, 1);
        Pass({});
        if (letGo) GS_HoldAhead(nullptr, 0);
        Pass({});
        Pass({red});
        const uint32_t presents = PL_GetPresentCount();
        GS_Present();
        EXPECT_EQ(PL_GetPresentCount(), presents + (letGo ? 0 : 1)) << letGo;
        if (!letGo) {
            EXPECT_EQ(Shown(5, 5), 0x0000FFu);
        }
        GS_HoldAhead(nullptr, 0);
        GS_ReleaseSprite(&red);
        for (int i = 0; i < 2; ++i) Pass({});
    }
}

TEST_F(LargerArtTest, ANewScalesSetIsTakenOnceItsCheckOnAnotherThreadIsDone) {
    GrowWhileTheLargerSetIsChecked(false, 0x0000FFu);
}

TEST_F(LargerArtTest, ADamagedSetFoundByItsCheckLeavesThe1xSetDrawingToldOnce) {
    GrowWhileTheLargerSetIsChecked(true, 0xFF0000u);
}

}  // namespace
