/*
 * Decodes PNG and icon bytes held in memory into malloc'ed RGBA8 pixels that the caller releases
 * with PL_FreeImage. PL_DecodePng sets up libpng and owns the cleanup, while the inner m_plDecode
 * does the steps that may jump out on an error. PL_DecodeIcon picks one directory entry and passes
 * its bytes either to PL_DecodePng or to the bitmap decoder. Reasons for failure are kept per
 * thread, so a caller should use the text before it decodes again on the same thread.
 */
#include "platform/PL_Image.h"
#include "platform/PL_Watch.h"

#include <png.h>

#include <cstdlib>
#include <cstring>

namespace {

// Serves libpng both as its input and as its error target, so the read and error callbacks share
// one object. The offset never passes size.
struct PngSource {
    const uint8_t* bytes;
    size_t size;
    size_t offset;
    char reason[128];
};

void m_plPngRead(png_structp png, png_bytep out, png_size_t count) {
    PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // Comparing with the remainder cannot overflow, as offset + count could.
    if (count > source->size - source->offset) png_error(png, "picture data ends early");
    memcpy(out, source->bytes + source->offset, count);
    source->offset += count;
}

// libpng requires that this does not return. The message is saved first, then the jump lands at
// the setjmp in m_plDecode.
void m_plPngError(png_structp png, png_const_charp message) {
    PngSource* source = static_cast<PngSource*>(png_get_error_ptr(png));
    snprintf(source->reason, sizeof source->reason, "%s", message);
    png_longjmp(png, 1);
}

// Takes the place of libpng's own handler, which would print warnings to stderr.
void m_plPngWarning(png_structp, png_const_charp) {}

// Everything that longjmp may skip lives here, outside the C++ frames.
struct DecodeState {
    png_structp png;
    png_infop info;
    uint8_t* pixels;
    png_bytep* rows;
};

bool m_plDecode(DecodeState& state, PngSource& source, PL_Image& image) {
    // Any png_error below comes back here with a nonzero value. Whatever was allocated by then is
    // still in state, where PL_DecodePng frees it.
    if (setjmp(png_jmpbuf(state.png))) return false;

    png_set_read_fn(state.png, &source, m_plPngRead);
    png_set_user_limits(state.png, PL_IMAGE_MAX_SIDE, PL_IMAGE_MAX_SIDE);
    png_set_chunk_malloc_max(state.png, PL_IMAGE_MAX_BYTES);
    png_read_info(state.png, state.info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0;
    png_get_IHDR(state.png, state.info, &width, &height, &depth, &colourType, nullptr, nullptr, nullptr);
    // The product is taken in 64 bits. A picture of 4096 × 4096 needs 67,108,864 bytes, exactly
    // the limit, and is still accepted.
    if (uint64_t(width) * height * 4 > PL_IMAGE_MAX_BYTES) png_error(state.png, "picture too large");

    // These requests bring every PNG colour type to 8-bit RGBA: palettes and greys become RGB,
    // 16-bit samples lose their low byte, and a tRNS chunk becomes alpha.
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(state.png);
    if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(state.png);
    if (png_get_valid(state.png, state.info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(state.png);
    if (depth == 16) png_set_strip_16(state.png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(state.png);
    // Adds an opaque alpha byte only where the picture has no alpha of its own.
    png_set_filler(state.png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(state.png);
    png_read_update_info(state.png, state.info);
    // The rows below are spaced width × 4 bytes apart, so a wider row from libpng would write past
    // its place. For a width of 100 it must report 400.
    if (png_get_rowbytes(state.png, state.info) != size_t(width) * 4) png_error(state.png, "unexpected row layout");

    state.pixels = static_cast<uint8_t*>(malloc(size_t(width) * height * 4));
    state.rows = static_cast<png_bytep*>(malloc(sizeof(png_bytep) * height));
    if (!state.pixels || !state.rows) png_error(state.png, "out of memory");
    for (png_uint_32 y = 0; y < height; ++y) state.rows[y] = state.pixels + size_t(y) * width * 4;
    png_read_image(state.png, state.rows);
    // Reads to the end of the file before the pixels are handed over, so an error raised there
    // still fails the picture.
    png_read_end(state.png, nullptr);

    image.width = width;
    image.height = height;
    image.pixels = state.pixels;
    // Ownership has moved to image; without this PL_DecodePng would free the pixels it returns.
    state.pixels = nullptr;
    return true;
}

}  // namespace

bool PL_DecodePng(const uint8_t* bytes, size_t size, PL_Image& image, const char** error) {
    const PL_WatchedSpan watched(PL_CALL_DECODE_PNG);
    static thread_local char reason[128];
    // Overwrites the old fields without freeing them, so the caller must release an earlier
    // picture first.
    image = PL_Image{};
    PngSource source{bytes, size, 0, {0}};
    bool ok = false;
    if (!bytes || size < 8 || png_sig_cmp(bytes, 0, 8) != 0) {
        snprintf(source.reason, sizeof source.reason, "not a PNG picture");
    } else {
        DecodeState state{};
        state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, m_plPngError, m_plPngWarning);
        if (state.png) state.info = png_create_info_struct(state.png);
        if (!state.png || !state.info) snprintf(source.reason, sizeof source.reason, "out of memory");
        else ok = m_plDecode(state, source, image);
        // Runs after success and failure alike. The pixels freed next are null after a success.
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

namespace {

uint16_t m_plLe16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
// Each byte is widened before its shift, because a byte of 0x80 or more shifted by 24 would not
// fit a signed int.
uint32_t m_plLe32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// A device-independent bitmap as icons store it: the colour rows bottom up,
// then a 1-bit transparency mask; the header's height counts both.
bool m_plDecodeIconBitmap(const uint8_t* bytes, size_t size, PL_Image& image, const char** reason) {
    *reason = "damaged bitmap";
    if (size < 40 || m_plLe32(bytes) < 40 || m_plLe32(bytes) > size) return false;
    int32_t width = int32_t(m_plLe32(bytes + 4));
    // A 32 × 32 icon stores a height of 64. Negative heights, which mark top-down bitmaps, are
    // refused below.
    int32_t height = int32_t(m_plLe32(bytes + 8)) / 2;
    uint16_t bits = m_plLe16(bytes + 14);
    uint32_t compression = m_plLe32(bytes + 16);
    uint32_t usedColours = m_plLe32(bytes + 32);
    if (width <= 0 || height <= 0 || width > 256 || height > 256 || compression != 0) return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
    // A colour count of zero means the full table, so 4 bits per pixel give 16 entries.
    size_t paletteCount = bits <= 8 ? (usedColours ? usedColours : (1u << bits)) : 0;
    if (paletteCount > 256) return false;
    size_t paletteAt = m_plLe32(bytes);
    size_t colourAt = paletteAt + paletteCount * 4;
    // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, which round up to
    // 16 bytes.
    size_t colourStride = ((size_t(width) * bits + 31) / 32) * 4;
    size_t maskAt = colourAt + colourStride * size_t(height);
    size_t maskStride = ((size_t(width) + 31) / 32) * 4;
    if (colourAt > size || maskAt > size) return false;
    // Only 32-bit pictures may come without a mask, since they carry their own alpha.
    bool hasMask = bits != 32 || maskAt + maskStride * size_t(height) <= size;
    if (bits != 32 && maskAt + maskStride * size_t(height) > size) return false;

    uint8_t* pixels = static_cast<uint8_t*>(malloc(size_t(width) * size_t(height) * 4));
    if (!pixels) return false;
    for (int32_t row = 0; row < height; ++row) {
        const uint8_t* colours = bytes + colourAt + colourStride * size_t(height - 1 - row);
        const uint8_t* mask = bytes + maskAt + maskStride * size_t(height - 1 - row);
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* out = pixels + (size_t(row) * size_t(width) + size_t(x)) * 4;
            uint8_t b, g, r, a = 255;
            if (bits >= 24) {
                const uint8_t* p = colours + size_t(x) * (bits / 8);
                b = p[0], g = p[1], r = p[2];
                if (bits == 32) a = p[3];
            } else {
                uint32_t bitAt = uint32_t(x) * bits;
                // The leftmost pixel sits in the highest bits. With 4 bits and x = 3, bitAt is 12,
                // so byte 1 is shifted by 0 and its low half is the index.
                uint32_t index = (colours[bitAt / 8] >> (8 - bits - bitAt % 8)) & ((1u << bits) - 1);
                // A pixel may name a colour beyond a shortened table; it takes the first one
                // instead of reading other data as a colour.
                if (index >= paletteCount) index = 0;
                const uint8_t* p = bytes + paletteAt + index * 4;
                b = p[0], g = p[1], r = p[2];
            }
            if (bits != 32 && hasMask && ((mask[x / 8] >> (7 - x % 8)) & 1)) a = 0;
            out[0] = r, out[1] = g, out[2] = b, out[3] = a;
        }
    }
    image.width = uint32_t(width);
    image.height = uint32_t(height);
    image.pixels = pixels;
    return true;
}

}  // namespace

bool PL_DecodeIcon(const uint8_t* bytes, size_t size, PL_Image& image, const char** error) {
    static thread_local const char* reason;
    reason = "not an icon file";
    image = PL_Image{};
    bool ok = false;
    if (bytes && size >= 6 && m_plLe16(bytes) == 0 && m_plLe16(bytes + 2) == 1) {
        uint32_t count = m_plLe16(bytes + 4);
        const uint8_t* best = nullptr;
        uint32_t bestArea = 0;
        // Stops at the last directory entry that lies wholly inside the file, whatever count
        // claims.
        for (uint32_t i = 0; i < count && 6 + 16 * (i + 1) <= size; ++i) {
            const uint8_t* entry = bytes + 6 + 16 * i;
            // The size fields are single bytes, in which 0 stands for 256.
            uint32_t w = entry[0] ? entry[0] : 256, h = entry[1] ? entry[1] : 256;
            uint32_t length = m_plLe32(entry + 8), offset = m_plLe32(entry + 12);
            // The offset is tested first so that size - offset cannot wrap. Eight bytes are the
            // least that the signature test below reads.
            if (offset > size || length > size - offset || length < 8) continue;
            // Among entries of equal area the first one stays chosen. Sizes come from the
            // directory, not from the pictures themselves.
            if (w * h > bestArea) {
                best = entry;
                bestArea = w * h;
            }
        }
        reason = "icon file holds no usable picture";
        if (best) {
            const uint8_t* picture = bytes + m_plLe32(best + 12);
            size_t length = m_plLe32(best + 8);
            if (png_sig_cmp(picture, 0, 8) == 0) ok = PL_DecodePng(picture, length, image, &reason);
            else ok = m_plDecodeIconBitmap(picture, length, image, &reason);
        }
    }
    if (error) *error = ok ? "" : reason;
    return ok;
}
