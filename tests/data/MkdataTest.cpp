// The data build's own readers and writers: layout text, sound recipes, the
// font sheet and the icon.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "tools/mkdata/ArtKit.h"
#include "tools/mkdata/FontSheet.h"
#include "tools/mkdata/IcoWriter.h"
#include "tools/mkdata/Layout.h"
#include "tools/mkdata/Synth.h"

namespace {

// A deeper line that opens with a node type such as Button becomes a child, while one that opens
// with an attribute extends the node above it, as the art line under Go does. That is why Top ends
// with three children and Handle sits one level further down, inside Track.
TEST(Layout, NestsByIndentAndContinuesLines) {
  const char* text =
      "Panel Top at 10 20 size 100 50 art frame  # a comment\n"
      "  Button Go at 1 2 size 30 20\n"
      "    art button label \"Go on\" click Click.wav\n"
      "  Slider Track at 0 30 size 80 10 art track\n"
      "    Button Handle file TrackHandle.pnl size 10 10 art handle\n"
      "  Outbox Number nobackground text 0 0 40 32\n"
      "Panel Second size 5 5 art plate\n";
  std::vector<LayoutNode> nodes;
  std::string error;
  // The parse result and the sizes use ASSERT because the indexing below would run past the
  // vectors if parsing stopped short.
  ASSERT_TRUE(LAY_Parse(text, "t.lay", nodes, error)) << error;
  ASSERT_EQ(nodes.size(), 2u);
  const LayoutNode& top = nodes[0];
  EXPECT_EQ(top.x, 10);
  EXPECT_EQ(top.y, 20);
  ASSERT_EQ(top.children.size(), 3u);
  EXPECT_EQ(top.children[0].label, "Go on");
  EXPECT_EQ(top.children[0].sound, "Click.wav");
  ASSERT_EQ(top.children[1].children.size(), 1u);
  EXPECT_EQ(top.children[1].children[0].file, "TrackHandle.pnl");
  EXPECT_TRUE(top.children[2].noBackground);
  EXPECT_EQ(top.children[2].text[3], 32);
  EXPECT_TRUE(nodes[1].children.empty());
}

// The inputs are, in order: a size with one number, an unknown attribute, attributes with no node
// to attach to, an unclosed quote, and a Button nested in a Sprite.
TEST(Layout, RefusesWhatItCannotReadNamingTheLine) {
  const char* const bad[] = {"Panel P size 1\n", "Panel P\n  colour red\n", "  at 1 2\n",
                             "Panel P label \"open\n", "Sprite S\n  Button B\n"};
  for (const char* text : bad) {
    std::vector<LayoutNode> nodes;
    std::string error;
    EXPECT_FALSE(LAY_Parse(text, "t.lay", nodes, error)) << text;
    EXPECT_NE(error.find("t.lay:"), std::string::npos) << error;
  }
}

TEST(Synth, NormalisesToThePeakAndEndsSilent) {
  std::vector<SynthSound> sounds;
  std::string error;
  ASSERT_TRUE(
      SYN_Render("sound A.wav peak 0.5\n  tone square 440 880 dur 100 vol 3\n"
                 "  noise at 50 dur 100 vol 2 lp 1000\n",
                 "s.syn", sounds, error))
      << error;
  ASSERT_EQ(sounds.size(), 1u);
  const std::vector<int16_t>& s = sounds[0].samples;
  // The tone covers 0 to 100 ms and the noise 50 to 150 ms, so the mix is as long as its latest
  // end, 150 ms, not the 200 ms sum.
  EXPECT_EQ(s.size(), size_t(SYN_RATE * 150 / 1000));
  int peak = 0;
  for (int16_t v : s) peak = std::max(peak, std::abs(int(v)));
  // The volumes add up to 5, yet the loudest sample must land at half of full scale, about 16384.
  // The margin of 2 absorbs rounding.
  EXPECT_NEAR(peak, 16384, 2);
  EXPECT_EQ(s.back(), 0);
}

// Covers a tone before any sound line, an unknown waveform, a zero start frequency, a sound with
// no layers, a peak of 2 and a duration of 9000.
TEST(Synth, RefusesBadRecipes) {
  const char* const bad[] = {"  tone sine 440 440\n",
                             "sound A.wav\n  tone hum 440 440\n",
                             "sound A.wav\n  tone sine 0 440\n",
                             "sound A.wav\n",
                             "sound A.wav peak 2\n  noise\n",
                             "sound A.wav\n  noise dur 9000\n"};
  for (const char* text : bad) {
    std::vector<SynthSound> sounds;
    std::string error;
    EXPECT_FALSE(SYN_Render(text, "s.syn", sounds, error)) << text;
  }
}

// Faces are loaded before each test and freed after it. A failed load is fatal in SetUp, so the
// test body is then skipped, though TearDown still runs.
class FontSheetTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(ART_LoadFaces(MV_FONT_DIR)); }
  void TearDown() override { ART_FreeFaces(); }
};

