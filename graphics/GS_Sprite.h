#pragma once
// Sprites: ".spr" descriptions of up to ten cells, each shown as one textured
// screen-aligned quad that can be moved, scaled, rotated, tinted and faded.
#include <cstdint>

// The vertex of every quad drawn: screen pixels, colour 0xAARRGGBB where the
// alpha byte is a transparency (0 opaque, 255 invisible).
struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(ScreenVertex) == 28, "ScreenVertex is 28 bytes");

struct SpriteRecord;
// A reference to one of the 200 sprite slots; null when clear.
typedef SpriteRecord** Sprite;

struct GS_Point {
    int32_t x, y;
};

enum : int32_t {
    GS_SPRITE_SLOTS = 200,
    GS_SPRITE_CELLS = 10,
};

// RESULT_OK; RESULT_BAD_ARGUMENT (no such entry); RESULT_BAD_VERSION (version
// text not "1000"); RESULT_FAILED otherwise. After a failure the handle may
// refer to an empty slot, which every operation below ignores.
int32_t GS_LoadSprite(const char* name, Sprite* handle);
// Releases one use of each cell texture and clears the handle.
void GS_ReleaseSprite(Sprite* handle);
bool GS_IsSpriteLoaded(Sprite sprite);

// Sizes the quad by the current cell's texture and the scale.
void GS_SetSpritePosition(Sprite sprite, float x, float y);
float GS_GetSpriteX(Sprite sprite);
float GS_GetSpriteY(Sprite sprite);
// The width stored in the sprite file.
int32_t GS_GetSpriteWidth(Sprite sprite);
int32_t GS_GetSpriteHeight(Sprite sprite);

// RESULT_OK when the device accepted the draw.
int32_t GS_DrawSprite(Sprite sprite);

// Cells outside 0 … cell count − 1 are ignored. The quad keeps its size until
// the position is set again.
void GS_SetSpriteCell(Sprite sprite, int32_t cell);
int32_t GS_GetSpriteCell(Sprite sprite);
int32_t GS_GetSpriteCellCount(Sprite sprite);

// 0 opaque … 255 invisible; keeps the colour.
void GS_SetSpriteAlpha(Sprite sprite, int32_t alpha);
// Grey tint at the level, with the sprite's alpha.
void GS_SetSpriteBrightness(Sprite sprite, int32_t level);
// Absolute angle in radians, clockwise on screen, about centre (pixels from the
// sprite's position) or, when null, the middle of the picture.
void GS_RotateSprite(Sprite sprite, float angle, const GS_Point* centre);
// Multiplies the quad's far corners by scale as screen coordinates, so it scales
// in place only at (0, 0); the next GS_SetSpritePosition uses the new scale.
void GS_SetSpriteScale(Sprite sprite, float scale);

// Releases every cell's device texture before a device reset.
void GS_ReleaseSpriteTextures();

// The sprites of the screens one step from the one shown: while a larger set is drawn, their
// pictures not on the device decode on the workers once a frame has shown all its own, and wait
// for their first draw, so opening such a screen costs no frame. Each call names the lot anew:
// what it no longer names is dropped, as is all of it when the set changes. Within a bound of
// memory, the cells shown first.
void GS_HoldAhead(const Sprite* sprites, int32_t count);

void GS_GetSpriteQuad(Sprite sprite, ScreenVertex quad[4]);
// Occupied slots of the table.
int32_t GS_GetSpriteCount();
