#include "graphics/GS_Text.h"

#include <cstdio>
#include <cstring>

#include "core/Log.h"
#include "core/Mem.h"
#include "core/Result.h"
#include "files/FS_DataFile.h"
#include "graphics/GS_Internal.h"
#include "platform/PL_Draw.h"
#include "platform/PL_Texture.h"

struct FontRecord {
    int32_t id;
    int32_t useCount;
    // May belong to several fonts at once, so it is given back through m_gsReleaseGlyphs and not
    // released directly.
    PL_Texture* glyphs;
    uint8_t widths[255];
    char name[101];
};

namespace {

const int32_t kCell = 32;
// Every text-showing control loads a font of its own.
const int32_t kMaxFonts = 256;

// Packed: entries 0 to count - 1 are in use, in loading order.
struct FontList {
    FontRecord* fonts[kMaxFonts];
    int32_t count;
};

// Fonts made from one glyph file share its texture.
struct GlyphSheet {
    char file[101];
    PL_Texture* texture;
    int32_t users;
    int32_t set;       // the art set its texels came from; 0 after a reset of a larger one
    bool refusalTold;  // the device's refusal at the first draw is in the log
};

FontList* m_list = nullptr;
GlyphSheet m_sheets[kMaxFonts];
// Advances on successful loads only and is not reset by a shutdown, so ids go on rising after a
// restart of the text system.
int32_t m_nextId = 0;
uint8_t m_red = 255, m_green = 255, m_blue = 255;

// By address, so a stale copy of a released font is never read.
int32_t m_gsFindFont(const FontRecord* font) {
    if (!m_list || !font) return -1;
    for (int32_t i = 0; i < m_list->count; ++i)
        if (m_list->fonts[i] == font) return i;
    return -1;
}

// Takes one user off the sheet holding this texture; only the last user releases the texture
// itself. With two fonts on one file, the first release leaves users at 1 and the glyphs stay
// usable.
void m_gsReleaseGlyphs(PL_Texture* glyphs) {
    if (!glyphs) return;
    for (GlyphSheet& sheet : m_sheets)
        if (sheet.users > 0 && sheet.texture == glyphs) {
            if (--sheet.users == 0) {
                PL_ReleaseTexture(sheet.texture);
                sheet = GlyphSheet{};
            }
            return;
        }
    // One nobody shares.
    PL_ReleaseTexture(glyphs);
}

// The texture of a glyph file already loaded, with one more user; null when none is.
PL_Texture* m_gsShareGlyphs(const char* glyphName) {
    for (GlyphSheet& sheet : m_sheets)
        if (sheet.users > 0 && strcmp(sheet.file, glyphName) == 0) {
            ++sheet.users;
            return sheet.texture;
        }
    return nullptr;
}

void m_gsKeepGlyphs(const char* glyphName, PL_Texture* glyphs) {
    for (GlyphSheet& sheet : m_sheets)
        if (sheet.users == 0) {
            // A name too long to keep is simply not shared.
            if (strlen(glyphName) >= sizeof sheet.file) return;
            strcpy(sheet.file, glyphName);
            sheet.texture = glyphs;
            sheet.users = 1;
            sheet.set = 1;
            sheet.refusalTold = false;
            return;
        }
}

// The index must be a valid one. The glyphs go first because their pointer is read from the
// record; the later fonts then move down one place, which keeps the list packed and in order.
void m_gsFreeFont(int32_t index) {
    FontRecord* font = m_list->fonts[index];
    m_gsReleaseGlyphs(font->glyphs);
    MEM_FREE(font);
    for (int32_t i = index + 1; i < m_list->count; ++i) m_list->fonts[i - 1] = m_list->fonts[i];
    --m_list->count;
}

// Codes without a width (255 and beyond the table) take no room.
int32_t m_gsWidth(const FontRecord* font, uint8_t code) { return code < 255 ? font->widths[code] : 0; }

void m_gsNameFont(FontRecord* font, const char* glyphName) {
    snprintf(font->name, sizeof font->name, "%s", glyphName);
    // Cuts at the last dot only: "a.b.png" becomes "a.b".
    if (char* dot = strrchr(font->name, '.')) *dot = '\0';
}

bool m_gsLoadGlyphs(FontRecord* font, const char* glyphName) {
    font->glyphs = m_gsShareGlyphs(glyphName);
    if (font->glyphs) {
        m_gsNameFont(font, glyphName);
        return true;
    }
    // At 1×, whichever set is drawn: that picture is checked at the load. A larger set's comes at the first draw.
    DataFileHandle entry = nullptr;
    uint8_t* bytes = nullptr;
    bool ok = false;
    PL_PngJob ahead = 0;
    if (FD_ReadEntry(glyphName, &entry, &bytes, m_gsPictureEntry(&ahead, true), "glyph file %s", glyphName) != RESULT_OK)
        return false;
    font->glyphs = m_gsCreateDeviceTexture(ahead, bytes, FD_GetFileSize(entry), 0, 0, PL_POOL_MANAGED,
                                           FD_GetFileScale(entry));
    if (!font->glyphs) {
        LOG_Write(LOG_ERROR | LOG_FILE, "creating texture from %s failed\n", glyphName);
    } else {
        m_gsKeepGlyphs(glyphName, font->glyphs);
        m_gsNameFont(font, glyphName);
        ok = true;
    }
    m_gsCloseEntry(entry);
    return ok;
}

bool m_gsLoadMetrics(FontRecord* font, const char* metricsName) {
    DataFileHandle entry = nullptr;
    uint8_t* bytes = nullptr;
    if (FD_ReadEntry(metricsName, &entry, &bytes, {}, "metrics file %s", metricsName) != RESULT_OK) return false;
    // A short entry leaves the remaining widths at 0.
    uint32_t size = FD_GetFileSize(entry);
    memcpy(font->widths, bytes, size < sizeof font->widths ? size : sizeof font->widths);
    FD_CloseFile(entry);
    return true;
}

}  // namespace

