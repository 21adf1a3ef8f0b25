#pragma once
// Audio output: one mixer voice per buffer of PCM samples. The mixer runs at
// a fixed format, so buffers can be made and filled before a device exists;
// without a device everything is accepted and nothing is heard.
#include <cstdint>

struct PL_AudioBuffer;

// Results: 0 on success, a negative code otherwise.
enum {
    PL_AUDIO_OK = 0,
    PL_AUDIO_NO_DEVICE = -1,
    PL_AUDIO_BAD_FORMAT = -2,
    PL_AUDIO_BAD_SIZE = -3,
    PL_AUDIO_NO_MEMORY = -4,
    PL_AUDIO_NO_VOICE = -5,
    PL_AUDIO_SHORT_DATA = -6,
    PL_AUDIO_ALREADY_FILLED = -7,
};

enum {
    PL_WAVE_PCM = 1,
    PL_WAVE_FLOAT = 3,
    PL_AUDIO_OUTPUT_RATE = 44100,
    PL_AUDIO_OUTPUT_CHANNELS = 2,
    PL_AUDIO_VOLUME_MIN = -10000,  // hundredths of a decibel: silence
};

struct PL_WaveFormat {
    uint16_t formatTag;
    uint16_t channels;
    uint32_t samplesPerSec;
    uint32_t avgBytesPerSec;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
};

int PL_AudioOpen();
void PL_AudioClose();
bool PL_AudioIsOpen();
// Open, and its device still there: a device that goes away (a sound server that ends) leaves
// everything accepted and nothing heard; playing a sound then tries to open it again.
bool PL_AudioHasDevice();

// A resting device has no audio thread waking to mix silence, while it stays open, so
// the next sound starts as promptly as any. Rest waits for the last voice to play to its
// end: until then the rest is pending, and that end wakes the message wait
// (PL_WaitMessageFor), so the caller can ask again. Playing a sound wakes it first.
void PL_AudioRest();
void PL_AudioWake();
// The device rests and has not woken since; or it was asked to and a voice still plays.
bool PL_AudioIsResting();
bool PL_AudioIsRestPending();

// Checks the format and the size of the samples to come; the samples arrive with Fill.
int PL_AudioCreateBuffer(const PL_WaveFormat& format, uint32_t bytes, PL_AudioBuffer** outBuffer);
// Copies the buffer's bytes from source, which holds sourceBytes; short data is refused.
int PL_AudioFillBuffer(PL_AudioBuffer* buffer, const void* source, uint32_t sourceBytes);
void PL_AudioReleaseBuffer(PL_AudioBuffer* buffer);

// A buffer that still plays goes on undisturbed; a stopped one starts from its beginning.
void PL_AudioPlay(PL_AudioBuffer* buffer);
bool PL_AudioIsPlaying(PL_AudioBuffer* buffer);
// Hundredths of a decibel, 0 full level … PL_AUDIO_VOLUME_MIN silence.
void PL_AudioSetVolume(PL_AudioBuffer* buffer, int32_t volume);
int32_t PL_AudioGetVolume(PL_AudioBuffer* buffer);
// Frames of output the buffer plays (after conversion to the mixer's format).
uint32_t PL_AudioGetFrameCount(PL_AudioBuffer* buffer);
