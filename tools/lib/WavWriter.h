#pragma once
// Writes WAV files with the canonical 44-byte header (a 16-byte format chunk
// right before the data chunk), the only layout the game's sound loader reads.
#include <cstdint>
#include <string>
#include <vector>

struct WavFormat {
    uint16_t formatTag = 1;  // 1 integer PCM, 3 float
    uint16_t channels = 1;
    uint32_t sampleRate = 44100;
    uint16_t bitsPerSample = 16;
};

// Header fields derived from the format (block alignment, bytes per second, sizes).
std::vector<uint8_t> WAV_Write(const WavFormat& format, const std::vector<uint8_t>& data);
// Signed 16-bit samples, interleaved when there is more than one channel.
std::vector<uint8_t> WAV_WriteSamples(const std::vector<int16_t>& samples, uint16_t channels = 1,
                                      uint32_t sampleRate = 44100);
bool WAV_SaveFile(const std::string& path, const std::vector<uint8_t>& bytes);