namespace {
// The sheet's texels from the set in use. A larger set's are decoded on a worker while the frame
// that first draws it goes unshown, and kept only until the device has them. One that cannot be
// read there keeps the texels it has: the same glyphs, less sharp.
void m_gsFollowArtSet(GlyphSheet& sheet) {
    const int32_t set = m_gsGetArtSet();
    if (sheet.set == set) return;
    bool queuedNow = false;
    if (set > 1 && m_gsDecodeAhead(sheet.file, &queuedNow) && queuedNow) {
        m_gsNoteFrameIncomplete();
        return;
    }
    DataFileHandle entry = nullptr;
    uint8_t* bytes = nullptr;
    PL_Image image;
    PL_PngJob ahead = 0;
    bool decoded = false;
    if (m_gsOpenPicture(sheet.file, &entry) == RESULT_OK) {
        ahead = m_gsTakeAhead(entry);
        decoded = ahead ? PL_TakeDecodedPng(ahead, image)
                        : FD_MapFile(entry, &bytes) == RESULT_OK && PL_DecodePng(bytes, FD_GetFileSize(entry), image);
    }
    const int32_t scale = FD_GetFileScale(entry);
    if (decoded && PL_ReplaceTexels(sheet.texture, image, uint32_t(scale))) {
        PL_KeepTexelsAfterSending(sheet.texture, scale == 1);
        sheet.refusalTold = false;  // other texels: the device may refuse them anew
    } else if (set > 1)
        LOG_Write(LOG_WARNING | LOG_FILE, "glyph file %s drawn from its 1x picture: the larger one could not be used\n",
                  sheet.file);
    PL_FreeImage(image);
    m_gsCloseEntry(entry);
    sheet.set = set;
}

GlyphSheet* m_gsFindSheet(const PL_Texture* glyphs) {
    for (GlyphSheet& sheet : m_sheets)
        if (sheet.users > 0 && sheet.texture == glyphs) return &sheet;
    return nullptr;
}
}  // namespace

void m_gsReloadGlyphSheets() {
    for (GlyphSheet& sheet : m_sheets) sheet.set = 0;
}

void m_gsTellRefusedGlyphSheets() {
    for (GlyphSheet& sheet : m_sheets) {
        if (sheet.users == 0 || sheet.refusalTold || !PL_IsTextureRefused(sheet.texture)) continue;
        LOG_Write(LOG_ERROR | LOG_FILE, "creating texture from %s failed\n", sheet.file);
        sheet.refusalTold = true;
    }
}

void GS_StartupTextSystem() {
    if (m_list) return;
    m_list = static_cast<FontList*>(MEM_ALLOC(sizeof(FontList)));
    if (m_list) memset(m_list, 0, sizeof *m_list);
}

void GS_ShutdownTextSystem() {
    if (!m_list) return;
    if (m_list->count > 0)
        LOG_Write(LOG_ERROR | LOG_FILE, "%d %s not released\n", m_list->count, m_list->count == 1 ? "font" : "fonts");
    // Freeing index 0 moves the next font into its place, so the loop ends when the list is empty.
    while (m_list->count > 0) {
        LOG_Write(LOG_MESSAGE | LOG_FILE, "releasing %s id:%d\n", m_list->fonts[0]->name, m_list->fonts[0]->id);
        m_gsFreeFont(0);
    }
    MEM_FREE(m_list);
    m_list = nullptr;
}

