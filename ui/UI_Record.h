#pragma once
// A mapped panel file and bounded readers for its fixed-offset fields.
// Every read is checked against the bytes the entry really has.
#include <cstdint>

enum : uint32_t {
    PNL_VERSION = 4,
    PNL_NAME = 9,
    PNL_TYPE = 42,
    PNL_X = 46,
    PNL_Y = 50,
    PNL_HIT_RECT = 54,
    PNL_SPRITE = 103,
    PNL_TEXT_RECT = 144,
    PNL_CHILD_COUNT = 160,
    PNL_NAME_LIST = 168,
    PNL_TEXT_WIDTH = 33,
    PNL_VERSION_WIDTH = 5,
    // Smallest files that hold every field a class reads.
    PNL_HEADER_SIZE = PNL_X,
    PNL_TEXTBOX_SIZE = PNL_CHILD_COUNT,
    PNL_TWO_NAMES_SIZE = PNL_NAME_LIST + 2 * PNL_TEXT_WIDTH,
};

struct PanelRecord {
    const uint8_t* bytes;
    uint32_t size;

    bool holds(uint32_t end) const { return end <= size; }
    int32_t readInt(uint32_t offset) const;
    float readFloat(uint32_t offset) const;
    // Copies the zero-terminated text of a field into out (width bytes);
    // a field without a terminator is cut to width - 1 characters.
    void readText(uint32_t offset, uint32_t width, char* out) const;
    // Compares count bytes of a field, terminator included, with the literal.
    bool fieldEquals(uint32_t offset, const char* literal, uint32_t count) const;
};
