#include "tools/lib/WavWriter.h"

#include <cstdio>

namespace {

void m_wavPut16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void m_wavPut32(std::vector<uint8_t>& out, uint32_t v) {
    m_wavPut16(out, v & 0xFFFF);
    m_wavPut16(out, v >> 16);
}

void m_wavPutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

std::vector<uint8_t> WAV_Write(const WavFormat& format, const std::vector<uint8_t>& data) {
    uint32_t blockAlign = format.channels * (format.bitsPerSample / 8u);
    uint32_t dataBytes = static_cast<uint32_t>(data.size());
    std::vector<uint8_t> out;
    out.reserve(44 + data.size());
    m_wavPutTag(out, "RIFF");
    m_wavPut32(out, 36 + dataBytes);
    m_wavPutTag(out, "WAVE");
    m_wavPutTag(out, "fmt ");
    m_wavPut32(out, 16);
    m_wavPut16(out, format.formatTag);
    m_wavPut16(out, format.channels);
    m_wavPut32(out, format.sampleRate);
    m_wavPut32(out, format.sampleRate * blockAlign);
    m_wavPut16(out, blockAlign);
    m_wavPut16(out, format.bitsPerSample);
    m_wavPutTag(out, "data");
    m_wavPut32(out, dataBytes);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<uint8_t> WAV_WriteSamples(const std::vector<int16_t>& samples, uint16_t channels, uint32_t sampleRate) {
    std::vector<uint8_t> data;
    data.reserve(samples.size() * 2);
    for (int16_t s : samples) m_wavPut16(data, static_cast<uint16_t>(s));
    WavFormat format;
    format.channels = channels;
    format.sampleRate = sampleRate;
    return WAV_Write(format, data);
}

bool WAV_SaveFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}
