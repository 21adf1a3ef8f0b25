#pragma once
// PNG bytes → RGBA8 pixels, rows top to bottom. Damaged or oversized pictures
// are refused with a reason; decoding never reads beyond the bytes given.
#include <cstddef>
#include <cstdint>

enum : uint32_t {
    PL_IMAGE_MAX_SIDE = 4096,
    PL_IMAGE_MAX_BYTES = 64u * 1024u * 1024u,
};

struct PL_Image {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t* pixels = nullptr;  // width × height × 4 bytes, owned
};

// On failure image stays empty and error (if given) holds a short reason.
bool PL_DecodePng(const uint8_t* bytes, size_t size, PL_Image& image, const char** error = nullptr);
void PL_FreeImage(PL_Image& image);

// The largest picture of an icon file (".ico" holding PNG or BMP pictures).
bool PL_DecodeIcon(const uint8_t* bytes, size_t size, PL_Image& image, const char** error = nullptr);
