/*
 * Pushes a brightness level or a single colour component straight into the vertex colours of the
 * occupied sprite slots and into the text. Only the brightness is remembered here, so a sprite
 * loaded later starts white until the next call reaches it.
 */
#include "graphics/GS_Effects.h"

#include "graphics/GS_Internal.h"
#include "graphics/GS_Text.h"

namespace {

int32_t m_brightness = 255;

}  // namespace

int32_t m_gsClampLevel(int32_t level) { return level < 0 ? 0 : level > 255 ? 255 : level; }

void GS_ChangeBrightness(int32_t step) {
    // Widened so a huge step cannot wrap around before the clamp.
    int64_t sum = int64_t(m_brightness) + step;
    m_brightness = sum < 0 ? 0 : sum > 255 ? 255 : int32_t(sum);
    m_gsSetAllSpriteBrightness(m_brightness);
    GS_SetTextBrightness(m_brightness);
}

int32_t GS_GetBrightness() { return m_brightness; }

void GS_SetRed(int32_t level) {
    // Level 300 clamps to 255 and becomes 0x00FF0000.
    m_gsSetAllSpriteColourBits(0x00FF0000u, uint32_t(m_gsClampLevel(level)) << 16);
    GS_SetTextRed(level);
}

void GS_SetGreen(int32_t level) {
    m_gsSetAllSpriteColourBits(0x0000FF00u, uint32_t(m_gsClampLevel(level)) << 8);
    GS_SetTextGreen(level);
}

void GS_SetBlue(int32_t level) {
    m_gsSetAllSpriteColourBits(0x000000FFu, uint32_t(m_gsClampLevel(level)));
    GS_SetTextBlue(level);
}
