#include "graphics/GS_Texture.h"

#include <algorithm>
#include <cstring>

#include "core/Clock.h"
#include "core/Log.h"
#include "core/Mem.h"
#include "core/Result.h"
#include "files/FS_DataFile.h"
#include "graphics/GS_Internal.h"
#include "platform/PL_Texture.h"

namespace {

TextureRecord* m_textures[GS_TEXTURE_SLOTS];
// About two seconds, in frames drawn or in time: a control's other cells come back within that while used.
const uint32_t kScenesUntilGivenBack = 120;
const uint32_t kTicksUntilGivenBack = 2000;
// Compared with a record's loadScene to tell how many scenes have ended since it was loaded.
uint32_t m_scenesEnded = 0;

// Every frame draws what is on screen, so a picture the last frame did not draw has left it. A
// still screen draws no frames: the time counts too, or what it left would be kept while it stays.
bool m_gsHasLeftScreen(const TextureRecord& texture) { return m_scenesEnded - texture.drawnScene >= 2; }

bool m_gsHoldsDeviceCopy(const TextureRecord& texture) {
    return texture.loaded && PL_GetTexturePool(texture.deviceTexture) == PL_POOL_DEFAULT &&
           !PL_IsTextureUnseen(texture.deviceTexture);
}

// Both levels count: a handle that is not null still fails when its slot has been emptied.
bool m_gsIsValid(Texture handle) { return handle && *handle; }

Texture m_gsFindTexture(const char* name) {
    for (TextureRecord*& slot : m_textures)
        if (slot && strcmp(slot->name, name) == 0) return &slot;
    return nullptr;
}

// Opens an entry, at 1× or from the set in use, and maps it, unless its picture was decoded
// ahead (then ahead holds it); on failure the entry is closed and the message written.
bool m_gsMapEntry(const char* name, bool oneX, DataFileHandle* entry, uint8_t** bytes, PL_PngJob* ahead,
                  int32_t* openFailure) {
    const int32_t read = FD_ReadEntry(name, entry, bytes, m_gsPictureEntry(ahead, oneX), "texture \"%s\"", name);
    *openFailure = read == RESULT_NOT_OPENED ? RESULT_BAD_ARGUMENT : RESULT_FAILED;
    return read == RESULT_OK;
}

void m_gsLogFailure(const char* doing, const char* name) {
    LOG_Write(LOG_ERROR | LOG_FILE, "%s texture \"%s\" failed\n", doing, name);
}

}  // namespace

// The mapping is given up before the entry it belongs to is closed.
void m_gsCloseEntry(DataFileHandle& entry) {
    FD_UnmapFile(entry);
    FD_CloseFile(entry);
}

int32_t GS_LoadTexture(const char* name, Texture* handle, int32_t width, int32_t height) {
    if (!name || !handle) return RESULT_FAILED;
    if (Texture found = m_gsFindTexture(name)) {
        *handle = found;
        return RESULT_OK;
    }
    DataFileHandle entry;
    uint8_t* bytes = nullptr;
    PL_PngJob ahead = 0;
    int32_t failure = RESULT_FAILED;
    // The 1× picture is decoded at its load, so one that cannot be fails here, whichever set is drawn.
    if (!m_gsMapEntry(name, true, &entry, &bytes, &ahead, &failure)) return failure;

    TextureRecord** slot = nullptr;
    for (TextureRecord*& candidate : m_textures) {
        if (!candidate) {
            slot = &candidate;
            break;
        }
    }
    TextureRecord* texture = nullptr;
    if (slot && strlen(name) < sizeof texture->name) {
        texture = static_cast<TextureRecord*>(MEM_ALLOC(sizeof(TextureRecord)));
        if (texture) memset(texture, 0, sizeof *texture);
    }
    PL_Texture* device = nullptr;
    if (texture)
        device = m_gsCreateDeviceTexture(ahead, bytes, FD_GetFileSize(entry), uint32_t(width > 0 ? width : 0),
                                         uint32_t(height > 0 ? height : 0), PL_POOL_DEFAULT, FD_GetFileScale(entry));
    else if (ahead) PL_DropDecodedPng(ahead);
    if (!device) {
        m_gsLogFailure("loading", name);
        if (texture) MEM_FREE(texture);
        *handle = nullptr;
        m_gsCloseEntry(entry);
        return RESULT_FAILED;
    }
    strcpy(texture->name, name);
    texture->deviceTexture = device;
    texture->width = int32_t(PL_GetTextureWidth(device));
    texture->height = int32_t(PL_GetTextureHeight(device));
    texture->loaded = true;
    texture->loadScene = m_scenesEnded;
    // Checked: a larger set draws from its own picture, decoded when first drawn.
    if (m_gsGetArtSet() > 1) {
        PL_ReleaseTexture(device);
        texture->deviceTexture = nullptr;
        texture->loaded = false;
    }
    *slot = texture;
    *handle = slot;
    m_gsCloseEntry(entry);
    return RESULT_OK;
}