TEST_F(FontSheetTest, GlyphsAreCentredInTheirCellsWithTheirWidths) {
  FontSheet font;
  std::string error;
  ASSERT_TRUE(FNT_Render(FACE_SANS_BOLD, 21, font, error)) << error;
  ASSERT_EQ(font.sheet.width, 512);
  ASSERT_EQ(font.sheet.height, 512);
  // Codes 33 to 126 are the printable ASCII characters that leave ink; space is checked separately
  // below because it has a width but nothing to measure.
  for (int code = 33; code < 127; ++code) {
    int w = font.widths[code];
    ASSERT_GT(w, 0) << code;
    ASSERT_LE(w, 32) << code;
    // the ink of the glyph lies in its cell, centred within a pixel or two
    int left = 32, right = -1;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        // The sheet is a 16 by 16 grid of 32-pixel cells indexed by character code. 'A' is 65, so
        // row 4, column 1, and its cell starts at pixel (32, 128).
        size_t at = (size_t((code / 16) * 32 + y) * 512 + (code % 16) * 32 + x) * 4;
        if (font.sheet.rgba[at + 3] > 128) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
      }
    ASSERT_GE(right, left) << code;
    // The added 1 makes this the middle of the inked span's outer edges: ink in columns 10 to 21
    // gives 16.0, the exact cell centre.
    EXPECT_NEAR((left + right + 1) / 2.0, 16.0, 2.5) << char(code);
  }
  EXPECT_EQ(font.widths[0], 0);
  EXPECT_EQ(font.widths[10], 0);
  EXPECT_GT(font.widths[' '], 0);
}

TEST_F(FontSheetTest, TheWidestGlyphsAreSqueezedIntoTheirWidth) {
  FontSheet font;
  std::string error;
  // The last argument caps the glyph width at 18 pixels.
  ASSERT_TRUE(FNT_Render(FACE_SANS_CONDENSED_BOLD, 20, font, error, 18)) << error;
  for (int code : {'W', 'M', 'm', '@', 'i', '1'}) {
    int w = font.widths[code];
    ASSERT_LE(w, 18) << char(code);
    // the game draws the cell from trunc((32 - w) / 2) on and the next glyph w pixels later
    int boxLeft = (32 - w) / 2;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        size_t at = (size_t((code / 16) * 32 + y) * 512 + (code % 16) * 32 + x) * 4;
        if (font.sheet.rgba[at + 3] > 128) {
          // With w = 18 the box starts at column 7 and covers 7 to 24, so ink may reach 6 to 25,
          // one pixel over on either side.
          EXPECT_GE(x, boxLeft - 1) << char(code);
          EXPECT_LE(x, boxLeft + w) << char(code);
        }
      }
  }
  // W must fill the cap exactly while i stays below it, which shows that the cap is a limit and
  // not a fixed width.
  EXPECT_EQ(font.widths['W'], 18);
  EXPECT_LT(font.widths['i'], 18);
}

// An icon file starts with a 6-byte header holding type 1 at byte 2 and the image count at byte 4.
// Directory entries of 16 bytes follow, so they begin at 6 and 22, each opening with its width.
TEST(Icon, WritesOneBitmapPerSize) {
  std::vector<Picture> images;
  for (int n : {16, 32}) {
    Picture p;
    p.width = p.height = n;
    p.rgba.assign(size_t(n) * n * 4, 0xff);
    images.push_back(p);
  }
  std::vector<uint8_t> ico;
  std::string error;
  ASSERT_TRUE(ICO_Write(images, ico, error)) << error;
  EXPECT_EQ(ico[2], 1);
  EXPECT_EQ(ico[4], 2);
  EXPECT_EQ(ico[6], 16);
  EXPECT_EQ(ico[22], 32);
  uint32_t size32, offset32;
  // An entry holds its data size at byte 8 and its data offset at byte 12. They are copied out
  // because these positions are not guaranteed to be aligned for a uint32_t.
  std::memcpy(&size32, &ico[22 + 8], 4);
  std::memcpy(&offset32, &ico[22 + 12], 4);
  EXPECT_EQ(size_t(offset32) + size32, ico.size());
  // That is 40 + 4096 + 128 = 4264 bytes; a mask row has one bit per pixel, so 32 pixels take 4
  // bytes.
  EXPECT_EQ(size32, 40u + 32 * 32 * 4 + 32 * 4);  // header, colours, mask rows of 4 bytes
  // An image that is not square has to be refused.
  images[1].height = 31;
  EXPECT_FALSE(ICO_Write(images, ico, error));
}

}  // namespace
