// Writes the largest picture of an icon file as <folder>/hicolor/<n>x<n>/apps/<name>.png,
// where the desktop's icon theme looks for an application's icon.
// Usage: mv_icon_png <icon file> <folder> <name>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/PL_Image.h"
#include "tools/lib/PngWriter.h"

// Exit code 2 marks a wrong call; a failed read, decode, encode or write ends with 1.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: mv_icon_png <icon file> <folder> <name>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    PL_Image image;
    const char* error = nullptr;
    // A file that could not be opened has its fail bit set without the end bit. The message set
    // here also short-circuits the next test, so the decoder does not run and cannot replace it.
    if (!in.good() && !in.eof()) error = "cannot be read";
    if (error || !PL_DecodeIcon(bytes.data(), bytes.size(), image, &error)) {
        std::fprintf(stderr, "mv_icon_png: %s: %s\n", argv[1], error);
        return 1;
    }
    const uint32_t width = image.width, height = image.height;
    // Four bytes a pixel: a 32x32 picture takes 4096. The copy lets the decoded image be freed
    // before the PNG writer runs, which has an early return of its own.
    std::vector<uint8_t> rgba(image.pixels, image.pixels + size_t(width) * height * 4);
    PL_FreeImage(image);
    std::vector<uint8_t> png;
    std::string reason;
    if (!PNGW_Write(width, height, rgba, png, &reason)) {
        std::fprintf(stderr, "mv_icon_png: %s\n", reason.c_str());
        return 1;
    }
    // A 48x48 picture goes to hicolor/48x48/apps.
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::filesystem::path folder = std::filesystem::path(argv[2]) / "hicolor" / size / "apps";
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / (std::string(argv[3]) + ".png"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return out.good() ? 0 : 1;
}
