// Arbitrary bytes as the window icon file: its largest picture, or a refusal.
#include <cstdint>
#include <cstdlib>

#include "platform/PL_Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PL_Image image;
    const char* error = nullptr;
    if (PL_DecodeIcon(data, size, image, &error)) {
        if (!image.pixels || image.width == 0 || image.height == 0) abort();
        volatile uint8_t last = image.pixels[size_t(image.width) * image.height * 4 - 1];
        (void)last;
    } else if (image.pixels) {
        abort();
    }
    PL_FreeImage(image);
    return 0;
}