int32_t GS_LoadFont(const char* glyphName, const char* metricsName, Font* font) {
    if (!glyphName || !metricsName || !font || !m_list) return RESULT_FAILED;
    if (m_list->count == kMaxFonts) {
        LOG_Write(LOG_ERROR | LOG_FILE, "too many fonts, loading %s failed\n", glyphName);
        return RESULT_FAILED;
    }
    FontRecord* record = static_cast<FontRecord*>(MEM_ALLOC(sizeof(FontRecord)));
    if (!record) return RESULT_FAILED;
    memset(record, 0, sizeof *record);
    record->id = m_nextId;
    // The glyphs load first and the metrics only if that worked. When the metrics fail, the glyph
    // user just added is taken back below; when the glyphs fail, the pointer is null and nothing
    // is released.
    if (!m_gsLoadGlyphs(record, glyphName) || !m_gsLoadMetrics(record, metricsName)) {
        m_gsReleaseGlyphs(record->glyphs);
        MEM_FREE(record);
        return RESULT_FAILED;
    }
    record->useCount = 1;
    // Listed only when complete, so m_gsFindFont cannot return a half-loaded font.
    m_list->fonts[m_list->count++] = record;
    *font = record;
    ++m_nextId;
    return RESULT_OK;
}

void GS_ReleaseFont(Font* font) {
    if (!font) return;
    int32_t index = m_gsFindFont(*font);
    if (index < 0) return;
    FontRecord* record = m_list->fonts[index];
    if (record->useCount > 1) {
        --record->useCount;
        return;
    }
    m_gsFreeFont(index);
    *font = nullptr;
}

void GS_RenderText(Font font, const char* text, const GS_Rect& rect) {
    if (m_gsFindFont(font) < 0 || !text) return;
    if (GlyphSheet* sheet = m_gsFindSheet(font->glyphs)) m_gsFollowArtSet(*sheet);
    PL_SetTexture(font->glyphs);
    m_gsForgetBoundTexture();
    size_t length = strlen(text);
    if (length == 0) return;

    int32_t* advances = static_cast<int32_t*>(MEM_ALLOC(length * sizeof(int32_t)));
    if (!advances) return;
    const uint8_t* codes = reinterpret_cast<const uint8_t*>(text);
    int32_t lineWidth = 0;
    for (size_t i = 0; i < length; ++i) {
        int32_t w = m_gsWidth(font, codes[i]);
        // Each glyph is centred in its cell; advances lay the visible glyphs edge to edge.
        if (i == 0) {
            advances[i] = int32_t(-(kCell - w) * 0.5);
        } else {
            int32_t before = m_gsWidth(font, codes[i - 1]);
            advances[i] = int32_t((kCell - before) * 0.5) + before - int32_t((kCell - w) * 0.5);
        }
        lineWidth += w;
    }
    // Wider than the rectangle's own type: a panel may give any coordinates.
    const int64_t left = int64_t(rect.left) + (int64_t(rect.right) - rect.left - lineWidth) / 2;
    const int64_t top = int64_t(rect.top) + (int64_t(rect.bottom) - rect.top - kCell) / 2;

    uint32_t colour = (uint32_t(m_red) << 16) | (uint32_t(m_green) << 8) | m_blue;
    PL_Vertex quad[4];
    float pen = float(left);
    for (size_t i = 0; i < length; ++i) {
        pen += float(advances[i]);
        int32_t row = codes[i] / 16, column = codes[i] - 16 * row;
        const float xs[4] = {pen, pen + kCell, pen, pen + kCell};
        const float ys[4] = {float(top), float(top), float(top + kCell), float(top + kCell)};
        const float us[4] = {column * 0.0625f, (column + 1) * 0.0625f, column * 0.0625f, (column + 1) * 0.0625f};
        const float vs[4] = {row * 0.0625f, row * 0.0625f, (row + 1) * 0.0625f, (row + 1) * 0.0625f};
        for (int k = 0; k < 4; ++k) quad[k] = PL_Vertex{xs[k], ys[k], 0.0f, 1.0f, colour, us[k], vs[k]};
        PL_DrawQuad(quad);
    }
    MEM_FREE(advances);
}

void GS_RenderNumber(Font font, const int32_t& value, const GS_Rect& rect) {
    char digits[101];
    snprintf(digits, sizeof digits, "%d", value);
    GS_RenderText(font, digits, rect);
}

// Clamped before narrowing, as 256 would otherwise wrap to 0. The level applies to all text drawn
// afterwards, whatever its font.
void GS_SetTextRed(int32_t level) { m_red = uint8_t(m_gsClampLevel(level)); }
void GS_SetTextGreen(int32_t level) { m_green = uint8_t(m_gsClampLevel(level)); }
void GS_SetTextBlue(int32_t level) { m_blue = uint8_t(m_gsClampLevel(level)); }

void GS_SetTextBrightness(int32_t level) {
    GS_SetTextRed(level);
    GS_SetTextGreen(level);
    GS_SetTextBlue(level);
}

uint32_t GS_GetTextColour() { return (uint32_t(m_red) << 16) | (uint32_t(m_green) << 8) | m_blue; }

// The lookup comes before the read, so a released or null font gives -1.
int32_t GS_GetFontId(Font font) { return m_gsFindFont(font) >= 0 ? font->id : -1; }
int32_t GS_GetFontCount() { return m_list ? m_list->count : 0; }
