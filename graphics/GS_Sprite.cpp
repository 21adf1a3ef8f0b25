/*
 * Loads sprites from data files into a fixed table of slots, keeps each one's screen quad ready,
 * and draws it with the current cell's texture. A handle is the address of a table slot, so the
 * entry points go through m_gsGet to reach the record and do nothing, or return zero or a failure,
 * when it finds none. Position, rotation, alpha and brightness are written straight into the four
 * stored vertices, and a draw just copies them to the device. Draws share one remembered texture
 * binding, which must be forgotten whenever something else changes what the device has bound. The
 * screen effects walk the whole table.
 */
#include "graphics/GS_Sprite.h"

#include <cmath>
#include <cstring>

#include "core/Log.h"
#include "core/Mem.h"
#include "core/Result.h"
#include "files/FS_DataFile.h"
#include "files/FS_Entry.h"
#include "graphics/GS_Internal.h"
#include "graphics/GS_Texture.h"
#include "platform/PL_Draw.h"

namespace {

// Compared as text with the five bytes at kVersionAt; a file with another version is refused
// before its other fields are read.
const char* const kSpriteVersion = "1000";
// Byte offsets in a sprite file.
const uint32_t kVersionAt = 4, kNameAt = 9, kWidthAt = 42, kHeightAt = 46, kXAt = 50, kYAt = 54, kDelayAt = 58,
               kCountAt = 62, kCellsAt = 66, kNameField = 33;

// A slot is null when free. The address of a slot serves as the handle, so records must not be
// moved between slots.
SpriteRecord* m_sprites[GS_SPRITE_SLOTS];
Texture m_bound = nullptr;  // the texture the last sprite draw bound

// Three tests in order: a null handle, an emptied slot, and a record still being loaded. Copies of
// a released handle therefore give null until the slot is taken again; from then on they reach the
// new sprite.
SpriteRecord* m_gsGet(Sprite handle) { return handle && *handle && (*handle)->loaded ? *handle : nullptr; }

// Copied bytewise because the fields sit at offsets such as 42 and 50, which are not multiples of
// four. The caller has checked that offset + 4 lies within the file.
int32_t m_gsReadInt(const uint8_t* bytes, uint32_t offset) {
    int32_t value;
    memcpy(&value, bytes + offset, 4);
    return value;
}

float m_gsReadReal(const uint8_t* bytes, uint32_t offset) {
    float value;
    memcpy(&value, bytes + offset, 4);
    return value;
}

// A text field NUL-terminated within its width, or cut at it.
void m_gsReadText(const uint8_t* bytes, uint32_t offset, uint32_t field, char* out) {
    // out needs field + 1 bytes: a field that fills its whole width has no NUL of its own.
    memcpy(out, bytes + offset, field);
    out[field] = '\0';
}

// The unrotated quad with its top-left corner at (left, top).
void m_gsPlaceQuad(SpriteRecord* sprite, float left, float top) {
    // The size comes from the current cell's texture, not from the width and height in the file,
    // so cell, scale and cellTextures must be set first. Corners run top left, top right, bottom
    // left, bottom right, the order the texture coordinates follow.
    Texture texture = sprite->cellTextures[sprite->cell];
    float w = float(GS_GetTextureWidth(texture)) * sprite->scale;
    float h = float(GS_GetTextureHeight(texture)) * sprite->scale;
    ScreenVertex* q = sprite->quad;
    q[0].x = left;
    q[0].y = top;
    q[1].x = left + w;
    q[1].y = top;
    q[2].x = left;
    q[2].y = top + h;
    q[3].x = left + w;
    q[3].y = top + h;
}

void m_gsFreeSprite(SpriteRecord*& slot) {
    MEM_FREE(slot);
    slot = nullptr;
}

// Everything after the version check; false when the cells could not all be loaded.
int32_t m_gsReadSprite(SpriteRecord* sprite, const char* name, const uint8_t* bytes, uint32_t size) {
    // The count occupies bytes 62 to 65, so it is read only when at least 66 bytes exist. It is
    // bounded before the multiplication, which keeps a negative count from becoming a huge
    // unsigned one. With 3 cells the file needs 66 + 3 × 33 = 165 bytes.
    int32_t count = size >= kCellsAt ? m_gsReadInt(bytes, kCountAt) : 0;
    if (size < kCellsAt || count < 1 || count > GS_SPRITE_CELLS || size < kCellsAt + kNameField * uint32_t(count)) {
        LOG_Write(LOG_ERROR | LOG_FILE, "sprite \"%s\" is damaged: %u bytes, %d cells\n", name, size, count);
        return RESULT_FAILED;
    }
    char field[kNameField + 1];
    m_gsReadText(bytes, kNameAt, kNameField, field);
    strcpy(sprite->name, field);
    sprite->width = m_gsReadInt(bytes, kWidthAt);
    sprite->height = m_gsReadInt(bytes, kHeightAt);
    sprite->frameDelay = m_gsReadInt(bytes, kDelayAt);
    sprite->cellCount = count;
    for (int32_t cell = 0; cell < count; ++cell) {
        m_gsReadText(bytes, kCellsAt + kNameField * uint32_t(cell), kNameField, field);
        Texture texture = nullptr;
        if (GS_LoadTexture(field, &texture, 0, 0) != RESULT_OK) {
            // Only the cells before the failing one hold a texture. The caller frees the record
            // itself.
            for (int32_t done = 0; done < cell; ++done) GS_ReleaseTexture(&sprite->cellTextures[done]);
            LOG_Write(LOG_ERROR | LOG_FILE, "loading sprite cell \"%s\" failed\n", field);
            return RESULT_FAILED;
        }
        // The attachment gets the slot's address and the cell index, which is why the record must
        // already stand in the table here.
        Sprite self = &m_sprites[sprite->slot];
        GS_AttachTexture(texture, self, cell);
    }
    // Scale and cell come before m_gsPlaceQuad, which reads both; a zero scale left from the
    // cleared record would collapse the quad to a point.
    sprite->scale = 1.0f;
    sprite->cell = 0;
    sprite->alpha = 0;
    sprite->x = m_gsReadReal(bytes, kXAt);
    sprite->y = m_gsReadReal(bytes, kYAt);
    m_gsPlaceQuad(sprite, sprite->x, sprite->y);
    const float u[4] = {0, 1, 0, 1}, v[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        sprite->quad[i].z = 0.0f;
        sprite->quad[i].rhw = 1.0f;
        // White with alpha 0, matching the alpha field, until GS_SetSpriteAlpha raises it.
        sprite->quad[i].colour = 0x00FFFFFF;
        sprite->quad[i].u = u[i];
        sprite->quad[i].v = v[i];
    }
    return RESULT_OK;
}

}  // namespace

