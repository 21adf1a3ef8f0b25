// Icon files (".ico"): one 32-bit BGRA bitmap image per size, each with the
// usual 1-bit mask after the colour rows.
#pragma once

#include "tools/mkdata/ArtKit.h"

#include <cstdint>
#include <string>
#include <vector>

// Pictures must be square, 1 … 256 pixels. Fails with a message otherwise.
bool ICO_Write(const std::vector<Picture>& images, std::vector<uint8_t>& out, std::string& error);
