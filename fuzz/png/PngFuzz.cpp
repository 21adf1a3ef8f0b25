// Arbitrary bytes as a PNG picture: refused with a reason, or decoded into
// exactly width × height × 4 bytes within the limits.
#include <cstdint>
#include <cstdlib>

#include "platform/PL_Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PL_Image image;
    const char* error = nullptr;
    if (PL_DecodePng(data, size, image, &error)) {
        if (!image.pixels || image.width == 0 || image.height == 0 || image.width > PL_IMAGE_MAX_SIDE ||
            image.height > PL_IMAGE_MAX_SIDE)
            abort();
        // Touch the last byte so a short buffer shows up under ASan.
        volatile uint8_t last = image.pixels[size_t(image.width) * image.height * 4 - 1];
        (void)last;
    } else if (image.pixels || !error) {
        abort();
    }
    PL_FreeImage(image);
    return 0;
}
