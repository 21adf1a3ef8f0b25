#pragma once
// The real render device on the offscreen driver over a real archive whose
// pictures, sprites and font are written by the tools library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/GS_Sprite.h"
#include "tests/support/TestDir.h"
#include "tools/lib/FdPack.h"

// 0xAARRGGBB with the alpha as opacity, as stored in the picture.
std::vector<uint8_t> SolidPixels(uint32_t width, uint32_t height, uint32_t argb);
void SetPixel(std::vector<uint8_t>& rgba, uint32_t width, uint32_t x, uint32_t y, uint32_t argb);

class GraphicsTest : public ::testing::Test {
protected:
    TestDir dir;
    std::vector<FdEntry> entries;

    void SetUp() override;
    void TearDown() override;

    void AddEntry(const std::string& name, const std::vector<uint8_t>& bytes);
    void AddPicture(const std::string& name, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba);
    // A sprite file whose cells name pictures already added.
    void AddSprite(const std::string& name, const std::vector<std::string>& cells, float x, float y, int32_t width,
                   int32_t height);
    // Writes the archive and opens it; then the device, unless told otherwise.
    void Start(bool device = true);

    // One frame: begin, clear to background, draw, end.
    template <typename Draw>
    void Frame(uint32_t background, Draw draw);
    // 0xRRGGBB of a back-buffer pixel, read back after the last frame.
    uint32_t Pixel(int x, int y);
    std::vector<uint8_t> ReadBack();

    std::string Log() const { return dir.read("Mervane.log"); }
    static int Count(const std::string& text, const std::string& part);
};

void BeginFrame(uint32_t background);
void EndFrame();

template <typename Draw>
void GraphicsTest::Frame(uint32_t background, Draw draw) {
    BeginFrame(background);
    draw();
    EndFrame();
}
