/*
 * Measures how well a screenshot shows known pictures, and reads numbers off it. Pictures are
 * decoded from PNG into RGBA bytes, and the comparisons walk them in back-buffer coordinates,
 * which the screen map turns into screenshot pixels. The two match functions return a share from 0
 * to 1, counted over sampled opaque pixels with one colour tolerance. The number reader instead
 * slides digit shapes from the font sheet along a text box and keeps the best fits. Nothing is
 * stored between calls.
 */
#include "tests/e2e/Art.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/PL_Image.h"

namespace {

const int kTolerance = 48;
const int kGlyphCell = 32;

// The screen value is packed as 0xRRGGBB and the picture is bytes in R, G, B order. Each channel
// must be within 48 on its own, so 200 against 248 passes and 249 does not. Alpha is ignored, so
// callers filter on it first.
bool Close(uint32_t screen, const uint8_t* rgba) {
    return std::abs(int(screen >> 16 & 0xFF) - rgba[0]) <= kTolerance &&
           std::abs(int(screen >> 8 & 0xFF) - rgba[1]) <= kTolerance &&
           std::abs(int(screen & 0xFF) - rgba[2]) <= kTolerance;
}

// Subtracting the window's origin turns the mapped position into the screenshot's own coordinates.
uint32_t ScreenAt(const Screenshot& shot, const ScreenMap& map, double backX, double backY) {
    return shot.at(map.x(backX) - map.window.x, map.y(backY) - map.window.y);
}

}  // namespace