int32_t GS_LoadSprite(const char* name, Sprite* handle) {
    if (!name || !handle) return RESULT_FAILED;
    *handle = nullptr;
    DataFileHandle entry = nullptr;
    uint8_t* bytes = nullptr;
    const int32_t read = FD_ReadEntry(name, &entry, &bytes, {}, "sprite \"%s\"", name);
    // An entry that could not be opened is told apart from one that failed later.
    if (read != RESULT_OK) return read == RESULT_NOT_OPENED ? RESULT_BAD_ARGUMENT : RESULT_FAILED;
    uint32_t size = FD_GetFileSize(entry);

    // The first free slot is taken. A full table leaves sprite null and so ends in the same
    // failure as a refused allocation.
    int32_t slot = 0;
    while (slot < GS_SPRITE_SLOTS && m_sprites[slot]) ++slot;
    SpriteRecord* sprite = nullptr;
    if (slot < GS_SPRITE_SLOTS) sprite = static_cast<SpriteRecord*>(MEM_ALLOC(sizeof(SpriteRecord)));
    if (!sprite) {
        LOG_Write(LOG_ERROR | LOG_FILE, "no free sprite slot for \"%s\"\n", name);
        m_gsCloseEntry(entry);
        return RESULT_FAILED;
    }
    memset(sprite, 0, sizeof *sprite);
    sprite->slot = slot;
    // Entered in the table before the cells load, since they are attached through this slot;
    // loaded stays 0 until the end, so m_gsGet does not hand the record out yet.
    m_sprites[slot] = sprite;
    *handle = &m_sprites[slot];

    char version[6] = "";
    // The version field ends at 4 + 5 = 9, exactly where the name begins, so this length is enough
    // to read it.
    if (size < kNameAt) {
        LOG_Write(LOG_ERROR | LOG_FILE, "sprite \"%s\" is damaged: %u bytes, %d cells\n", name, size, 0);
        m_gsFreeSprite(m_sprites[slot]);
        m_gsCloseEntry(entry);
        return RESULT_FAILED;
    }
    m_gsReadText(bytes, kVersionAt, 5, version);
    if (strcmp(version, kSpriteVersion) != 0) {
        LOG_Write(LOG_ERROR | LOG_FILE,
                  "sprite version is invalid sprite:\"%s\"file version :\"%s\" system version :\"%s\"\n", name, version,
                  kSpriteVersion);
        m_gsFreeSprite(m_sprites[slot]);
        m_gsCloseEntry(entry);
        return RESULT_BAD_VERSION;
    }
    int32_t result = m_gsReadSprite(sprite, name, bytes, size);
    // Closing unmaps the entry, so bytes must not be used after this.
    m_gsCloseEntry(entry);
    if (result != RESULT_OK) {
        m_gsFreeSprite(m_sprites[slot]);
        return result;
    }
    sprite->loaded = 1;
    return RESULT_OK;
}

