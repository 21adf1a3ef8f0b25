#include "platform/PL_Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/PL_AudioAccess.h"

struct PL_AudioBuffer {
    int voice;
    uint32_t bytes;
    uint16_t blockAlign;
    SDL_AudioCVT cvt;
    Uint8* samples;  // a lead of silence, then the sound
    Mix_Chunk chunk;
    Mix_Chunk ledChunk;  // the same with its lead, for the sound that wakes a resting device
    int32_t volume;
    std::atomic<float> gain;
};

namespace {

const int kVoices = 128;
const int kChunkFrames = 1024;
const uint32_t kMinBytes = 4;
const uint32_t kMaxBytes = 0x0FFFFFFF;
// Upsampling a long, low-rate file could otherwise ask for gigabytes.
const uint64_t kMaxConvertedBytes = 256u << 20;
const int kOutputFrameBytes = 2 * PL_AUDIO_OUTPUT_CHANNELS;
// A sound server restarting a stream that ran dry clips its first milliseconds: the sound
// that wakes the device comes after this much silence, so its attack is heard whole.
const int kLeadBytes = kChunkFrames * kOutputFrameBytes;

bool m_open = false;
bool m_mixerOpen = false;        // false once a device that went away could not be opened again
SDL_AudioDeviceID m_device = 0;  // the mixer's device
bool m_resting = false;          // the mixer's device held still until it is wanted again
Uint32 m_wakeEvent = 0;          // wakes the message wait when the last voice ends while resting is asked
// Atomic because the audio thread reads it when a voice ends.
std::atomic<bool> m_restAsked{false};
bool m_voiceTaken[kVoices];
std::atomic<PL_AudioTap> m_tap{nullptr};
std::atomic<void*> m_tapUser{nullptr};

// Returns 0 for a format without an SDL counterpart, such as 24-bit PCM, which creation turns into
// a bad-format result.
SDL_AudioFormat m_plSdlFormat(const PL_WaveFormat& f) {
    if (f.formatTag == PL_WAVE_PCM) {
        switch (f.bitsPerSample) {
            case 8: return AUDIO_U8;
            case 16: return AUDIO_S16LSB;
            case 32: return AUDIO_S32LSB;
        }
    } else if (f.formatTag == PL_WAVE_FLOAT && f.bitsPerSample == 32) {
        return AUDIO_F32LSB;
    }
    return 0;
}

// Expects the sample width to have passed m_plSdlFormat. The frame size must agree with it, 2
// channels of 16 bits giving 4, and so cannot be zero when the fill divides by it.
bool m_plFormatUsable(const PL_WaveFormat& f) {
    return f.channels >= 1 && f.channels <= 8 && f.samplesPerSec >= 100 && f.samplesPerSec <= 200000 &&
           f.blockAlign == f.channels * (f.bitsPerSample / 8);
}

int m_plTakeVoice() {
    for (int i = 0; i < kVoices; ++i) {
        if (!m_voiceTaken[i]) {
            m_voiceTaken[i] = true;
            return i;
        }
    }
    return -1;
}

// Runs on the audio thread over the voice's own copy of the samples.
void m_plGainEffect(int, void* stream, int length, void* user) {
    float gain = static_cast<PL_AudioBuffer*>(user)->gain.load(std::memory_order_relaxed);
    if (gain >= 1.0f) return;
    int16_t* s = static_cast<int16_t*>(stream);
    int count = length / 2;
    // A gain of 0.5 turns a sample of 1000 into 500.
    for (int i = 0; i < count; ++i) s[i] = static_cast<int16_t>(std::lrint(s[i] * gain));
}

void m_plPostMix(void*, Uint8* stream, int length) {
    // The count passed on is in 16-bit samples over all channels, not in frames.
    PL_AudioTap tap = m_tap.load();
    if (tap) tap(reinterpret_cast<const int16_t*>(stream), length / 2, m_tapUser.load());
}

// Runs on the audio thread as a voice ends.
void m_plVoiceFinished(int) {
    // Posts an event and leaves the device open; closing it takes another PL_AudioRest call.
    if (!m_restAsked.load() || Mix_Playing(-1) != 0 || m_wakeEvent == 0 || !SDL_WasInit(SDL_INIT_EVENTS)) return;
    SDL_Event wake{};
    wake.type = m_wakeEvent;
    SDL_PushEvent(&wake);
}

// The mixer does not say which device it opened; it is the one device of ours that is not stopped.
SDL_AudioDeviceID m_plFindMixerDevice() {
    for (SDL_AudioDeviceID id = 1; id <= 32; ++id)
        if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED) return id;
    return 0;
}