// A file that is missing, empty or not decodable gives an empty picture, which callers can test
// with empty().
Picture ART_Load(const std::string& pngPath) {
    Picture picture;
    std::ifstream in(pngPath, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    PL_Image image;
    if (bytes.empty() || !PL_DecodePng(bytes.data(), bytes.size(), image)) return picture;
    picture.width = int(image.width);
    picture.height = int(image.height);
    // The pixels are copied before PL_FreeImage releases the decoded image, so the result owns its
    // data.
    picture.rgba.assign(image.pixels, image.pixels + size_t(image.width) * image.height * 4);
    PL_FreeImage(image);
    return picture;
}

// Samples every second row and column from 1 and leaves out the outermost edge: a 6 by 6 picture
// is tested at 1 and 3 each way, four pixels in all. With no opaque sample the result is 0.
double ART_Match(const Screenshot& shot, const ScreenMap& map, const Picture& picture, int backX, int backY) {
    int opaque = 0, same = 0;
    // Pixel centres, so a scaled picture is compared where filtering leaves it alone.
    for (int y = 1; y + 1 < picture.height; y += 2)
        for (int x = 1; x + 1 < picture.width; x += 2) {
            const uint8_t* p = &picture.rgba[(size_t(y) * picture.width + x) * 4];
            // Partly transparent pixels would show a blend with whatever lies behind them, so they
            // cannot be compared.
            if (p[3] != 255) continue;
            ++opaque;
            if (Close(ScreenAt(shot, map, backX + x + 0.5, backY + y + 0.5), p)) ++same;
        }
    return opaque ? double(same) / opaque : 0.0;
}

double ART_MatchWhereDiffers(const Screenshot& shot, const ScreenMap& map, const Picture& picture, const Picture& other,
                             int backX, int backY) {
    // One byte offset indexes both pictures, so their sizes must agree.
    if (other.width != picture.width || other.height != picture.height) return 0.0;
    int differing = 0, same = 0;
    for (int y = 1; y + 1 < picture.height; y += 2)
        for (int x = 1; x + 1 < picture.width; x += 2) {
            const size_t at = (size_t(y) * picture.width + x) * 4;
            const uint8_t* p = &picture.rgba[at];
            const uint8_t* o = &other.rgba[at];
            // The other picture's pixel is packed like a screen value so that Close can compare
            // the two pictures. A channel of 100 against 140 counts as equal and is skipped; 100
            // against 160 counts as differing.
            if (p[3] != 255 || o[3] != 255 || Close(uint32_t(o[0]) << 16 | uint32_t(o[1]) << 8 | o[2], p)) continue;
            ++differing;
            if (Close(ScreenAt(shot, map, backX + x + 0.5, backY + y + 0.5), p)) ++same;
        }
    return differing ? double(same) / differing : 0.0;
}

uint32_t ART_MeanColour(const Screenshot& shot, const ScreenMap& map, int backX, int backY, int width, int height) {
    uint64_t r = 0, g = 0, b = 0, n = 0;
    // Both corners are mapped first, so at a larger scale every covered screen pixel enters the
    // mean. The right and bottom edges are excluded.
    for (int y = map.y(backY); y < map.y(backY + height); ++y)
        for (int x = map.x(backX); x < map.x(backX + width); ++x) {
            uint32_t c = shot.at(x - map.window.x, y - map.window.y);
            r += c >> 16 & 0xFF;
            g += c >> 8 & 0xFF;
            b += c & 0xFF;
            ++n;
        }
    // An empty rectangle returns 0, the same value as black, and avoids dividing by zero.
    if (!n) return 0;
    return uint32_t(r / n) << 16 | uint32_t(g / n) << 8 | uint32_t(b / n);
}

int ART_ReadNumber(const Screenshot& shot, const ScreenMap& map, const Picture& background, const Picture& font,
                   int boxX, int boxY, int textLeft, int textTop, int textRight, int textBottom) {
    if (background.empty() || font.width != 16 * kGlyphCell) return -1;
    // The weights add up to 10, so the result stays within 0 to 255; (200, 100, 50) gives 125.
    auto luminance = [](uint32_t r, uint32_t g, uint32_t b) { return int(r * 3 + g * 6 + b) / 10; };
    // Light strokes over the dark field of a text box: pixels clearly brighter than the box's own picture.
    const int top = textTop + (textBottom - textTop - kGlyphCell) / 2;
    auto seen = [&](int x, int y) {
        // Positions outside the box's picture count as unlit, which lets a digit cell hang over
        // the edge.
        if (x < 0 || y < 0 || x >= background.width || y >= background.height) return false;
        const uint8_t* p = &background.rgba[(size_t(y) * background.width + x) * 4];
        uint32_t c = ScreenAt(shot, map, boxX + x + 0.5, boxY + y + 0.5);
        return luminance(c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF) - luminance(p[0], p[1], p[2]) > 64;
    };
    // The bright strokes of each digit's cell in the sheet, and how well the screen shows them at left.
    auto ink = [&](int digit, int x, int y) {
        const int code = '0' + digit;
        // The digit 7 is code 55, so its cell is row 3, column 7, starting at pixel (224, 96).
        const uint8_t* t = &font.rgba[(size_t((code / 16) * kGlyphCell + y) * font.width + (code % 16) * kGlyphCell + x) * 4];
        return luminance(t[0], t[1], t[2]) * t[3] / 255 > 128;
    };
    // Ink found on screen counts for the digit; ink missing and strokes that do not belong count
    // against it. With 60 ink pixels, 54 found, 6 missing and 4 extra, the score is 54 - 10 = 44.
    // Only columns between the digit's own outermost strokes are checked for extras, so
    // neighbouring digits do not lower it.
    auto score = [&](int digit, int left, int& inkCount) {
        int hits = 0, wrong = 0, minX = kGlyphCell, maxX = -1;
        inkCount = 0;
        for (int y = 0; y < kGlyphCell; ++y)
            for (int x = 0; x < kGlyphCell; ++x)
                if (ink(digit, x, y)) {
                    ++inkCount;
                    minX = x < minX ? x : minX;
                    maxX = x > maxX ? x : maxX;
                    if (seen(left + x, top + y)) ++hits;
                    else ++wrong;
                }
        // Strokes on screen inside the glyph's width that the glyph does not have.
        for (int y = 0; y < kGlyphCell; ++y)
            for (int x = minX; x <= maxX; ++x)
                if (!ink(digit, x, y) && seen(left + x, top + y)) ++wrong;
        return hits - wrong;
    };
    std::string digits;
    // The scan starts half a cell early because a digit is drawn inside a wider cell, with empty
    // columns before its first stroke.
    for (int left = textLeft - kGlyphCell / 2; left < textRight;) {
        int best = -1, bestScore = 0, bestInk = 0;
        for (int d = 0; d <= 9; ++d) {
            int inkCount = 0, s = score(d, left, inkCount);
            // A digit needs at least 60 percent of its ink as net score, so 44 of 60 qualifies. On
            // a tie the lower digit stays.
            if (s > bestScore && s * 10 >= inkCount * 6) {
                bestScore = s;
                best = d;
                bestInk = inkCount;
            }
        }
        int nextInk = 0;
        // If the same digit fits better one pixel further right, this position is passed over and
        // the next step tries that one.
        if (best >= 0 && score(best, left + 1, nextInk) <= bestScore) {
            digits += char('0' + best);
            // The jump of 8 keeps the strokes just read from matching again at the next few
            // positions.
            left += 8;
        } else {
            ++left;
        }
        (void)bestInk;
    }
    // At most six digits are accepted, so the value stays within 999999 and fits an int. Leading
    // zeros vanish in the conversion: 007 reads as 7.
    if (digits.empty() || digits.size() > 6) return -1;
    return std::atoi(digits.c_str());
}
