/*
 * Validates a sprite description, then copies its fields to the SPR_ offsets of a zeroed buffer
 * sized for the cell list. The buffer replaces the caller's vector only after the last field is
 * in.
 */
#include "tools/lib/SpriteWriter.h"

#include <cstring>

namespace {

// Has no bounds check; the length tests in SPR_Write and the size of the buffer keep each copy
// inside its field.
void m_sprPut(std::vector<uint8_t>& out, uint32_t offset, const void* value, size_t size) {
    memcpy(out.data() + offset, value, size);
}

bool m_sprFail(std::string* error, const std::string& reason) {
    if (error) *error = reason;
    return false;
}

}  // namespace

bool SPR_Write(const SpriteFile& sprite, std::vector<uint8_t>& out, std::string* error) {
    // Four characters fill bytes 4 to 7, leaving byte 8 as the terminating zero before the name at
    // 9.
    if (sprite.version.size() > 4) return m_sprFail(error, "version longer than 4 characters");
    if (sprite.name.size() >= SPR_NAME_FIELD) return m_sprFail(error, "name longer than 32 characters");
    if (sprite.cells.empty() || sprite.cells.size() > SPR_MAX_CELLS) return m_sprFail(error, "needs 1 to 10 cells");
    for (const std::string& cell : sprite.cells)
        if (cell.empty() || cell.size() >= SPR_NAME_FIELD)
            return m_sprFail(error, "cell name empty or too long: " + cell);

    // Three cells take 66 + 3 * 33 = 165 bytes. The zeros end each shorter text, as no terminator
    // is copied.
    std::vector<uint8_t> bytes(SPR_CELLS_OFFSET + SPR_NAME_FIELD * sprite.cells.size(), 0);
    m_sprPut(bytes, SPR_VERSION_OFFSET, sprite.version.data(), sprite.version.size());
    m_sprPut(bytes, SPR_NAME_OFFSET, sprite.name.data(), sprite.name.size());
    // The format is little-endian, as is every machine the game runs on.
    m_sprPut(bytes, SPR_WIDTH_OFFSET, &sprite.width, 4);
    m_sprPut(bytes, SPR_HEIGHT_OFFSET, &sprite.height, 4);
    m_sprPut(bytes, SPR_X_OFFSET, &sprite.x, 4);
    m_sprPut(bytes, SPR_Y_OFFSET, &sprite.y, 4);
    m_sprPut(bytes, SPR_DELAY_OFFSET, &sprite.frameDelay, 4);
    // Converted first because the field is 4 bytes, while size_t is often 8.
    int32_t count = int32_t(sprite.cells.size());
    m_sprPut(bytes, SPR_CELL_COUNT_OFFSET, &count, 4);
    for (size_t i = 0; i < sprite.cells.size(); ++i)
        m_sprPut(bytes, uint32_t(SPR_CELLS_OFFSET + SPR_NAME_FIELD * i), sprite.cells[i].data(), sprite.cells[i].size());
    out.swap(bytes);
    return true;
}
