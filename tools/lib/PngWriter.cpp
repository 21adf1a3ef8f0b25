/*
 * Encodes RGBA pixels as a PNG in memory with libpng. PNGW_Write checks the size, owns the libpng
 * structures and the output buffer, and leaves the calls that can jump out on an error to
 * m_pngEncode, so cleanup runs on success and failure alike. PNGW_Solid fills a picture with one
 * colour and sends it through PNGW_Write.
 */
#include "tools/lib/PngWriter.h"

#include <png.h>

namespace {

// libpng calls this for each piece of output; the io pointer is the vector registered in
// m_pngEncode.
void m_pngAppend(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

// Given explicitly because a null flush callback makes libpng use its stdio one, which expects a
// FILE*.
void m_pngFlush(png_structp) {}

// Kept out of the function that calls setjmp, so nothing with a destructor is skipped.
bool m_pngEncode(png_structp png, png_infop info, uint32_t width, uint32_t height, const uint8_t* rgba,
                 std::vector<uint8_t>* out) {
    // An error inside libpng jumps back here with a non-zero value, which ends the encoding.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, out, m_pngAppend, m_pngFlush);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (uint32_t y = 0; y < height; ++y) png_write_row(png, rgba + size_t(y) * width * 4);
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

bool PNGW_Write(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba, std::vector<uint8_t>& out,
                std::string* error) {
    if (width == 0 || height == 0 || rgba.size() != size_t(width) * height * 4) {
        if (error) *error = "pixel count does not match the size";
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<uint8_t> bytes;
    bool ok = png && info && m_pngEncode(png, info, width, height, rgba.data(), &bytes);
    // Runs on every path past the size check, including when one of the two structures could not
    // be created.
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    if (!ok) {
        if (error) *error = "libpng refused the picture";
        return false;
    }
    out.swap(bytes);
    return true;
}

// Reorders the packed colour into R, G, B, A bytes: 0xFF336699 becomes 33 66 99 FF. A zero width
// or height is refused by PNGW_Write and yields an empty vector.
std::vector<uint8_t> PNGW_Solid(uint32_t width, uint32_t height, uint32_t argb) {
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = uint8_t(argb >> 16);
        rgba[i + 1] = uint8_t(argb >> 8);
        rgba[i + 2] = uint8_t(argb);
        rgba[i + 3] = uint8_t(argb >> 24);
    }
    std::vector<uint8_t> out;
    PNGW_Write(width, height, rgba, out);
    return out;
}
