#include "platform/PL_Image.h"

#include <png.h>

#include <cstdlib>
#include <cstring>

namespace {

struct PngSource {
    const uint8_t* bytes;
    size_t size;
    size_t offset;
    char reason[128];
};

void m_plPngRead(png_structp png, png_bytep out, png_size_t count) {
    PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > source->size - source->offset) png_error(png, "picture data ends early");
    memcpy(out, source->bytes + source->offset, count);
    source->offset += count;
}

void m_plPngError(png_structp png, png_const_charp message) {
    PngSource* source = static_cast<PngSource*>(png_get_error_ptr(png));
    snprintf(source->reason, sizeof source->reason, "%s", message);
    png_longjmp(png, 1);
}

void m_plPngWarning(png_structp, png_const_charp) {}

// Everything that longjmp may skip lives here, outside the C++ frames.
struct DecodeState {
    png_structp png;
    png_infop info;
    uint8_t* pixels;
    png_bytep* rows;
};

bool m_plDecode(DecodeState& state, PngSource& source, PL_Image& image) {
    if (setjmp(png_jmpbuf(state.png))) return false;

    png_set_read_fn(state.png, &source, m_plPngRead);
    png_set_user_limits(state.png, PL_IMAGE_MAX_SIDE, PL_IMAGE_MAX_SIDE);
    png_set_chunk_malloc_max(state.png, PL_IMAGE_MAX_BYTES);
    png_read_info(state.png, state.info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0;
    png_get_IHDR(state.png, state.info, &width, &height, &depth, &colourType, nullptr, nullptr, nullptr);
    if (uint64_t(width) * height * 4 > PL_IMAGE_MAX_BYTES) png_error(state.png, "picture too large");

    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(state.png);
    if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(state.png);
    if (png_get_valid(state.png, state.info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(state.png);
    if (depth == 16) png_set_strip_16(state.png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(state.png);
    png_set_filler(state.png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(state.png);
    png_read_update_info(state.png, state.info);
    if (png_get_rowbytes(state.png, state.info) != size_t(width) * 4) png_error(state.png, "unexpected row layout");

    state.pixels = static_cast<uint8_t*>(malloc(size_t(width) * height * 4));
    state.rows = static_cast<png_bytep*>(malloc(sizeof(png_bytep) * height));
    if (!state.pixels || !state.rows) png_error(state.png, "out of memory");
    for (png_uint_32 y = 0; y < height; ++y) state.rows[y] = state.pixels + size_t(y) * width * 4;
    png_read_image(state.png, state.rows);
    png_read_end(state.png, nullptr);

    image.width = width;
    image.height = height;
    image.pixels = state.pixels;
    state.pixels = nullptr;
    return true;
}

}  // namespace

bool PL_DecodePng(const uint8_t* bytes, size_t size, PL_Image& image, const char** error) {
    static thread_local char reason[128];
    image = PL_Image{};
    PngSource source{bytes, size, 0, {0}};
    bool ok = false;
    if (!bytes || size < 8 || png_sig_cmp(bytes, 0, 8) != 0) {
        snprintf(source.reason, sizeof source.reason, "not a PNG picture");
    } else {
        DecodeState state{};
        state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, m_plPngError, m_plPngWarning);
        if (state.png) state.info = png_create_info_struct(state.png);
        if (!state.png || !state.info)
            snprintf(source.reason, sizeof source.reason, "out of memory");
        else
            ok = m_plDecode(state, source, image);
        png_destroy_read_struct(state.png ? &state.png : nullptr, state.info ? &state.info : nullptr, nullptr);
        free(state.pixels);
        free(state.rows);
    }
    if (error) {
        snprintf(reason, sizeof reason, "%s", source.reason);
        *error = reason;
    }
    return ok;
}

void PL_FreeImage(PL_Image& image) {
    free(image.pixels);
    image = PL_Image{};
}
