#pragma once
// Writes sprite files (".spr"): a fixed header, then one 33-byte archive name
// per cell. Refuses anything the fields cannot hold.
#include <cstdint>
#include <string>
#include <vector>

struct SpriteFile {
    std::string version = "1000";
    std::string name;
    int32_t width = 0, height = 0;   // the picture's size in pixels
    float x = 0, y = 0;              // initial screen position
    int32_t frameDelay = 0;          // milliseconds per cell, kept with the sprite
    std::vector<std::string> cells;  // 1 … 10 archive names of pictures
};

enum : uint32_t {
    SPR_VERSION_OFFSET = 4,
    SPR_NAME_OFFSET = 9,
    SPR_WIDTH_OFFSET = 42,
    SPR_HEIGHT_OFFSET = 46,
    SPR_X_OFFSET = 50,
    SPR_Y_OFFSET = 54,
    SPR_DELAY_OFFSET = 58,
    SPR_CELL_COUNT_OFFSET = 62,
    SPR_CELLS_OFFSET = 66,
    SPR_NAME_FIELD = 33,
    SPR_MAX_CELLS = 10,
};

bool SPR_Write(const SpriteFile& sprite, std::vector<uint8_t>& out, std::string* error = nullptr);
