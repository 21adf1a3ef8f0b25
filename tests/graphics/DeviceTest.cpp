/*
 * Exercises the render device from start-up to shutdown: mode and format checks, window placement,
 * loss and reset, full screen and the read-back of pixels. The fixture supplies an archive and a
 * log, and much of what is checked is the text that start-up or a reset leaves in that log. Tests
 * that need a refused start or a special desktop open the archive alone with Start(false) and then
 * call StartWith themselves. Test modes and device loss are set through platform hooks, and loops
 * that set modes put the real ones back.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/Clock.h"
#include "core/Result.h"
#include "graphics/GS_Main.h"
#include "graphics/GS_Sprite.h"
#include "graphics/GS_Texture.h"
#include "platform/PL_Device.h"
#include "platform/PL_DeviceAccess.h"
#include "platform/PL_Draw.h"
#include "platform/PL_Texture.h"
#include "platform/PL_Window.h"
#include "platform/PL_WindowAccess.h"
#include "tests/graphics/GraphicsFixture.h"
#include "tools/lib/PngWriter.h"

namespace {

// Hands back the result instead of asserting it, so that a refused start can be tested.
int32_t StartWith(uint32_t format, uint32_t flags = GS_WINDOWED | GS_CENTRED) {
    return GS_Startup("Mervane Demo", nullptr, 800, 600, format, flags, "Mervane.ico");
}

class DeviceTest : public GraphicsTest {};

TEST_F(DeviceTest, StartupKeepsItsRecordsAndASecondCallCreatesNothing) {
    Start();
    const GS_PresentParams* params = GS_GetPresentParams();
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->backBufferWidth, 800u);
    EXPECT_EQ(params->backBufferHeight, 600u);
    EXPECT_EQ(params->backBufferFormat, uint32_t(GS_FORMAT_X8R8G8B8));
    EXPECT_EQ(params->backBufferCount, 1u);
    EXPECT_EQ(params->windowed, 1);
    EXPECT_EQ(params->deviceWindow, GS_GetWindow());
    const GS_Viewport* viewport = GS_GetViewport();
    ASSERT_NE(viewport, nullptr);
    EXPECT_EQ(viewport->width, 800u);
    EXPECT_EQ(viewport->maxZ, 1.0f);
    EXPECT_EQ(GS_IsWindowed(), 1);
    EXPECT_EQ(GS_GetScreenHeight(), 600);
    EXPECT_EQ(GS_GetDeviceState(), GS_DEVICE_OK);
    EXPECT_GE(GS_GetRefreshRate(), 20);
    // No icon file here: logged, and start-up went on.
    EXPECT_NE(Log().find("ERROR extracting icon \"Mervane.ico\" failed\n"), std::string::npos);

    PL_Window* window = GS_GetWindow();
    // A second start-up succeeds but must hand back the same window and the same parameter record.
    EXPECT_EQ(StartWith(GS_FORMAT_X8R8G8B8), RESULT_OK);
    EXPECT_EQ(GS_GetWindow(), window);
    EXPECT_EQ(GS_GetPresentParams(), params);
}

TEST_F(DeviceTest, IconFromTheIconFileBesideTheProgram) {
    // A one-entry icon file whose picture is a PNG.
    std::vector<uint8_t> png;
    ASSERT_TRUE(PNGW_Write(16, 16, SolidPixels(16, 16, 0xFF336699), png));
    // The length is given because the text holds zero bytes and would otherwise end at the first.
    // An icon file has a 6-byte header and 16 bytes per entry. These 14 bytes plus the size and
    // offset appended next make 22, which is where the picture starts.
    std::string ico = std::string("\0\0\1\0\1\0\x10\x10\0\0\1\0\x20\0", 14);
    uint32_t size = uint32_t(png.size()), offset = 22;
    ico.append(reinterpret_cast<const char*>(&size), 4);
    ico.append(reinterpret_cast<const char*>(&offset), 4);
    ico.append(png.begin(), png.end());
    // Start-up looks for the icon, so the file has to be there before Start.
    dir.write("Mervane.ico", ico);
    Start();
    EXPECT_EQ(Log().find("extracting icon"), std::string::npos);
    EXPECT_TRUE(PL_HasWindowIcon(GS_GetWindow()));
}

TEST_F(DeviceTest, ModeCheckRefusesMissingSizesAndFormats) {
    Start(false);
    // A small desktop: its modes and the standard sizes that fit, none of them 800 × 600.
    PL_DisplayMode desktop{640, 480, 60};
    PL_SetTestModes(&desktop, 1, &desktop);
    EXPECT_EQ(StartWith(GS_FORMAT_X8R8G8B8), RESULT_FAILED);
    EXPECT_NE(Log().find("ERROR video mode 800x600 with pixel format:\"D3DFMT_X8R8G8B8\" is not supported\n"),
              std::string::npos);
    // Puts the real modes back, so that the next two refusals are due to the format and not to the
    // size.
    PL_SetTestModes(nullptr, 0, nullptr);
    EXPECT_EQ(StartWith(GS_FORMAT_R5G6B5), RESULT_FAILED);
    EXPECT_EQ(StartWith(99), RESULT_FAILED);
    EXPECT_NE(Log().find("ERROR pixel format \"D3DFMT_R5G6B5\" is not supported\n"), std::string::npos);
    EXPECT_NE(Log().find("ERROR pixel format \"Unknown\" is not supported\n"), std::string::npos);
    // The refused starts must leave nothing behind that blocks a good one.
    EXPECT_EQ(StartWith(GS_FORMAT_A8R8G8B8), RESULT_OK);
}

// At 2560 x 1600 the picture is doubled to 1600 x 1200 and centred at (2560 - 1600) / 2 = 480 and
// (1600 - 1200) / 2 = 200. At 3840 x 2160 three times the size, 2400 x 1800, would fit, but the
// window stays at twice the size. A desktop smaller than the picture gets the plain size at 0, 0.
TEST_F(DeviceTest, FirstWindowIsTheLargestWholeMultipleThatLeavesRoomCentred) {
    struct Case {
        uint32_t desktopWidth, desktopHeight;
        int32_t x, y, width, height;
    };
    Start(false);
    for (const Case& c : {Case{1024, 768, 112, 84, 800, 600}, Case{1280, 800, 240, 100, 800, 600},
                          Case{2560, 1600, 480, 200, 1600, 1200}, Case{3840, 2160, 1120, 480, 1600, 1200},
                          Case{640, 480, 0, 0, 800, 600}}) {
        SCOPED_TRACE(std::to_string(c.desktopWidth) + "x" + std::to_string(c.desktopHeight));
        PL_DisplayMode desktop{c.desktopWidth, c.desktopHeight, 75};
        const PL_DisplayMode back{800, 600, 75};
        const PL_DisplayMode modes[] = {desktop, back};
        PL_SetTestModes(modes, 2, &desktop);
        ASSERT_EQ(StartWith(GS_FORMAT_X8R8G8B8), RESULT_OK);
        int32_t x = 0, y = 0, w = 0, h = 0;
        PL_GetWindowPlacement(GS_GetWindow(), x, y, w, h);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        EXPECT_EQ(GS_GetRefreshRate(), 75);
        // Without a shutdown the next StartWith would keep this window, since a second start-up
        // creates nothing.
        GS_Shutdown();
        PL_SetTestModes(nullptr, 0, nullptr);
    }
}

// Five presents and the one at tick 1000 make six. The present at 1001 meets a lost device and is
// not counted, so the one after the reset is the seventh and closes the second with a rate of 7.
// At 1500 the next second is still running, so the rate stays.
TEST_F(DeviceTest, FrameRateCountsWholeSecondsAndSkipsLostPresents) {
    Start();
    for (int i = 0; i < 5; ++i) GS_Present();
    CLK_SetTicks(1000);
    GS_Present();
    EXPECT_EQ(GS_GetFrameRate(), 0);  // the second is not over yet
    PL_SetDeviceLostForTests(true);
    CLK_SetTicks(1001);
    GS_Present();
    EXPECT_EQ(GS_GetDeviceState(), GS_DEVICE_LOST);
    EXPECT_EQ(GS_GetFrameRate(), 0);
    PL_SetDeviceLostForTests(false);
    // The end of the loss is not enough; the device has to be reset before a present counts again.
    GS_ResetDevice();
    GS_Present();
    EXPECT_EQ(GS_GetFrameRate(), 7);
    CLK_SetTicks(1500);
    GS_Present();
    EXPECT_EQ(GS_GetFrameRate(), 7);
}

// A reset refused while the loss holds keeps the device lost (so no frame is taken for shown)
// and is told once, however often it is tried.
TEST_F(DeviceTest, ARefusedResetLeavesTheDeviceLostAndIsToldOnce) {
    Start();
    PL_SetDeviceLostForTests(true);
    GS_Present();
    ASSERT_EQ(GS_GetDeviceState(), GS_DEVICE_LOST);
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_EQ(GS_ResetDevice(), RESULT_FAILED);
        EXPECT_EQ(GS_GetDeviceState(), GS_DEVICE_LOST);
    }
    EXPECT_EQ(Count(Log(), "ERROR resetting Direct3D device failed\n"), 1);
    PL_SetDeviceLostForTests(false);
    // Once the loss is over the same call succeeds, so earlier refusals do not stick.
    EXPECT_EQ(GS_ResetDevice(), RESULT_OK);
    EXPECT_EQ(GS_GetDeviceState(), GS_DEVICE_OK);
    GS_Present();
    EXPECT_EQ(GS_GetDeviceState(), GS_DEVICE_OK);
}

// Its own test entry runs this under a driver that offers only GLSL 1.10, which the drawing
// programs are not written for: the start fails, with the driver's words in the log.
TEST_F(DeviceTest, DrawingProgramsTheDriverRefusesFailTheStartWithTheDriversWordsInTheLog) {
    // A driver with its usual GLSL versions may accept the programs, and then there would be no
    // refusal to test.
    if (!std::getenv("MESA_GLSL_VERSION_OVERRIDE")) GTEST_SKIP() << "only under MESA_GLSL_VERSION_OVERRIDE=110";
    Start(false);
    EXPECT_EQ(StartWith(GS_FORMAT_X8R8G8B8), RESULT_FAILED);
    const std::string log = Log();
    EXPECT_EQ(Count(log, "ERROR creating Direct3D device failed: the driver refused its drawing programs\n"), 1) << log;
    EXPECT_NE(log.find("compiling the vertex program failed:\n"), std::string::npos) << log;
    EXPECT_NE(log.find("GLSL 1.20 is not supported"), std::string::npos) << log;
    // The count below stays at 1, which shows that this call answers from the first refusal and
    // compiles nothing.
    EXPECT_FALSE(PL_PrepareDrawing()) << "the same context is refused again without a new try";
    EXPECT_EQ(Count(Log(), "compiling the vertex program failed"), 1);
}

TEST_F(DeviceTest, ResetIsRefusedWhileDefaultPoolTexturesAreOnTheDevice) {
    AddPicture("Pic.png", 8, 8, SolidPixels(8, 8, 0xFFFFFFFF));
    AddPicture("Unseen.png", 8, 8, SolidPixels(8, 8, 0xFF00FF00));
    Start();
    Texture texture = nullptr, unseen = nullptr;
    ASSERT_EQ(GS_LoadTexture("Pic.png", &texture, 0, 0), RESULT_OK);
    ASSERT_EQ(GS_LoadTexture("Unseen.png", &unseen, 0, 0), RESULT_OK);
    // Nothing is on the device before a texture is first drawn, so nothing blocks a reset.
    EXPECT_EQ(PL_GetDefaultTexturesOnDevice(), 0);
    EXPECT_TRUE(PL_ResetDevice());
    // Asking for the name is what puts the texture on the device. The other texture is never asked
    // for, so the count goes to 1 and not 2.
    EXPECT_NE(PL_GetTextureName(GS_GetTexture(texture)), 0u);  // as a draw asks for it
    EXPECT_EQ(PL_GetDefaultTexturesOnDevice(), 1);
    PL_SetDeviceLostForTests(true);
    EXPECT_EQ(PL_TestDevice(), PL_DEVICE_LOST);
    PL_SetDeviceLostForTests(false);
    // The end of a loss leads to a state of its own, in which a reset is due. The platform reset
    // fails here because the drawn texture is still on the device.
    EXPECT_EQ(PL_TestDevice(), PL_DEVICE_NOT_RESET);
    EXPECT_FALSE(PL_ResetDevice());
    // A texture that no sprite uses is released all the same, so the reset goes through.
    GS_ResetDevice();
    EXPECT_EQ(PL_TestDevice(), PL_DEVICE_READY);
    EXPECT_EQ(PL_GetDefaultTexturesOnDevice(), 0);
    // The undrawn one stayed as it was; the drawn one is rebuilt when asked for.
    EXPECT_EQ(PL_GetTextureCount(PL_POOL_DEFAULT), 1);
    EXPECT_TRUE(GS_IsTextureLoaded(unseen));
    EXPECT_FALSE(GS_IsTextureLoaded(texture));
    // Asking for a texture that was released by the reset loads it again.
    EXPECT_NE(GS_GetTexture(texture), nullptr);
    GS_ReleaseTexture(&texture);
    GS_ReleaseTexture(&unseen);
}

TEST_F(DeviceTest, FullScreenIsADesktopSizedWindowAndBackRestoresThePlaceAndSize) {
    AddPicture("Pic.png", 8, 8, SolidPixels(8, 8, 0xFFFF0000));
    AddSprite("Pic.spr", {"Pic.png"}, 0, 0, 8, 8);
    Start();
    int32_t x0, y0, w0, h0;
    PL_GetWindowPlacement(GS_GetWindow(), x0, y0, w0, h0);
    // The player made the window wider than the picture: 933 × 700 of it show, 33 columns in.
    PL_PlaceWindow(GS_GetWindow(), x0, y0, 1000, 700);
    struct Point {
        int32_t x, y, backX, backY;
    };
    // The picture is 700 * 800 / 600 = 933 wide, with (1000 - 933) / 2 = 33 columns to its left.
    // Column 965 is its last and gives 799. Column 10 lies in the bar beside it and is held to 0.
    // Row 350 of 700 gives row 300 of 600.
    for (const Point& p :
         {Point{33, 0, 0, 0}, Point{965, 699, 799, 599}, Point{10, 350, 0, 300}, Point{499, 350, 399, 300}}) {
        // Copies, because the mapping writes its result over its arguments.
        int32_t px = p.x, py = p.y;
        PL_MapWindowToBackBuffer(GS_GetWindow(), px, py);
        EXPECT_EQ(px, p.backX) << p.x;
        EXPECT_EQ(py, p.backY) << p.y;
    }
    Sprite s = nullptr;
    ASSERT_EQ(GS_LoadSprite("Pic.spr", &s), RESULT_OK);

    GS_SetWindowed(0);
    EXPECT_EQ(GS_IsWindowed(), 0);
    EXPECT_EQ(GS_GetPresentParams()->windowed, 0);
    EXPECT_TRUE(PL_IsFullScreen(GS_GetWindow()));
    // Pointer positions come back as back-buffer pixels through the letterbox.
    PL_DisplayMode desktop;
    ASSERT_TRUE(PL_GetDesktopMode(desktop));
    // The middle of the desktop is the middle of the picture whatever the bars are, so this holds
    // on a desktop of any size. The tolerance of 2 allows for rounding.
    int32_t px = int32_t(desktop.width) / 2, py = int32_t(desktop.height) / 2;
    PL_MapWindowToBackBuffer(GS_GetWindow(), px, py);
    EXPECT_NEAR(px, 400, 2);
    EXPECT_NEAR(py, 300, 2);
    // Drawing has to go on working after the switch; the sprite covers the pixels from 0 to 7, so
    // (4, 4) lies inside it.
    Frame(0xFF000000, [&] { GS_DrawSprite(s); });
    EXPECT_EQ(Pixel(4, 4), 0xFF0000u);

    GS_SetWindowed(1);
    EXPECT_FALSE(PL_IsFullScreen(GS_GetWindow()));
    int32_t x1, y1, w1, h1;
    PL_GetWindowPlacement(GS_GetWindow(), x1, y1, w1, h1);
    // The position is the one from start-up, but the size is the 1000 x 700 set by hand, not the
    // size the window had first.
    EXPECT_EQ(x1, x0);
    EXPECT_EQ(y1, y0);
    EXPECT_EQ(w1, 1000);
    EXPECT_EQ(h1, 700);
    GS_ReleaseSprite(&s);
}

TEST_F(DeviceTest, ClearFillsTheWholeBackBuffer) {
    Start();
    Frame(0xFF123456, [] {});
    std::vector<uint8_t> rgba = ReadBack();
    for (size_t i = 0; i < rgba.size(); i += 4) {
        // ASSERT ends the test at the first wrong pixel; EXPECT could report each of the 480,000.
        // Alpha is not compared.
        ASSERT_EQ(rgba[i], 0x12);
        ASSERT_EQ(rgba[i + 1], 0x34);
        ASSERT_EQ(rgba[i + 2], 0x56);
    }
}

}  // namespace
