#pragma once
// Writes the font's metrics ("GameFont.dat"): 255 bytes, byte i the width in
// pixels of the glyph of character code i.
#include <cstdint>
#include <string>
#include <vector>

enum : uint32_t { FM_GLYPH_COUNT = 255, FM_CELL_SIZE = 32 };

// Widths above the 32-pixel cell are refused.
bool FM_Write(const std::vector<uint8_t>& widths, std::vector<uint8_t>& out, std::string* error = nullptr);
