/*
 * Loads sounds from data files, plays them and keeps track of when the last one ends. A Sound is
 * the address of a slot in m_sounds; its record points to a slot in m_buffers, and sounds of the
 * same name share one buffer, counted by useCount. Loading goes through SS_CreateBuffer, which
 * finds or fills the buffer, and releasing goes through SS_DestroyBuffer, which frees it with its
 * last user. Volume is one setting applied to all loaded sounds.
 */
#include "sound/Sound.h"

#include <cstring>

#include "core/Clock.h"
#include "core/Log.h"
#include "core/Mem.h"
#include "core/Result.h"
#include "files/FS_DataFile.h"
#include "files/FS_Entry.h"
#include "platform/PL_Audio.h"

namespace {

// The size of the plain WAV header; the samples start right after it.
const uint32_t kHeaderBytes = 44;

bool m_started = false;
SoundBuffer* m_buffers[SS_MAX_BUFFERS];
int32_t m_bufferCount = 0;
SoundRecord* m_sounds[SS_MAX_SOUNDS];
int32_t m_soundCount = 0;
int32_t m_volume = 0;
// Ticks are milliseconds that may wrap round, so this is compared by signed difference.
uint32_t m_silentFrom = 0;  // the tick the last sound played reaches its end
bool m_deviceThere = true;  // as last told in the log

// Put together byte by byte, so neither alignment nor the machine's byte order matters: 0x44, 0xAC
// gives 0xAC44, which is 44100.
uint16_t m_ssRead16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

uint32_t m_ssRead32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Tests only that the handle points into the table; callers must still check that the slot is
// filled.
bool m_ssOwnsHandle(Sound sound) { return sound >= m_sounds && sound < m_sounds + SS_MAX_SOUNDS; }

// Compares exactly, case included, with the name m_ssSetPath left in each buffer.
int m_ssFindBuffer(const char* name) {
    for (int i = 0; i < SS_MAX_BUFFERS; ++i)
        if (m_buffers[i] && std::strcmp(m_buffers[i]->name, name) == 0) return i;
    return -1;
}

template <typename T, int N>
int m_ssFreeSlot(T* (&table)[N]) {
    for (int i = 0; i < N; ++i)
        if (!table[i]) return i;
    return -1;
}

// The name points into the buffer's own path, so a record must not be copied bytewise to another
// place. A null path gives an empty name, and a long one is cut to fit.
void m_ssSetPath(SoundBuffer* b, const char* path) {
    std::strncpy(b->path, path ? path : "", SS_PATH_SIZE - 1);
    b->path[SS_PATH_SIZE - 1] = '\0';
    const char* slash = std::strrchr(b->path, '\\');
    b->name = slash ? const_cast<char*>(slash + 1) : b->path;
}

// Only the canonical header's fixed offsets are read; an entry too short to
// hold them gives an empty format, which the device refuses.
void m_ssReadHeader(const uint8_t* bytes, uint32_t size, PL_WaveFormat* format, uint32_t* dataBytes) {
    std::memset(format, 0, sizeof *format);
    *dataBytes = 0;
    if (size < kHeaderBytes) return;
    format->formatTag = m_ssRead16(bytes + 20);
    format->channels = m_ssRead16(bytes + 22);
    format->samplesPerSec = m_ssRead32(bytes + 24);
    format->avgBytesPerSec = m_ssRead32(bytes + 28);
    format->blockAlign = m_ssRead16(bytes + 32);
    format->bitsPerSample = m_ssRead16(bytes + 34);
    *dataBytes = m_ssRead32(bytes + 40);
}

}  // namespace

int SS_Startup(PL_Window*) {
    if (m_started) return SOUND_OK;
    // Set before the device is opened, so the silence is counted from here even if opening fails.
    m_silentFrom = CLK_GetTicks();
    int code = PL_AudioOpen();
    if (code != PL_AUDIO_OK) {
        LOG_Write(LOG_ERROR | LOG_FILE, "startup failed (%d)\n", code);
        return SOUND_FAILED;
    }
    m_started = true;
    // Taken as present, so that a missing device is logged once, at the first play.
    m_deviceThere = true;
    return SOUND_OK;
}