bool m_plOpenDevice() {
    // No format changes allowed: SDL converts for the hardware, so buffers made
    // before the device opened are already in the mixer's format.
    if (Mix_OpenAudioDevice(PL_AUDIO_OUTPUT_RATE, AUDIO_S16SYS, PL_AUDIO_OUTPUT_CHANNELS, kChunkFrames, nullptr, 0) != 0)
        return false;
    Mix_AllocateChannels(kVoices);
    Mix_SetPostMix(m_plPostMix, nullptr);
    Mix_ChannelFinished(m_plVoiceFinished);
    m_device = m_plFindMixerDevice();
    m_mixerOpen = true;
    return true;
}

void m_plCloseDevice() {
    if (!m_mixerOpen) return;
    Mix_HaltChannel(-1);
    Mix_ChannelFinished(nullptr);
    Mix_SetPostMix(nullptr, nullptr);
    Mix_CloseAudio();
    m_mixerOpen = false;
    m_device = 0;
}

// SDL stops a device whose server or hardware went away and mixes on into nothing.
bool m_plDeviceLost() {
    return !m_mixerOpen || (m_device != 0 && SDL_GetAudioDeviceStatus(m_device) == SDL_AUDIO_STOPPED);
}

// A device that went away is opened again when a sound is wanted; until it can be, the game plays silent.
void m_plReopenLostDevice() {
    if (!m_plDeviceLost()) return;
    m_plCloseDevice();
    m_plOpenDevice();
}

}  // namespace

int PL_AudioOpen() {
    // Opening twice takes no second hold on the subsystem, so a single close undoes it. A resting
    // device stays at rest.
    if (m_open) return PL_AUDIO_OK;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return PL_AUDIO_NO_DEVICE;
    if (!m_plOpenDevice()) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return PL_AUDIO_NO_DEVICE;
    }
    // The event number is kept for later openings. If SDL has none left, it stays 0 and no wake is
    // posted.
    if (m_wakeEvent == 0) {
        Uint32 first = SDL_RegisterEvents(1);
        m_wakeEvent = first == Uint32(-1) ? 0 : first;
    }
    m_open = true;
    m_resting = false;
    return PL_AUDIO_OK;
}

void PL_AudioClose() {
    if (!m_open) return;
    PL_AudioWake();
    m_plCloseDevice();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_open = false;
}

// Resting holds the audio thread at the mixer's lock: it wakes no more, while the device stays
// open. A sound server keeps the stream and its latency, so the next sound starts at once,
// where a device closed and opened again starts at the server's default buffering, late.
void PL_AudioRest() {
    if (!m_open || m_resting) return;
    m_restAsked.store(true);
    // A voice still sounding plays to its end first: cutting it off would click.
    if (!m_mixerOpen || Mix_Playing(-1) != 0) return;
    SDL_LockAudioDevice(m_device);
    m_resting = true;
}

void PL_AudioWake() {
    m_restAsked.store(false);
    if (!m_resting) return;
    m_resting = false;
    SDL_UnlockAudioDevice(m_device);
}

bool PL_AudioIsResting() { return m_resting; }
bool PL_AudioIsRestPending() { return m_open && !m_resting && m_restAsked.load(); }

bool PL_AudioIsOpen() { return m_open; }
bool PL_AudioHasDevice() { return m_open && !m_plDeviceLost(); }

int PL_AudioCreateBuffer(const PL_WaveFormat& format, uint32_t bytes, PL_AudioBuffer** outBuffer) {
    *outBuffer = nullptr;
    SDL_AudioFormat sdlFormat = m_plSdlFormat(format);
    if (!sdlFormat || !m_plFormatUsable(format)) return PL_AUDIO_BAD_FORMAT;
    if (bytes < kMinBytes || bytes > kMaxBytes) return PL_AUDIO_BAD_SIZE;

    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, sdlFormat, static_cast<Uint8>(format.channels), static_cast<int>(format.samplesPerSec),
                          AUDIO_S16SYS, PL_AUDIO_OUTPUT_CHANNELS, PL_AUDIO_OUTPUT_RATE) < 0)
        return PL_AUDIO_BAD_FORMAT;
    if (static_cast<uint64_t>(bytes) * static_cast<uint64_t>(cvt.len_mult) > kMaxConvertedBytes)
        return PL_AUDIO_BAD_SIZE;

    int voice = m_plTakeVoice();
    if (voice < 0) return PL_AUDIO_NO_VOICE;
    PL_AudioBuffer* b = new (std::nothrow) PL_AudioBuffer();
    if (!b) {
        m_voiceTaken[voice] = false;
        return PL_AUDIO_NO_MEMORY;
    }
    b->voice = voice;
    b->bytes = bytes;
    b->blockAlign = format.blockAlign;
    b->cvt = cvt;
    b->samples = nullptr;
    std::memset(&b->chunk, 0, sizeof b->chunk);
    b->ledChunk = b->chunk;
    b->volume = 0;
    b->gain.store(1.0f);
    *outBuffer = b;
    return PL_AUDIO_OK;
}

