// Pictures decoded ahead of need: every picture of the archive while the display
// and the OpenGL driver come up, and every released texture while a reset's first
// frame is on its way. Loads then find their picture decoded, or decoding on
// another thread, instead of decoding one after the other. What nobody asks for
// is dropped once a whole scene has gone by without asking.
#include <cstring>

#include "core/Result.h"
#include "files/FS_DataFile.h"
#include "graphics/GS_Internal.h"
#include "platform/PL_PngQueue.h"
#include "platform/PL_Texture.h"

namespace {

const int32_t kAheadSlots = 256;
const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

struct AheadPicture {
    char path[101];  // the stored path of the entry it was read from
    int32_t scale;   // ... and the scale of its archive
    PL_PngJob job;
};

AheadPicture m_ahead[kAheadSlots];
bool m_takenThisScene = false;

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
bool m_gsQueueEntry(DataFileHandle entry, bool* queuedNow) {
    const char* path = FD_GetFilePath(entry);
    const int32_t scale = FD_GetFileScale(entry);
    if (m_gsFindAhead(path, scale)) return true;
    uint8_t* bytes = nullptr;
    uint32_t size = FD_GetFileSize(entry);
    AheadPicture* slot = m_gsFreeAhead();
    if (!slot || strlen(path) >= sizeof slot->path || FD_MapFile(entry, &bytes) != RESULT_OK ||
        size <= sizeof kPngSignature || memcmp(bytes, kPngSignature, sizeof kPngSignature) != 0)
        return false;
    slot->job = PL_QueuePngDecode(bytes, size);
    if (!slot->job) return false;
    strcpy(slot->path, path);
    slot->scale = scale;
    if (queuedNow) *queuedNow = true;
    return true;
}
}  // namespace

bool m_gsDecodeAhead(const char* name, bool* queuedNow) {
    if (queuedNow) *queuedNow = false;
    DataFileHandle entry = nullptr;
    if (!name || m_gsOpenPicture(name, &entry) != RESULT_OK) return false;
    const bool queued = m_gsQueueEntry(entry, queuedNow);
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

void m_gsEndSceneAhead() {
    if (!m_takenThisScene) m_gsDropAhead();
    m_takenThisScene = false;
}

void m_gsDropAhead() {
    for (AheadPicture& a : m_ahead) {
        if (a.job) PL_DropDecodedPng(a.job);
        a.job = 0;
    }
}
