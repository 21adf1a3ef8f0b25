/*
 * Decodes integers, floats and text from a panel file held in memory, refusing any read that would
 * run past its size.
 */
#include "ui/UI_Record.h"

#include <cstring>

int32_t PanelRecord::readInt(uint32_t offset) const {
    if (!holds(offset + 4)) return 0;
    uint32_t value = 0;
    // Builds the value from the highest byte down, so the file is little-endian whatever the host:
    // 2C 01 00 00 gives 300.
    for (int i = 3; i >= 0; --i) value = (value << 8) | bytes[offset + i];
    return int32_t(value);
}

float PanelRecord::readFloat(uint32_t offset) const {
    uint32_t raw = uint32_t(readInt(offset));
    float value;
    std::memcpy(&value, &raw, 4);
    return value;
}

void PanelRecord::readText(uint32_t offset, uint32_t width, char* out) const {
    std::memset(out, 0, width);
    if (!holds(offset + width)) return;
    for (uint32_t i = 0; i + 1 < width && bytes[offset + i] != 0; ++i) out[i] = char(bytes[offset + i]);
}

bool PanelRecord::fieldEquals(uint32_t offset, const char* literal, uint32_t count) const {
    return holds(offset + count) && std::memcmp(bytes + offset, literal, count) == 0;
}
