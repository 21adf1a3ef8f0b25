/*
 * Accepts exactly 255 widths of at most 32 and copies them unchanged; the checks come first, so a
 * refusal leaves out as it was.
 */
#include "tools/lib/FontMetrics.h"

bool FM_Write(const std::vector<uint8_t>& widths, std::vector<uint8_t>& out, std::string* error) {
    if (widths.size() != FM_GLYPH_COUNT) {
        if (error) *error = "needs exactly 255 widths";
        return false;
    }
    for (uint8_t width : widths) {
        if (width > FM_CELL_SIZE) {
            if (error) *error = "a width exceeds the 32-pixel cell";
            return false;
        }
    }
    out = widths;
    return true;
}