// An empty handle, an empty sprite or a cell outside 0 to 9 changes nothing, not even the use
// count.
void GS_AttachTexture(Texture handle, Sprite sprite, int32_t cell) {
    if (!m_gsIsValid(handle) || !sprite || !*sprite || cell < 0 || cell >= GS_SPRITE_CELLS) return;
    (*sprite)->cellTextures[cell] = handle;
    ++(*handle)->useCount;
}

void GS_ReleaseTexture(Texture* handle) {
    if (!handle || !m_gsIsValid(*handle)) return;
    TextureRecord* texture = **handle;
    // Counts 0 and 1 both go on to the freeing, so a texture loaded but never attached is freed by
    // a single call. While other uses remain, the caller's handle is not cleared.
    if (texture->useCount > 1) {
        --texture->useCount;
        return;
    }
    // Done while the slot is still filled, so the record of the bound texture does not outlast the
    // texture.
    m_gsForgetBoundTexture(*handle);
    // When not loaded, the device part has already been released and only the record is left.
    if (texture->loaded) PL_ReleaseTexture(texture->deviceTexture);
    MEM_FREE(texture);
    **handle = nullptr;
    *handle = nullptr;
}

PL_Texture* GS_GetTexture(Texture handle) {
    if (!m_gsIsValid(handle)) return nullptr;
    TextureRecord* texture = *handle;
    texture->drawnScene = m_scenesEnded;
    if (texture->loaded) return texture->deviceTexture;
    if (texture->rebuildRefused) return nullptr;
    const bool larger = m_gsGetArtSet() > 1 && !texture->drawnFromOneX;
    bool queuedNow = false;
    if (larger && m_gsDecodeAhead(texture->name, &queuedNow) && queuedNow) {
        m_gsNoteFrameIncomplete();
        return nullptr;
    }

    DataFileHandle entry;
    uint8_t* bytes = nullptr;
    PL_PngJob ahead = 0;
    int32_t failure = RESULT_FAILED;
    if (!m_gsMapEntry(texture->name, !larger, &entry, &bytes, &ahead, &failure)) {
        texture->rebuildRefused = true;
        return nullptr;
    }
    PL_Texture* device = m_gsCreateDeviceTexture(ahead, bytes, FD_GetFileSize(entry), 0, 0, PL_POOL_DEFAULT,
                                                 FD_GetFileScale(entry));
    const bool fromLargerSet = FD_GetFileScale(entry) > 1;
    m_gsCloseEntry(entry);
    if (!device && fromLargerSet) {
        LOG_Write(LOG_WARNING | LOG_FILE,
                  "texture \"%s\" drawn from its 1x picture: the larger one could not be used\n", texture->name);
        texture->drawnFromOneX = true;
        return GS_GetTexture(handle);
    }
    if (!device) {
        m_gsLogFailure("reloading", texture->name);
        texture->rebuildRefused = true;
        return nullptr;
    }
    texture->deviceTexture = device;
    texture->loaded = true;
    texture->rebuilt = true;
    return device;
}

// The size is kept in the record, so it can be read while the device texture is released.
int32_t GS_GetTextureWidth(Texture handle) { return m_gsIsValid(handle) ? (*handle)->width : 0; }
int32_t GS_GetTextureHeight(Texture handle) { return m_gsIsValid(handle) ? (*handle)->height : 0; }
int32_t GS_GetTextureUseCount(Texture handle) { return m_gsIsValid(handle) ? (*handle)->useCount : 0; }
bool GS_IsTextureLoaded(Texture handle) { return m_gsIsValid(handle) && (*handle)->loaded; }

int32_t GS_GetTextureCount() {
    int32_t count = 0;
    for (TextureRecord* slot : m_textures) count += slot ? 1 : 0;
    return count;
}

