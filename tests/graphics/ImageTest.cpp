/*
 * Feeds the PNG and icon decoders with files built in memory, both sound and damaged ones. Sound
 * pictures must come back as exact RGBA bytes, top row first. Damaged ones must be refused with no
 * pixels left in the image, so a caller has nothing to free after a failure. The helpers write the
 * icon and bitmap headers field by field, which lets each test know every byte it hands over.
 */
#include "platform/PL_Image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tools/lib/PngWriter.h"

namespace {

std::vector<uint8_t> Png(uint32_t w, uint32_t h, const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> out;
    EXPECT_TRUE(PNGW_Write(w, h, rgba, out));
    return out;
}

// Big-endian 32-bit field inside a PNG chunk.
void PutBe(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    // Highest byte first: 100000 is 0x000186A0 and is written as 00 01 86 A0. The four bytes from
    // the given place on must already exist.
    for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(value >> (24 - 8 * i));
}

}  // namespace

TEST(Image, DecodesRgbaRowsTopToBottom) {
    // The pixels with alpha 128 and 40 must keep their colours as stored, so the decoder may not
    // multiply colour by alpha.
    std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40};
    std::vector<uint8_t> png = Png(2, 2, rgba);
    PL_Image image;
    ASSERT_TRUE(PL_DecodePng(png.data(), png.size(), image));
    EXPECT_EQ(image.width, 2u);
    EXPECT_EQ(image.height, 2u);
    EXPECT_EQ(std::vector<uint8_t>(image.pixels, image.pixels + 16), rgba);
    PL_FreeImage(image);
    EXPECT_EQ(image.pixels, nullptr);
}

TEST(Image, RefusesDamagedPicturesWithoutReadingPastThem) {
    std::vector<uint8_t> good = Png(16, 16, std::vector<uint8_t>(16 * 16 * 4, 200));
    std::vector<uint8_t> wrongCrc = good;
    // The checksum starts at byte 29: 8 bytes of signature, 4 of length, 4 of chunk type and 13 of
    // header data come before it. The width, the first header field, sits at 16 for the same
    // reason.
    wrongCrc[29] ^= 0xFF;  // inside the header chunk's checksum
    std::vector<uint8_t> huge = good;
    PutBe(huge, 16, 100000);  // width beyond the limit (checksum left stale too)
    std::vector<uint8_t> truncated(good.begin(), good.begin() + good.size() / 2);
    std::vector<uint8_t> text = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g', '!'};

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"not a PNG", text},
        {"signature only", std::vector<uint8_t>(good.begin(), good.begin() + 8)},
        {"header checksum wrong", wrongCrc},
        {"oversized", huge},
        {"cut in half", truncated},
    };
    for (const Case& c : cases) {
        // An exact-size copy, so a read past the end shows under the address sanitizer.
        std::vector<uint8_t> exact(c.bytes);
        PL_Image image;
        const char* reason = nullptr;
        // The empty case goes in as a null pointer with size 0.
        EXPECT_FALSE(PL_DecodePng(exact.empty() ? nullptr : exact.data(), exact.size(), image, &reason)) << c.what;
        EXPECT_EQ(image.pixels, nullptr) << c.what;
        // Stops here on a null reason, since strlen below would crash on it.
        ASSERT_NE(reason, nullptr);
        EXPECT_GT(strlen(reason), 0u) << c.what;
    }
}

namespace {

void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

// Lowest byte first, as icon and bitmap files want it, the opposite of PutBe.
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// An icon file with a single picture: a 6-byte file header, one 16-byte directory entry, then the
// picture. That is why the picture's offset is written as 22. The entry claims 32 bits per pixel
// even around Bitmap24, so a decoder has to believe the bitmap's own header instead.
std::vector<uint8_t> Icon(uint8_t side, const std::vector<uint8_t>& picture) {
    std::vector<uint8_t> b;
    Put16(b, 0);
    Put16(b, 1);
    Put16(b, 1);
    b.insert(b.end(), {side, side, 0, 0});
    Put16(b, 1);
    Put16(b, 32);
    Put32(b, uint32_t(picture.size()));
    Put32(b, 22);
    b.insert(b.end(), picture.begin(), picture.end());
    return b;
}

// 2 × 2, 24 bits, bottom row first: blue, green / red, white; the mask hides the white one.
std::vector<uint8_t> Bitmap24() {
    std::vector<uint8_t> b;
    Put32(b, 40);
    Put32(b, 2);
    // An icon's bitmap gives the height of colour rows and mask rows together, so 2 rows of
    // picture make 4.
    Put32(b, 4);
    Put16(b, 1);
    Put16(b, 24);
    // Six empty fields bring the header to the 40 bytes it declares: 16 written so far and 24
    // here.
    for (int i = 0; i < 6; ++i) Put32(b, 0);
    // Colours are stored blue first. Two pixels take 6 bytes, and rows are padded to a multiple of
    // 4, hence the two zeros at the end.
    b.insert(b.end(), {255, 0, 0, 0, 255, 0, 0, 0});      // bottom: blue, green, padding
    b.insert(b.end(), {0, 0, 255, 255, 255, 255, 0, 0});  // top: red, white, padding
    Put32(b, 0);                                          // bottom mask row
    // Put32 writes 0x40 as the row's first byte. Its top bit belongs to the first pixel and the
    // next one to the second.
    Put32(b, 0x40);                                       // top mask row: second pixel transparent
    return b;
}

}  // namespace

TEST(Image, IconFilesHoldPngOrBitmapPictures) {
    // The second pixel has alpha 0 but still carries a colour, which must survive decoding.
    std::vector<uint8_t> rgba = {1, 2, 3, 255, 4, 5, 6, 0, 7, 8, 9, 128, 10, 11, 12, 255};
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        std::vector<uint8_t> pixels;
    } cases[] = {
        {"png", Icon(2, Png(2, 2, rgba)), rgba},
        {"bitmap", Icon(2, Bitmap24()), {255, 0, 0, 255, 255, 255, 255, 0, 0, 0, 255, 255, 0, 255, 0, 255}},
    };
    for (const Case& c : cases) {
        PL_Image image;
        ASSERT_TRUE(PL_DecodeIcon(c.file.data(), c.file.size(), image)) << c.what;
        EXPECT_EQ(image.width, 2u);
        EXPECT_EQ(std::vector<uint8_t>(image.pixels, image.pixels + 16), c.pixels) << c.what;
        PL_FreeImage(image);
    }
    // The cut at 30 bytes below keeps the 22 bytes of icon headers and just 8 of the bitmap, so
    // the directory entry promises more than the file holds.
    std::vector<uint8_t> good = Icon(2, Bitmap24());
    std::vector<uint8_t> bad[] = {
        {},
        {0, 0, 2, 0, 1, 0},                                     // a cursor file
        std::vector<uint8_t>(good.begin(), good.begin() + 30),  // the picture cut short
        Icon(2, std::vector<uint8_t>(40, 0xEE)),
    };
    for (std::vector<uint8_t>& file : bad) {
        PL_Image image;
        EXPECT_FALSE(PL_DecodeIcon(file.empty() ? nullptr : file.data(), file.size(), image));
        EXPECT_EQ(image.pixels, nullptr);
    }
}
