// Pictures decoded ahead of need: every picture of the archive while the display
// and the OpenGL driver come up, every released texture while a reset's first
// frame is on its way, and the larger pictures of a screen one click away. Loads
// then find their picture decoded, or decoding on another thread, instead of
// decoding one after the other. What nobody asks for is dropped once a whole scene
// has gone by without asking; what is kept for a screen one click away, once that
// screen is no longer named (GS_HoldAhead).
#include <cstring>

#include "core/Result.h"
#include "files/FS_DataFile.h"
#include "graphics/GS_Internal.h"
#include "platform/PL_PngQueue.h"
#include "platform/PL_Texture.h"

namespace {

const int32_t kAheadSlots = 256;
// The decoded pixels kept for the screen one step away, at most: a whole 3× screen is 17 MB,
// Help's panel with its first two pages 15.
const uint32_t kHeldAheadBytes = 16u << 20;
const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

struct AheadPicture {
    char path[101];  // the stored path of the entry it was read from
    int32_t scale;   // ... and the scale of its archive
    PL_PngJob job;
    bool kept;       // for a screen one step away: waits for its draw, not for the next scene
    bool letGo;      // ... no longer named: the next whole frame may still take it, then it goes
    char name[101];  // ... named so by its texture
    uint32_t bytes;  // ... its decoded size
};

AheadPicture m_ahead[kAheadSlots];
bool m_takenThisScene = false;
bool m_heldAheadPending = false;

AheadPicture* m_gsFindAhead(const char* path, int32_t scale) {
    for (AheadPicture& a : m_ahead)
        if (a.job && a.scale == scale && strcmp(a.path, path) == 0) return &a;
    return nullptr;
}

AheadPicture* m_gsFreeAhead() {
    for (AheadPicture& a : m_ahead)
        if (!a.job) return &a;
    return nullptr;
}

}  // namespace

namespace {
bool m_gsQueueEntry(DataFileHandle entry, bool* queuedNow, const char* keptFor = nullptr, uint32_t keptBytes = 0) {
    const char* path = FD_GetFilePath(entry);
    const int32_t scale = FD_GetFileScale(entry);
    if (AheadPicture* queued = m_gsFindAhead(path, scale)) {
        if (keptFor && !queued->kept && strlen(keptFor) < sizeof queued->name) {
            queued->kept = true;
            queued->letGo = false;
            strcpy(queued->name, keptFor);
            queued->bytes = keptBytes;
        }
        return true;
    }
    uint8_t* bytes = nullptr;
    uint32_t size = FD_GetFileSize(entry);
    AheadPicture* slot = m_gsFreeAhead();
    if (!slot || strlen(path) >= sizeof slot->path || (keptFor && strlen(keptFor) >= sizeof slot->name) ||
        FD_MapFile(entry, &bytes) != RESULT_OK || size <= sizeof kPngSignature ||
        memcmp(bytes, kPngSignature, sizeof kPngSignature) != 0)
        return false;
    slot->job = PL_QueuePngDecode(bytes, size);
    if (!slot->job) return false;
    strcpy(slot->path, path);
    slot->scale = scale;
    slot->kept = keptFor != nullptr;
    slot->letGo = false;
    strcpy(slot->name, keptFor ? keptFor : "");
    slot->bytes = keptFor ? keptBytes : 0;
    if (queuedNow) *queuedNow = true;
    return true;
}
}  // namespace

bool m_gsDecodeAhead(const char* name, bool* queuedNow, uint32_t keptBytes) {
    if (queuedNow) *queuedNow = false;
    DataFileHandle entry = nullptr;
    if (!name || m_gsOpenPicture(name, &entry) != RESULT_OK) return false;
    const bool queued = m_gsQueueEntry(entry, queuedNow, keptBytes ? name : nullptr, keptBytes);
    m_gsCloseEntry(entry);
    return queued;
}

// The 1× pictures only: each is decoded at its load, a larger one not before it is drawn.
void m_gsDecodeArchiveAhead() {
    for (int32_t i = 0, count = FD_GetEntryCount(); i < count; ++i) {
        // By the name a load would use, so the entry read is the one a load would find.
        const char* path = FD_GetEntryPath(i);
        const char* name = strrchr(path, '\\');
        name = name ? name + 1 : path;
        size_t length = strlen(name);
        DataFileHandle entry = nullptr;
        if (length <= 4 || strcmp(name + length - 4, ".png") != 0 || FD_OpenFile(name, &entry) != RESULT_OK) continue;
        m_gsQueueEntry(entry, nullptr);
        m_gsCloseEntry(entry);
    }
}

PL_PngJob m_gsTakeAhead(DataFileHandle entry) {
    AheadPicture* a = m_gsFindAhead(FD_GetFilePath(entry), FD_GetFileScale(entry));
    if (!a) return 0;
    PL_PngJob job = a->job;
    a->job = 0;
    a->kept = false;
    m_takenThisScene = true;
    return job;
}