// Gives the slot of the buffer with this name, loading it if needed. The use is not counted here:
// SS_LoadSound adds it once its record exists.
int SS_CreateBuffer(const char* name, SoundBuffer*** outSlot) {
    int found = m_ssFindBuffer(name);
    if (found >= 0) {
        *outSlot = &m_buffers[found];
        return SOUND_OK;
    }

    DataFileHandle file = nullptr;
    uint8_t* bytes = nullptr;
    const int32_t read = FD_ReadEntry(name, &file, &bytes, {}, "sound \"%s\"", name);
    if (read != RESULT_OK) return read == RESULT_NOT_OPENED ? SOUND_NOT_OPENED : SOUND_FAILED;
    int slot = m_ssFreeSlot(m_buffers);
    SoundBuffer* b = slot >= 0 ? MEM_NEW(SoundBuffer) : nullptr;
    if (!b) {
        LOG_Write(LOG_ERROR | LOG_FILE, "no room for sound buffer \"%s\"\n", name);
        FD_CloseFile(file);
        return SOUND_FAILED;
    }
    m_buffers[slot] = b;
    *outSlot = &m_buffers[slot];
    m_ssSetPath(b, FD_GetFilePath(file));

    uint32_t size = FD_GetFileSize(file);
    PL_WaveFormat format;
    uint32_t dataBytes;
    m_ssReadHeader(bytes, size, &format, &dataBytes);

    int code = PL_AudioCreateBuffer(format, dataBytes, &b->deviceBuffer);
    if (code != PL_AUDIO_OK) {
        LOG_Write(LOG_ERROR | LOG_FILE, "creating sound buffer \"%s\" failed (%d)\n", b->name, code);
    } else {
        code = PL_AudioFillBuffer(b->deviceBuffer, bytes + kHeaderBytes, size - kHeaderBytes);  // size >= 44 here
        if (code != PL_AUDIO_OK)
            LOG_Write(LOG_ERROR | LOG_FILE, "filling sound buffer \"%s\" failed (%d)\n", b->name, code);
    }
    // The path, size and samples all come from the open file, so it is closed only after the last
    // of them is used.
    FD_CloseFile(file);
    // Undoes the half-made buffer and empties its slot. m_bufferCount has not been raised yet, so
    // it stays right.
    if (code != PL_AUDIO_OK) {
        PL_AudioReleaseBuffer(b->deviceBuffer);
        MEM_DELETE(b);
        m_buffers[slot] = nullptr;
        *outSlot = nullptr;
        return SOUND_FAILED;
    }
    ++m_bufferCount;
    return SOUND_OK;
}

int SS_LoadSound(const char* name, Sound* outSound) {
    *outSound = nullptr;
    // Checked first so that a full table never leaves an unused buffer behind.
    int slot = m_ssFreeSlot(m_sounds);
    if (slot < 0) {
        LOG_Write(LOG_ERROR | LOG_FILE, "no room for sound \"%s\"\n", name);
        return SOUND_FAILED;
    }
    SoundBuffer** bufferSlot = nullptr;
    if (SS_CreateBuffer(name, &bufferSlot) != SOUND_OK) return SOUND_FAILED;

    SoundRecord* s = MEM_NEW(SoundRecord);
    if (!s) {
        // A count of 0 means the buffer was made for this sound alone; one that other sounds use
        // is left in place.
        if ((*bufferSlot)->useCount == 0) SS_DestroyBuffer(&bufferSlot);
        return SOUND_FAILED;
    }
    s->index = slot;
    s->buffer = bufferSlot;
    m_sounds[slot] = s;
    *outSound = &m_sounds[slot];
    ++(*bufferSlot)->useCount;
    // Gives the new sound the current volume, which works only once its slot is filled. Until a
    // volume is set, m_volume is 0 and sounds load silent.
    SS_SetVolume(m_volume);
    ++m_soundCount;
    return SOUND_OK;
}