int PL_AudioFillBuffer(PL_AudioBuffer* b, const void* source, uint32_t sourceBytes) {
    if (b->samples) return PL_AUDIO_ALREADY_FILLED;
    if (!source || sourceBytes < b->bytes) return PL_AUDIO_SHORT_DATA;

    // A trailing partial frame cannot be played.
    int length = static_cast<int>(b->bytes - b->bytes % b->blockAlign);
    size_t capacity = static_cast<size_t>(length) * static_cast<size_t>(b->cvt.len_mult);
    Uint8* samples = static_cast<Uint8*>(SDL_malloc(kLeadBytes + (capacity ? capacity : 1)));
    if (!samples) return PL_AUDIO_NO_MEMORY;
    std::memset(samples, 0, kLeadBytes);
    Uint8* sound = samples + kLeadBytes;
    std::memcpy(sound, source, static_cast<size_t>(length));

    int converted = length;
    if (b->cvt.needed && length > 0) {
        b->cvt.buf = sound;
        b->cvt.len = length;
        if (SDL_ConvertAudio(&b->cvt) != 0) {
            SDL_free(samples);
            return PL_AUDIO_BAD_FORMAT;
        }
        converted = b->cvt.len_cvt;
    }
    b->samples = samples;
    b->chunk.allocated = 0;
    b->chunk.abuf = sound;
    b->chunk.alen = static_cast<Uint32>(converted - converted % kOutputFrameBytes);
    b->chunk.volume = MIX_MAX_VOLUME;
    b->ledChunk = b->chunk;
    b->ledChunk.abuf = samples;
    b->ledChunk.alen += kLeadBytes;
    return PL_AUDIO_OK;
}

void PL_AudioReleaseBuffer(PL_AudioBuffer* b) {
    if (!b) return;
    // Halting under the mixer's lock also drops the gain effect that points at b.
    if (m_mixerOpen) Mix_HaltChannel(b->voice);
    m_voiceTaken[b->voice] = false;
    SDL_free(b->samples);
    delete b;
}

void PL_AudioPlay(PL_AudioBuffer* b) {
    if (!m_open || !b || !b->samples || b->chunk.alen == 0) return;
    const bool woken = m_resting;
    PL_AudioWake();
    m_plReopenLostDevice();
    if (!m_mixerOpen || Mix_Playing(b->voice)) return;
    // A finished voice loses its effects, so the gain is attached for every play.
    Mix_RegisterEffect(b->voice, m_plGainEffect, nullptr, b);
    if (Mix_PlayChannel(b->voice, woken ? &b->ledChunk : &b->chunk, 0) < 0)
        Mix_UnregisterEffect(b->voice, m_plGainEffect);
}

bool PL_AudioIsPlaying(PL_AudioBuffer* b) { return m_mixerOpen && b && Mix_Playing(b->voice) != 0; }

void PL_AudioSetVolume(PL_AudioBuffer* b, int32_t volume) {
    if (volume > 0) volume = 0;
    if (volume < PL_AUDIO_VOLUME_MIN) volume = PL_AUDIO_VOLUME_MIN;
    b->volume = volume;
    // The volume is in hundredths of a decibel: -2000 gives 10^-1, a gain of 0.1, and 0 gives 1.
    // The minimum is treated as true silence.
    float gain = volume == PL_AUDIO_VOLUME_MIN ? 0.0f : static_cast<float>(std::pow(10.0, volume / 2000.0));
    b->gain.store(gain, std::memory_order_relaxed);
}

int32_t PL_AudioGetVolume(PL_AudioBuffer* b) { return b->volume; }

// Counts frames after conversion, at the output rate; 0 until the buffer is filled.
uint32_t PL_AudioGetFrameCount(PL_AudioBuffer* b) { return b->chunk.alen / kOutputFrameBytes; }

void PL_AudioSetOutputTap(PL_AudioTap tap, void* user) {
    // Stored before the tap, so the audio thread cannot see a newly set tap without its user
    // pointer.
    m_tapUser.store(user);
    m_tap.store(tap);
}
