// Arbitrary bytes as the font metrics "GameFont.dat" beside a real glyph sheet:
// loaded, every character code drawn, released, which must give back the font.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/Result.h"
#include "files/FS_DataFile.h"
#include "files/FS_Main.h"
#include "graphics/GS_Main.h"
#include "graphics/GS_Text.h"
#include "tools/lib/FdPack.h"
#include "tools/lib/PngWriter.h"

namespace {

// One path per process, written anew for each input and unlinked at exit.
std::string g_archive;
FdEntry g_sheet;
char g_allCodes[256];

void RemoveArchive() { unlink(g_archive.c_str()); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    g_archive = "/tmp/mervane-font-fuzz-" + std::to_string(getpid()) + ".fd";
    atexit(RemoveArchive);
    FS_Startup(FS_SOURCE_DISK);
    // The sheet is built once and stays the same, so only the metrics vary between inputs.
    g_sheet = {".\\Data\\GameFont.png", PNGW_Solid(256, 256, 0xFFFFFFFFu)};
    // Holds the codes 1 to 255 in order; 0 can't be among them because it ends the text.
    for (int i = 0; i < 255; ++i) g_allCodes[i] = char(i + 1);
    g_allCodes[255] = 0;
    if (GS_Startup("Mervane Demo", nullptr, 800, 600, GS_FORMAT_X8R8G8B8, GS_WINDOWED, "Mervane.ico") != RESULT_OK)
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<FdEntry> entries{g_sheet, {".\\Data\\GameFont.dat", std::vector<uint8_t>(data, data + size)}};
    // An archive that can't be written or opened ends the run early without counting as a failure.
    if (!FDP_WriteArchive(g_archive, entries)) return 0;
    if (FD_Startup(g_archive.c_str()) != RESULT_OK) return 0;
    Font font = nullptr;
    if (GS_LoadFont("GameFont.png", "GameFont.dat", &font) == RESULT_OK) {
        GS_BeginScene();
        GS_RenderText(font, g_allCodes, GS_Rect{0, 0, 800, 40});
        // An empty text in an empty rectangle covers the case with nothing to draw.
        GS_RenderText(font, "", GS_Rect{0, 0, 0, 0});
        // The number follows the input's length, so it repeats for the same input: 3 bytes give
        // -23757, and no bytes give 0.
        const int32_t number = int32_t(size) * -7919;
        GS_RenderNumber(font, number, GS_Rect{10, 10, 20, 20});
        GS_EndScene();
        // Presenting lets the driver free the textures of earlier runs.
        GS_Present();
        GS_ReleaseFont(&font);
    }
    // Covers both outcomes: a refused load must leave the handle null, and a release must set it
    // back to null.
    if (font || GS_GetFontCount() != 0) abort();
    FD_Shutdown();
    return 0;
}