// A texture can be refused after its creation seemed to succeed, so the loaded ones are asked
// here. refusalTold limits the message to one until the next device release.
void m_gsTellRefusedTextures() {
    for (TextureRecord* texture : m_textures) {
        if (!texture || !texture->loaded || texture->refusalTold || !PL_IsTextureRefused(texture->deviceTexture))
            continue;
        m_gsLogFailure(texture->rebuilt ? "reloading" : "loading", texture->name);
        texture->refusalTold = true;
    }
}

void m_gsDropUndrawnTextures() {
    const uint32_t now = CLK_GetTicks();
    // The scene ending now drew these: its end is when they were last drawn.
    for (TextureRecord* texture : m_textures)
        if (texture && texture->drawnScene == m_scenesEnded) texture->drawnAt = now;
    ++m_scenesEnded;
    const bool larger = m_gsGetArtSet() > 1;
    for (TextureRecord*& slot : m_textures) {
        TextureRecord* texture = slot;
        // Loaded during the scene that just ended: it may be meant for the next one.
        if (!texture || !texture->loaded || m_scenesEnded - texture->loadScene < 2) continue;
        PL_Texture* device = texture->deviceTexture;
        // One that has left the screen a while ago belongs to a screen no longer shown: a larger
        // set's picture gives back what the device holds of it.
        const bool left = larger && m_gsHasLeftScreen(*texture) &&
                          (m_scenesEnded - texture->drawnScene > kScenesUntilGivenBack ||
                           now - texture->drawnAt >= kTicksUntilGivenBack);
        if (PL_GetTexturePool(device) != PL_POOL_DEFAULT || !(PL_IsTextureUnseen(device) || left)) continue;
        m_gsForgetBoundTexture(&slot);
        PL_ReleaseTexture(device);
        texture->deviceTexture = nullptr;
        texture->loaded = false;
    }
}

uint32_t m_gsTicksUntilTexturesGivenBack() {
    if (m_gsGetArtSet() <= 1) return CLK_NOTHING_DUE;
    const uint32_t now = CLK_GetTicks();
    uint32_t due = CLK_NOTHING_DUE;
    for (const TextureRecord* texture : m_textures) {
        if (!texture || !m_gsHoldsDeviceCopy(*texture) || !m_gsHasLeftScreen(*texture)) continue;
        const uint32_t gone = now - texture->drawnAt;
        due = std::min(due, gone >= kTicksUntilGivenBack ? 0 : kTicksUntilGivenBack - gone);
    }
    return due;
}

namespace {
void m_gsReleaseTextures(bool unseenToo) {
    m_gsForgetBoundTexture();
    for (TextureRecord* texture : m_textures) {
        if (!texture) continue;
        // One never drawn holds nothing of the device and stays: a full-screen start resets the
        // device before its first frame, and decoding every picture again would only delay it.
        if (!unseenToo && texture->loaded && PL_IsTextureUnseen(texture->deviceTexture)) continue;
        // The first frame after the reset rebuilds what it draws: its pictures decode meanwhile.
        if (texture->loaded) {
            const bool drawn = !PL_IsTextureUnseen(texture->deviceTexture);
            PL_ReleaseTexture(texture->deviceTexture);
            if (drawn) m_gsDecodeAhead(texture->name);
        }
        texture->deviceTexture = nullptr;
        texture->loaded = false;
        texture->rebuildRefused = false;
        texture->refusalTold = false;
        if (unseenToo) texture->drawnFromOneX = false;
    }
}
}  // namespace

void m_gsReleaseDeviceTextures() { m_gsReleaseTextures(false); }
// Those of another set are released even unseen: their texels are the wrong ones.
void m_gsReleaseAllDeviceTextures() { m_gsReleaseTextures(true); }

TextureRecord* m_gsTextureAt(int32_t slot) { return slot >= 0 && slot < GS_TEXTURE_SLOTS ? m_textures[slot] : nullptr; }

void m_gsClearAheadMarks() {
    for (TextureRecord* texture : m_textures)
        if (texture) texture->aheadRank = 0;
}

void m_gsMarkAhead(Texture handle, uint8_t rank) {
    if (!m_gsIsValid(handle)) return;
    TextureRecord* texture = *handle;
    if (!texture->aheadRank || rank < texture->aheadRank) texture->aheadRank = rank;
}

// Only a larger picture not on the device, nor refused there, is decoded ahead.
uint32_t m_gsAheadBytes(const TextureRecord* texture) {
    const uint32_t set = uint32_t(m_gsGetArtSet());
    if (set <= 1 || texture->loaded || texture->drawnFromOneX || texture->rebuildRefused) return 0;
    return uint32_t(texture->width) * uint32_t(texture->height) * set * set * 4;
}