void GS_ReleaseSprite(Sprite* handle) {
    if (!handle) return;
    SpriteRecord* sprite = m_gsGet(*handle);
    if (!sprite) return;
    // The texture handles live in the record, so they are released before it is freed.
    for (int32_t cell = 0; cell < sprite->cellCount; ++cell) GS_ReleaseTexture(&sprite->cellTextures[cell]);
    m_gsFreeSprite(m_sprites[sprite->slot]);
    *handle = nullptr;
}

bool GS_IsSpriteLoaded(Sprite handle) { return m_gsGet(handle) != nullptr; }

void GS_SetSpritePosition(Sprite handle, float x, float y) {
    SpriteRecord* sprite = m_gsGet(handle);
    if (!sprite) return;
    sprite->x = x;
    sprite->y = y;
    // The corners are rebuilt unrotated: a turned sprite has to be rotated again after each move.
    m_gsPlaceQuad(sprite, x, y);
}

float GS_GetSpriteX(Sprite handle) {
    SpriteRecord* sprite = m_gsGet(handle);
    return sprite ? sprite->x : 0.0f;
}

float GS_GetSpriteY(Sprite handle) {
    SpriteRecord* sprite = m_gsGet(handle);
    return sprite ? sprite->y : 0.0f;
}

int32_t GS_GetSpriteWidth(Sprite handle) {
    SpriteRecord* sprite = m_gsGet(handle);
    return sprite ? sprite->width : 0;
}

int32_t GS_GetSpriteHeight(Sprite handle) {
    SpriteRecord* sprite = m_gsGet(handle);
    return sprite ? sprite->height : 0;
}

int32_t GS_DrawSprite(Sprite handle) {
    SpriteRecord* sprite = m_gsGet(handle);
    if (!sprite) return RESULT_FAILED;
    Texture texture = sprite->cellTextures[sprite->cell];
    // Only handles are compared. The binding is skipped for consecutive draws of one texture, and
    // m_gsForgetBoundTexture forces it again.
    if (texture != m_bound) {
        PL_SetTexture(GS_GetTexture(texture));
        m_bound = texture;
    }
    PL_Vertex quad[4];
    // The two vertex types are copied as raw bytes; a change to the size of either stops the build
    // here.
    static_assert(sizeof quad == sizeof sprite->quad, "vertex layouts agree");
    memcpy(quad, sprite->quad, sizeof quad);
    return PL_DrawQuad(quad) ? RESULT_OK : RESULT_FAILED;
}

void GS_SetSpriteCell(Sprite handle, int32_t cell) {
    SpriteRecord* sprite = m_gsGet(handle);
    // An index out of range leaves the current cell. The corners are not touched: a cell of
    // another size shows its own only after the quad is next placed.
    if (sprite && cell >= 0 && cell < sprite->cellCount) sprite->cell = cell;
}

int32_t GS_GetSpriteCell(Sprite handle) {
    SpriteRecord* sprite = m_gsGet(handle);
    return sprite ? sprite->cell : 0;
}

int32_t GS_GetSpriteCellCount(Sprite handle) {
    SpriteRecord* sprite = m_gsGet(handle);
    return sprite ? sprite->cellCount : 0;
}

void GS_SetSpriteAlpha(Sprite handle, int32_t alpha) {
    SpriteRecord* sprite = m_gsGet(handle);
    if (!sprite) return;
    // Kept in the record as well, because GS_SetSpriteBrightness rewrites the whole colour and
    // takes alpha from there.
    sprite->alpha = uint8_t(m_gsClampLevel(alpha));
    for (ScreenVertex& vertex : sprite->quad)
        vertex.colour = (vertex.colour & 0x00FFFFFFu) | (uint32_t(sprite->alpha) << 24);
}