FD_EntryWay m_gsPictureEntry(PL_PngJob* ahead, bool oneX) {
    *ahead = 0;
    auto takeAhead = [](DataFileHandle entry, void* job) {
        return (*static_cast<PL_PngJob*>(job) = m_gsTakeAhead(entry)) != 0;
    };
    return FD_EntryWay{oneX ? nullptr : m_gsOpenPicture, takeAhead, ahead};
}

PL_Texture* m_gsCreateDeviceTexture(PL_PngJob ahead, const uint8_t* bytes, uint32_t size, uint32_t width,
                                    uint32_t height, PL_Pool pool, int32_t scale) {
    const uint32_t texels = uint32_t(scale > 1 ? scale : 1);
    PL_Texture* texture = nullptr;
    if (!ahead) {
        texture = PL_CreateTextureFromPng(bytes, size, width * texels, height * texels, pool);
    } else {
        PL_Image image;
        if (PL_TakeDecodedPng(ahead, image)) texture = PL_CreateTexture(image, width * texels, height * texels, pool);
        PL_FreeImage(image);
    }
    // A larger picture that is no whole multiple stands for nothing exactly.
    if (texture && texels > 1 && !PL_SetTextureScale(texture, texels)) {
        PL_ReleaseTexture(texture);
        texture = nullptr;
    }
    return texture;
}

namespace {
void m_gsDropPicture(AheadPicture& a) {
    if (a.job) PL_DropDecodedPng(a.job);
    a.job = 0;
    a.kept = false;
    a.letGo = false;
}

bool m_gsIsNamedAhead(const char* name) {
    for (int32_t slot = 0; slot < GS_TEXTURE_SLOTS; ++slot) {
        const TextureRecord* texture = m_gsTextureAt(slot);
        if (texture && texture->aheadRank && strcmp(texture->name, name) == 0) return true;
    }
    return false;
}

AheadPicture* m_gsFindKept(const char* name) {
    for (AheadPicture& a : m_ahead)
        if (a.job && a.kept && strcmp(a.name, name) == 0) return &a;
    return nullptr;
}
}  // namespace

void m_gsEndSceneAhead() {
    if (!m_takenThisScene)
        for (AheadPicture& a : m_ahead)
            if (!a.kept) m_gsDropPicture(a);
    m_takenThisScene = false;
}

void m_gsDropAhead() {
    for (AheadPicture& a : m_ahead) m_gsDropPicture(a);
}

void m_gsDropKeptAhead() {
    for (AheadPicture& a : m_ahead)
        if (a.job && a.kept) m_gsDropPicture(a);
    m_heldAheadPending = true;
}

// Those let go go now; then those named are queued, those seen as their sprites stand first,
// then the cells beside them, while the pixels kept stay within bounds.
void m_gsEndWholeSceneAhead() {
    for (AheadPicture& a : m_ahead)
        if (a.job && a.kept && a.letGo) m_gsDropPicture(a);
    if (!m_heldAheadPending) return;
    m_heldAheadPending = false;
    if (m_gsGetArtSet() <= 1) return;
    uint32_t held = 0;
    for (const AheadPicture& a : m_ahead)
        if (a.job && a.kept) held += a.bytes;
    for (uint8_t rank = 1; rank <= 2; ++rank) {
        for (int32_t slot = 0; slot < GS_TEXTURE_SLOTS; ++slot) {
            const TextureRecord* texture = m_gsTextureAt(slot);
            if (!texture || texture->aheadRank != rank || m_gsFindKept(texture->name)) continue;
            const uint32_t bytes = m_gsAheadBytes(texture);
            if (bytes == 0 || bytes > kHeldAheadBytes - held) continue;
            if (m_gsDecodeAhead(texture->name, nullptr, bytes)) held += bytes;
        }
    }
}

void GS_HoldAhead(const Sprite* sprites, int32_t count) {
    m_gsClearAheadMarks();
    for (int32_t i = 0; i < count; ++i) {
        const SpriteRecord* sprite = sprites[i] ? *sprites[i] : nullptr;
        if (!sprite) continue;
        // The cell shown, and those either side: a button's next state, Help's next page.
        for (int32_t cell = sprite->cell - 1; cell <= sprite->cell + 1; ++cell)
            if (cell >= 0 && cell < sprite->cellCount && cell < GS_SPRITE_CELLS)
                m_gsMarkAhead(sprite->cellTextures[cell], cell == sprite->cell ? 1 : 2);
    }
    // The click that opens a screen makes its button let go of it: the frame that shows it still
    // takes them.
    for (AheadPicture& a : m_ahead)
        if (a.job && a.kept) a.letGo = !m_gsIsNamedAhead(a.name);
    m_heldAheadPending = true;
}
