#pragma once
// For tests only: what the sound device plays.
#include <cstdint>

// Tests watch the mixed output: signed 16-bit interleaved stereo at PL_AUDIO_OUTPUT_RATE,
// handed over on the audio thread. Null removes the tap.
typedef void (*PL_AudioTap)(const int16_t* samples, int sampleCount, void* user);
void PL_AudioSetOutputTap(PL_AudioTap tap, void* user);