void GS_SetSpriteBrightness(Sprite handle, int32_t level) {
    SpriteRecord* sprite = m_gsGet(handle);
    if (!sprite) return;
    uint32_t grey = uint32_t(m_gsClampLevel(level));
    // Alpha 255 and level 128 give 0xFF808080; a tint set earlier is replaced.
    uint32_t colour = (uint32_t(sprite->alpha) << 24) | (grey << 16) | (grey << 8) | grey;
    for (ScreenVertex& vertex : sprite->quad) vertex.colour = colour;
}

void GS_RotateSprite(Sprite handle, float angle, const GS_Point* centre) {
    SpriteRecord* sprite = m_gsGet(handle);
    if (!sprite) return;
    float c = std::cos(angle), s = std::sin(angle);
    int32_t hw = sprite->width / 2, hh = sprite->height / 2;
    float x = sprite->x, y = sprite->y;
    int32_t cx = centre ? centre->x : hw;
    int32_t cy = centre ? centre->y : hh;
    // The quad is laid out with the pivot at the origin, turned, then moved so that the pivot
    // lands on the sprite's middle. The angle is in radians and turns clockwise, as y grows
    // downwards. A 64 × 32 sprite at (100, 50), turned a quarter about its middle, has its
    // top-left corner go from (-32, -16) to (16, -32), then to (148, 34).
    m_gsPlaceQuad(sprite, float(-cx), float(-cy));
    for (ScreenVertex& vertex : sprite->quad) {
        float lx = vertex.x, ly = vertex.y;
        vertex.x = lx * c - ly * s + float(hw) + x;
        vertex.y = lx * s + ly * c + float(hh) + y;
    }
    sprite->angle = angle;
    sprite->centreX = cx;
    sprite->centreY = cy;
}

void GS_SetSpriteScale(Sprite handle, float scale) {
    SpriteRecord* sprite = m_gsGet(handle);
    if (!sprite) return;
    sprite->scale = scale;
    sprite->quad[1].x *= scale;
    sprite->quad[3].x *= scale;
    sprite->quad[2].y *= scale;
    sprite->quad[3].y *= scale;
}

void GS_ReleaseSpriteTextures() { m_gsReleaseDeviceTextures(); }

void GS_GetSpriteQuad(Sprite handle, ScreenVertex quad[4]) {
    SpriteRecord* sprite = m_gsGet(handle);
    if (sprite) memcpy(quad, sprite->quad, sizeof sprite->quad);
    else memset(quad, 0, sizeof(ScreenVertex) * 4);
}

int32_t GS_GetSpriteCount() {
    int32_t count = 0;
    for (SpriteRecord* slot : m_sprites) count += slot ? 1 : 0;
    return count;
}

int32_t m_gsReportSprites() {
    int32_t reported = 0;
    for (int32_t slot = 0; slot < GS_SPRITE_SLOTS; ++slot) {
        if (!m_sprites[slot]) continue;
        LOG_Write(LOG_ERROR | LOG_FILE, "sprite nr:%d name:\"%s\" is not released, releasing...\n", slot,
                  m_sprites[slot]->name);
        // A local copy, since GS_ReleaseSprite clears the handle it is given. The name is logged
        // before this because the record is gone afterwards.
        Sprite handle = &m_sprites[slot];
        GS_ReleaseSprite(&handle);
        ++reported;
    }
    return reported;
}

void m_gsForgetBoundTexture(Texture texture) {
    // Null forgets whatever is bound; a given texture matters only if it is the bound one.
    if (!texture || texture == m_bound) m_bound = nullptr;
}

void m_gsSetAllSpriteBrightness(int32_t level) {
    for (SpriteRecord*& slot : m_sprites)
        if (slot) GS_SetSpriteBrightness(&slot, level);
}

void m_gsSetAllSpriteColourBits(uint32_t mask, uint32_t bits) {
    for (SpriteRecord* sprite : m_sprites) {
        if (!sprite) continue;
        // Only the masked bits change: mask 0x00FF0000 with bits 0x00800000 turns 0xFFFFFFFF into
        // 0xFF80FFFF.
        for (ScreenVertex& vertex : sprite->quad) vertex.colour = (vertex.colour & ~mask) | (bits & mask);
    }
}
