/*
 * Assembles WAV files in memory: a 44-byte header followed by the sample bytes. WAV_WriteSamples
 * converts 16-bit samples to little-endian bytes and passes them to WAV_Write, which derives the
 * size and rate fields. WAV_SaveFile stores finished bytes on disk.
 */
#include "tools/lib/WavWriter.h"

#include <cstdio>
#include <cstring>

namespace {

const size_t kHeaderSize = 44;

// Fields go into bytes already sized: growing the vector piecemeal makes GCC's
// overflow check see a copy into an empty buffer.
void m_wavPut16(uint8_t* at, uint32_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}

// Low half first, which keeps the whole value little-endian.
void m_wavPut32(uint8_t* at, uint32_t v) {
    m_wavPut16(at, v & 0xFFFF);
    m_wavPut16(at + 2, v >> 16);
}

void m_wavPutTag(uint8_t* at, const char* tag) { std::memcpy(at, tag, 4); }

}  // namespace

std::vector<uint8_t> WAV_Write(const WavFormat& format, const std::vector<uint8_t>& data) {
    // Bytes for one sample of every channel: 16-bit stereo gives 2 * 2 = 4, and at 44100 Hz 176400
    // bytes per second.
    uint32_t blockAlign = format.channels * (format.bitsPerSample / 8u);
    uint32_t dataBytes = static_cast<uint32_t>(data.size());
    std::vector<uint8_t> out(kHeaderSize + data.size());
    uint8_t* h = out.data();
    m_wavPutTag(h, "RIFF");
    // The RIFF size leaves out its own tag and size field, so the header adds 44 - 8 = 36.
    m_wavPut32(h + 4, 36 + dataBytes);
    m_wavPutTag(h + 8, "WAVE");
    m_wavPutTag(h + 12, "fmt ");
    m_wavPut32(h + 16, 16);
    m_wavPut16(h + 20, format.formatTag);
    m_wavPut16(h + 22, format.channels);
    m_wavPut32(h + 24, format.sampleRate);
    m_wavPut32(h + 28, format.sampleRate * blockAlign);
    m_wavPut16(h + 32, blockAlign);
    m_wavPut16(h + 34, format.bitsPerSample);
    m_wavPutTag(h + 36, "data");
    m_wavPut32(h + 40, dataBytes);
    if (!data.empty()) std::memcpy(h + kHeaderSize, data.data(), data.size());
    return out;
}

std::vector<uint8_t> WAV_WriteSamples(const std::vector<int16_t>& samples, uint16_t channels, uint32_t sampleRate) {
    std::vector<uint8_t> data(samples.size() * 2);
    // The cast keeps the two's complement bits: -2 becomes 0xFFFE, stored as FE FF.
    for (size_t i = 0; i < samples.size(); ++i) m_wavPut16(&data[2 * i], static_cast<uint16_t>(samples[i]));
    WavFormat format;
    format.channels = channels;
    format.sampleRate = sampleRate;
    return WAV_Write(format, data);
}

bool WAV_SaveFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so the file is closed even after a short write; it also reports data
    // that failed to flush.
    return std::fclose(f) == 0 && ok;
}
