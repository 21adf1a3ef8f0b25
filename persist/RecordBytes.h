#pragma once
// Little-endian 32-bit fields of the stored records, whatever the machine's order.
#include <cstdint>

inline int32_t REC_ReadInt(const uint8_t* at) {
    return static_cast<int32_t>(static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                                static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24);
}

inline void REC_WriteInt(uint8_t* at, int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
    at[2] = static_cast<uint8_t>(v >> 16);
    at[3] = static_cast<uint8_t>(v >> 24);
}

// Reads a whole record from the file; a missing tail stays zero. False when
// the file cannot be opened.
bool REC_ReadFile(const char* path, uint8_t* record, uint32_t size);
// Creates or rewrites the file with the record. False when it cannot be written.
bool REC_WriteFile(const char* path, const uint8_t* record, uint32_t size);
