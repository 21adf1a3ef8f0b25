// Arbitrary bytes as a sprite file in an archive beside real cell pictures:
// loaded, moved, stepped through its cells, drawn and released, which must
// give back every sprite and texture.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/Result.h"
#include "files/FS_DataFile.h"
#include "files/FS_Main.h"
#include "graphics/GS_Main.h"
#include "graphics/GS_Sprite.h"
#include "graphics/GS_Texture.h"
#include "tools/lib/FdPack.h"
#include "tools/lib/PngWriter.h"

namespace {

std::string g_archive;
std::vector<FdEntry> g_assets;

void RemoveArchive() { unlink(g_archive.c_str()); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    g_archive = "/tmp/mervane-sprite-fuzz-" + std::to_string(getpid()) + ".fd";
    atexit(RemoveArchive);
    FS_Startup(FS_SOURCE_DISK);
    // Cell names the corpus refers to; one entry is not a picture at all.
    for (int i = 0; i < 3; ++i)
        g_assets.push_back({".\\Data\\C" + std::to_string(i) + ".png", PNGW_Solid(8 + 8 * i, 8, 0xFF336699u)});
    g_assets.push_back({".\\Data\\Bad.png", std::vector<uint8_t>{0x89, 'P', 'N', 'G', 0, 0}});
    if (GS_Startup("Mervane Demo", nullptr, 800, 600, GS_FORMAT_X8R8G8B8, GS_WINDOWED, "Mervane.ico") != RESULT_OK)
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<FdEntry> entries = g_assets;
    entries.push_back({".\\Data\\Fuzz.spr", std::vector<uint8_t>(data, data + size)});
    if (!FDP_WriteArchive(g_archive, entries)) return 0;
    if (FD_Startup(g_archive.c_str()) != RESULT_OK) return 0;
    Sprite sprite = nullptr;
    if (GS_LoadSprite("Fuzz.spr", &sprite) == RESULT_OK) {
        if (!GS_IsSpriteLoaded(sprite)) abort();
        const int32_t cells = GS_GetSpriteCellCount(sprite);
        if (cells < 1 || cells > GS_SPRITE_CELLS) abort();
        GS_BeginScene();
        for (int32_t cell = -1; cell <= cells; ++cell) {
            GS_SetSpriteCell(sprite, cell);
            GS_SetSpritePosition(sprite, float(cell * 7), 3.0f);
            GS_RotateSprite(sprite, 0.5f, nullptr);
            GS_DrawSprite(sprite);
        }
        GS_EndScene();
        // Presenting lets the driver free the textures of earlier runs.
        GS_Present();
        ScreenVertex quad[4];
        GS_GetSpriteQuad(sprite, quad);
        GS_ReleaseSprite(&sprite);
        if (sprite) abort();
    }
    // A failed load may leave the handle on its emptied slot; releasing it does nothing.
    GS_ReleaseSprite(&sprite);
    if (GS_GetSpriteCount() != 0 || GS_GetTextureCount() != 0) abort();
    FD_Shutdown();
    return 0;
}
