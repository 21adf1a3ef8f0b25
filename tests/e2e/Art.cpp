#include "tests/e2e/Art.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/PL_Image.h"

namespace {

const int kTolerance = 48;
const int kGlyphCell = 32;

bool Close(uint32_t screen, const uint8_t* rgba) {
    return std::abs(int(screen >> 16 & 0xFF) - rgba[0]) <= kTolerance &&
           std::abs(int(screen >> 8 & 0xFF) - rgba[1]) <= kTolerance &&
           std::abs(int(screen & 0xFF) - rgba[2]) <= kTolerance;
}

uint32_t ScreenAt(const Screenshot& shot, const ScreenMap& map, double backX, double backY) {
    return shot.at(map.x(backX) - map.window.x, map.y(backY) - map.window.y);
}

}  // namespace

Picture ART_Load(const std::string& pngPath) {
    Picture picture;
    std::ifstream in(pngPath, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    PL_Image image;
    if (bytes.empty() || !PL_DecodePng(bytes.data(), bytes.size(), image)) return picture;
    picture.width = int(image.width);
    picture.height = int(image.height);
    picture.rgba.assign(image.pixels, image.pixels + size_t(image.width) * image.height * 4);
    PL_FreeImage(image);
    return picture;
}

double ART_Match(const Screenshot& shot, const ScreenMap& map, const Picture& picture, int backX, int backY) {
    int opaque = 0, same = 0;
    // Pixel centres, so a scaled picture is compared where filtering leaves it alone.
    for (int y = 1; y + 1 < picture.height; y += 2)
        for (int x = 1; x + 1 < picture.width; x += 2) {
            const uint8_t* p = &picture.rgba[(size_t(y) * picture.width + x) * 4];
            if (p[3] != 255) continue;
            ++opaque;
            if (Close(ScreenAt(shot, map, backX + x + 0.5, backY + y + 0.5), p)) ++same;
        }
    return opaque ? double(same) / opaque : 0.0;
}

uint32_t ART_MeanColour(const Screenshot& shot, const ScreenMap& map, int backX, int backY, int width, int height) {
    uint64_t r = 0, g = 0, b = 0, n = 0;
    for (int y = map.y(backY); y < map.y(backY + height); ++y)
        for (int x = map.x(backX); x < map.x(backX + width); ++x) {
            uint32_t c = shot.at(x - map.window.x, y - map.window.y);
            r += c >> 16 & 0xFF;
            g += c >> 8 & 0xFF;
            b += c & 0xFF;
            ++n;
        }
    if (!n) return 0;
    return uint32_t(r / n) << 16 | uint32_t(g / n) << 8 | uint32_t(b / n);
}

int ART_ReadNumber(const Screenshot& shot, const ScreenMap& map, const Picture& background, const Picture& font,
                   int boxX, int boxY, int textLeft, int textTop, int textRight, int textBottom) {
    if (background.empty() || font.width != 16 * kGlyphCell) return -1;
    // Text pixels: where the screen differs from the box's own picture.
    const int top = textTop + (textBottom - textTop - kGlyphCell) / 2;
    auto isText = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= background.width || y >= background.height) return false;
        const uint8_t* p = &background.rgba[(size_t(y) * background.width + x) * 4];
        return !Close(ScreenAt(shot, map, boxX + x + 0.5, boxY + y + 0.5), p);
    };
    // Each digit's glyph as the cells of the sheet hold it (alpha above half).
    auto glyphScore = [&](int digit, int left) {
        const int code = '0' + digit, cellX = (code % 16) * kGlyphCell, cellY = (code / 16) * kGlyphCell;
        int hits = 0, misses = 0;
        for (int y = 0; y < kGlyphCell; ++y)
            for (int x = 0; x < kGlyphCell; ++x) {
                bool ink = font.rgba[(size_t(cellY + y) * font.width + cellX + x) * 4 + 3] > 128;
                bool seen = isText(left + x, top + y);
                if (ink && seen) ++hits;
                if (ink != seen && ink) ++misses;
            }
        return hits - 2 * misses;
    };
    std::string digits;
    for (int left = textLeft - kGlyphCell / 2; left < textRight;) {
        int best = -1, bestScore = 12;
        for (int d = 0; d <= 9; ++d) {
            int s = glyphScore(d, left);
            if (s > bestScore) {
                bestScore = s;
                best = d;
            }
        }
        // A glyph found here; the next one starts at least a few pixels on.
        if (best >= 0 && glyphScore(best, left + 1) <= bestScore) {
            digits += char('0' + best);
            left += 6;
        } else {
            ++left;
        }
    }
    if (digits.empty() || digits.size() > 6) return -1;
    return std::atoi(digits.c_str());
}
