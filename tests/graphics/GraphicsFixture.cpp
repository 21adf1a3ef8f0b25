/*
 * Builds the small world the graphics tests run in. Tests first collect files in memory as archive
 * entries, then Start writes them into one archive, opens it and brings up an 800 × 600 device.
 * Frames are drawn between BeginFrame and EndFrame without being presented, and the picture is
 * checked by reading the back buffer. Entries added after Start no longer reach the archive.
 */
#include "platform/PL_WindowAccess.h"
#include "tests/graphics/GraphicsFixture.h"

#include "core/Clock.h"
#include "core/Log.h"
#include "core/Result.h"
#include "files/FS_DataFile.h"
#include "files/FS_Main.h"
#include "graphics/GS_Main.h"
#include "platform/PL_Device.h"
#include "platform/PL_Window.h"
#include "tools/lib/PngWriter.h"
#include "tools/lib/SpriteWriter.h"

std::vector<uint8_t> SolidPixels(uint32_t width, uint32_t height, uint32_t argb) {
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) SetPixel(rgba, width, x, y, argb);
    return rgba;
}

// Turns 0xAARRGGBB into the byte order R, G, B, A: 0x80FFFF00 is stored as FF FF 00 80. The caller
// keeps x and y inside the picture, as nothing is checked here.
void SetPixel(std::vector<uint8_t>& rgba, uint32_t width, uint32_t x, uint32_t y, uint32_t argb) {
    uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
    p[0] = uint8_t(argb >> 16);
    p[1] = uint8_t(argb >> 8);
    p[2] = uint8_t(argb);
    p[3] = uint8_t(argb >> 24);
}

void GraphicsTest::SetUp() {
    LOG_SetFileName("Mervane.log");
    LOG_Open(0);
    FS_Startup(FS_SOURCE_DISK);
    CLK_SetTicks(0);
}

// Goes down in the reverse order of starting. The log closes after the graphics, so complaints
// about unreleased sprites still get written.
void GraphicsTest::TearDown() {
    GS_Shutdown();
    FD_Shutdown();
    FS_Shutdown();
    LOG_Close();
    PL_SetTestModes(nullptr, 0, nullptr);
}

void GraphicsTest::AddEntry(const std::string& name, const std::vector<uint8_t>& bytes) {
    entries.push_back({".\\Data\\" + name, bytes});
}

void GraphicsTest::AddPicture(const std::string& name, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> png;
    // A fatal assertion leaves only this helper: the test itself goes on, without the entry.
    ASSERT_TRUE(PNGW_Write(width, height, rgba, png));
    AddEntry(name, png);
}

void GraphicsTest::AddSprite(const std::string& name, const std::vector<std::string>& cells, float x, float y,
                             int32_t width, int32_t height) {
    SpriteFile sprite;
    // The stored name ends before the first dot, "White.spr" becoming "White". Without a dot, find
    // gives npos and the whole name is taken.
    sprite.name = name.substr(0, name.find('.'));
    sprite.width = width;
    sprite.height = height;
    sprite.x = x;
    sprite.y = y;
    sprite.cells = cells;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(SPR_Write(sprite, bytes));
    AddEntry(name, bytes);
}

void GraphicsTest::Start(bool device) {
    std::string error;
    ASSERT_TRUE(FDP_WriteArchive(dir.file("Mervane.fd"), entries, &error)) << error;
    ASSERT_EQ(FD_Startup("Mervane.fd"), RESULT_OK);
    if (!device) return;
    ASSERT_EQ(GS_Startup("Mervane Demo", nullptr, 800, 600, GS_FORMAT_X8R8G8B8, GS_WINDOWED | GS_CENTRED, "Mervane.ico"),
              RESULT_OK);
}

void BeginFrame(uint32_t background) {
    GS_BeginScene();
    GS_Clear(background);
}

void EndFrame() { GS_EndScene(); }

std::vector<uint8_t> GraphicsTest::ReadBack() {
    // The size is fixed to that of the device in Start and has to change along with it.
    std::vector<uint8_t> rgba(800 * 600 * 4);
    EXPECT_TRUE(PL_ReadBackBuffer(rgba.data(), uint32_t(rgba.size())));
    return rgba;
}

// Copies the whole back buffer for a single pixel, counted from the top left. Alpha is dropped, so
// expected values are plain 0xRRGGBB.
uint32_t GraphicsTest::Pixel(int x, int y) {
    std::vector<uint8_t> rgba = ReadBack();
    const uint8_t* p = &rgba[(size_t(y) * 800 + size_t(x)) * 4];
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

int GraphicsTest::Count(const std::string& text, const std::string& part) {
    int n = 0;
    // Moves on by one character after a match, so overlapping matches count too.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}