void SS_PlaySound(Sound sound) {
    if (!m_ssOwnsHandle(sound) || !*sound) return;
    PL_AudioBuffer* buffer = (*(*sound)->buffer)->deviceBuffer;
    // A sound that still plays goes on undisturbed, so its end stays where it was.
    if (buffer && !PL_AudioIsPlaying(buffer)) {
        // Rounds up to whole milliseconds, so the end is not put too early. The 64-bit product is
        // needed because 32 bits overflow from 4,294,968 frames on.
        const uint64_t ms = (uint64_t(PL_AudioGetFrameCount(buffer)) * 1000 + PL_AUDIO_OUTPUT_RATE - 1) /
                            PL_AUDIO_OUTPUT_RATE;
        const uint32_t end = CLK_GetTicks() + static_cast<uint32_t>(ms);
        // Moves the end only later, so a short sound does not cut off a longer one. The signed
        // difference survives the wrap: an end of 0x10 against 0xFFFFFFF0 is 32 ticks later.
        if (static_cast<int32_t>(end - m_silentFrom) > 0) m_silentFrom = end;
    }
    PL_AudioPlay(buffer);
    // Logs only a change of state, not every play.
    if (m_started && PL_AudioHasDevice() != m_deviceThere) {
        m_deviceThere = !m_deviceThere;
        LOG_Write((m_deviceThere ? LOG_MESSAGE : LOG_WARNING) | LOG_FILE,
                  m_deviceThere ? "sound device back\n" : "sound device gone, playing silent\n");
    }
}

uint32_t SS_GetTicksUntilSilent() {
    const uint32_t now = CLK_GetTicks();
    return static_cast<int32_t>(m_silentFrom - now) > 0 ? m_silentFrom - now : 0;
}

// Gives 0 while a sound is still due to play; with the end at 5000 and the clock at 5200 it gives
// 200.
uint32_t SS_GetTicksSilent() { return SS_GetTicksUntilSilent() ? 0 : CLK_GetTicks() - m_silentFrom; }

// Falls in a straight line: 100 gives 0, 50 gives -2500 and 1 gives -4950. Volume 0 would give
// -5000 and is turned into the device's minimum instead.
int32_t SS_GetAttenuation(int32_t volume) {
    int32_t attenuation = static_cast<int32_t>((100 - volume) * -50.0);
    return attenuation == -5000 ? PL_AUDIO_VOLUME_MIN : attenuation;
}

void SS_SetVolume(int32_t volume) {
    int32_t attenuation = SS_GetAttenuation(volume);
    for (SoundRecord* s : m_sounds)
        if (s) PL_AudioSetVolume((*s->buffer)->deviceBuffer, attenuation);
    m_volume = volume;
}

// Clears the caller's handle in any case, so releasing it twice does nothing the second time.
void SS_ReleaseSound(Sound* sound) {
    if (!sound) return;
    if (m_ssOwnsHandle(*sound) && **sound) {
        SoundRecord* s = **sound;
        // Must come before the record is deleted, as SS_DestroyBuffer may write null into
        // s->buffer.
        SS_DestroyBuffer(&s->buffer);
        MEM_DELETE(s);
        **sound = nullptr;
        --m_soundCount;
    }
    *sound = nullptr;
}

void SS_DestroyBuffer(SoundBuffer*** bufferRef) {
    if (!bufferRef || !*bufferRef || !**bufferRef) return;
    SoundBuffer* b = **bufferRef;
    // Other sounds still use the buffer, so only the count drops. A count of 1, or 0 for a buffer
    // no sound has taken yet, goes on to free it.
    if (b->useCount > 1) {
        --b->useCount;
        return;
    }
    PL_AudioReleaseBuffer(b->deviceBuffer);
    MEM_DELETE(b);
    **bufferRef = nullptr;
    *bufferRef = nullptr;
    --m_bufferCount;
}

void SS_Shutdown() {
    // Silent sounds loaded without a device are reported and released too.
    for (int i = 0; i < SS_MAX_SOUNDS; ++i) {
        if (!m_sounds[i]) continue;
        LOG_Write(LOG_WARNING | LOG_FILE, "sound \"%s\" not released, releasing...\n", (*m_sounds[i]->buffer)->name);
        // A local copy, since SS_ReleaseSound clears the handle it is given. Handles kept
        // elsewhere then point at an empty slot, which playing and releasing check for.
        Sound handle = &m_sounds[i];
        SS_ReleaseSound(&handle);
    }
    if (!m_started) return;
    m_started = false;
    // Comes last, so the sounds' device buffers are released before the audio is closed.
    PL_AudioClose();
}

int32_t SS_GetBufferCount() { return m_bufferCount; }
int32_t SS_GetSoundCount() { return m_soundCount; }
int32_t SS_GetVolume() { return m_volume; }
