// The game's bitmap font: a 512 x 512 sheet of 16 x 16 cells of 32 x 32
// pixels, character c in column c % 16 and row c / 16, each glyph centred
// horizontally in its cell; plus the 255 glyph widths (codes 0 … 254).
// Glyphs are white with a dark rim, so the text reads on any background
// and takes the text colour the game multiplies in.
#pragma once

#include "tools/mkdata/ArtKit.h"

#include <array>
#include <cstdint>
#include <string>

struct FontSheet {
  Picture sheet;
  std::array<uint8_t, 255> widths{};
};

// Glyphs wider than maxWidth (spacing included) are squeezed sideways to it, so a
// face can keep its size while the widest letters fit the game's fixed cells.
// Fails when a glyph would not fit its cell.
bool FNT_Render(Face face, double pixelSize, FontSheet& out, std::string& error, int maxWidth = 32);
