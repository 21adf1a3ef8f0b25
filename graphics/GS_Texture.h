#pragma once
// Pictures of the sprite cells: one device texture per distinct request name,
// shared by use count, released before a device reset and rebuilt on first use.
#include <cstdint>

#include "graphics/GS_Sprite.h"

struct PL_Texture;
struct TextureRecord;
// A reference to one of the 150 texture slots; null when clear.
typedef TextureRecord** Texture;

enum : int32_t { GS_TEXTURE_SLOTS = 150 };

// width, height 0: the picture's own size. RESULT_BAD_ARGUMENT when the archive has no such entry.
// A name already loaded returns its texture without changing the use count.
int32_t GS_LoadTexture(const char* name, Texture* handle, int32_t width, int32_t height);
// Puts the handle into the sprite's cell and adds one use.
void GS_AttachTexture(Texture handle, Sprite sprite, int32_t cell);
// Takes one use; the last one frees the texture and clears the handle.
void GS_ReleaseTexture(Texture* handle);
// The device texture, rebuilt first when a reset released it; null when that fails.
PL_Texture* GS_GetTexture(Texture handle);
int32_t GS_GetTextureWidth(Texture handle);
int32_t GS_GetTextureHeight(Texture handle);

int32_t GS_GetTextureUseCount(Texture handle);
bool GS_IsTextureLoaded(Texture handle);
// Occupied slots of the table.
int32_t GS_GetTextureCount();
