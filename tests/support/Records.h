#pragma once
// The bytes of a stored record made of little-endian 32-bit values, for writing
// and checking settings files in tests.
#include <cstdint>
#include <initializer_list>
#include <string>

#include "persist/RecordBytes.h"

inline std::string RecordInts(std::initializer_list<int32_t> values) {
    std::string out;
    for (int32_t v : values) {
        uint8_t b[4];
        REC_WriteInt(b, v);
        out.append(reinterpret_cast<char*>(b), 4);
    }
    return out;
}
