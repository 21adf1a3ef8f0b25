#pragma once
// RGBA8 pixels (rows top to bottom) → PNG file bytes.
#include <cstdint>
#include <string>
#include <vector>

bool PNGW_Write(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba, std::vector<uint8_t>& out,
                std::string* error = nullptr);
// One colour 0xAARRGGBB (alpha as an opacity, as in the file) over the whole picture.
std::vector<uint8_t> PNGW_Solid(uint32_t width, uint32_t height, uint32_t argb);
