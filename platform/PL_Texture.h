#pragma once
// Device textures. The default pool is what a device reset cannot keep: the
// reset is refused while any such texture is on the device (it goes there when
// first drawn). The managed pool keeps a copy of its pixels and survives resets.
#include <cstddef>
#include <cstdint>

#include "platform/PL_Image.h"

struct PL_Texture;

enum PL_Pool { PL_POOL_DEFAULT, PL_POOL_MANAGED };

// The picture lands texel for texel in the top-left corner of a width × height
// texture (0: the picture's own size); texels beyond it are transparent black.
// A picture of the texture's own size is taken over (image is left empty). Null
// when the device refuses (no context, too large). The texels go to the device
// when the texture is first drawn.
PL_Texture* PL_CreateTexture(PL_Image& image, uint32_t width, uint32_t height, PL_Pool pool);
// Decodes PNG bytes first. error (if given) gets the reason of a refusal.
PL_Texture* PL_CreateTextureFromPng(const uint8_t* bytes, size_t size, uint32_t width, uint32_t height, PL_Pool pool,
                                    const char** error = nullptr);
// A texture of a larger set: n × n of its texels stand for one pixel, so a 2× picture of
// 100 × 40 texels makes a texture of 50 × 20 pixels, drawn where the 1× one is. Sizes
// and texture coordinates are those pixels. False when the texels do not divide by n.
bool PL_SetTextureScale(PL_Texture* texture, uint32_t scale);
// The same texture, same size in pixels, from another picture of the given scale
// (a set of another size); the device gets the new texels at the next draw.
bool PL_ReplaceTexels(PL_Texture* texture, PL_Image& image, uint32_t scale);
void PL_ReleaseTexture(PL_Texture* texture);
// A managed texture whose owner gives its texels again after a reset (large pictures are
// read again rather than held twice): false frees them once the device has them.
void PL_KeepTexelsAfterSending(PL_Texture* texture, bool keep);

uint32_t PL_GetTextureWidth(const PL_Texture* texture);
uint32_t PL_GetTextureHeight(const PL_Texture* texture);
// Texels per pixel in each direction.
uint32_t PL_GetTextureScale(const PL_Texture* texture);
PL_Pool PL_GetTexturePool(const PL_Texture* texture);
int32_t PL_GetTextureCount(PL_Pool pool);
// Those drawn at least once, which hold device memory.
int32_t PL_GetDefaultTexturesOnDevice();
// Never drawn yet: its texels wait in memory, so a reset loses nothing of it. One
// the device refused at its first draw is not: rebuilding it is its second chance.
bool PL_IsTextureUnseen(const PL_Texture* texture);
// The device would not take its texels at its first draw: it draws as nothing.
bool PL_IsTextureRefused(const PL_Texture* texture);

// Inside the platform layer: the GL name to sample (the first call sends the
// texels), whether every texel has full alpha, a number no other texture ever
// has, and sending the managed pool again after the context was rebuilt.
uint32_t PL_GetTextureName(PL_Texture* texture);
bool PL_IsTextureOpaque(const PL_Texture* texture);
// Point sampling where texels meet pixels one to one, bilinear elsewhere.
void PL_SetTextureSmooth(PL_Texture* texture, bool smooth);
uint64_t PL_GetTextureSerial(const PL_Texture* texture);
void PL_RestoreManagedTextures();
