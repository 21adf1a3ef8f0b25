// Arbitrary bytes as a set of panel files in an archive: loaded as a tree,
// driven by input, drawn, reloaded and shut down, which must give back everything.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/Result.h"
#include "files/FS_DataFile.h"
#include "files/FS_Main.h"
#include "graphics/GS_Main.h"
#include "graphics/GS_Sprite.h"
#include "graphics/GS_Text.h"
#include "input/Input.h"
#include "platform/PL_Window.h"
#include "sound/Sound.h"
#include "tools/lib/FdPack.h"
#include "tools/lib/FontMetrics.h"
#include "tools/lib/PngWriter.h"
#include "tools/lib/SpriteWriter.h"
#include "tools/lib/WavWriter.h"
#include "ui/UI_Main.h"

namespace {

std::string g_archive;
// Filled once at start-up and copied into the entries of each input, so the fuzzed panels have
// pictures, sprites, a font and a sound to refer to.
std::vector<FdEntry> g_assets;

// The input splits at each "|PNL" into the files F0.pnl, F1.pnl, …; F0.pnl is the top panel.
std::vector<FdEntry> SplitFiles(const uint8_t* data, size_t size) {
    // For example, "ab|PNLcd" gives F0.pnl with "ab" and F1.pnl with "cd"; the marker itself
    // belongs to neither. Empty input still gives one empty F0.pnl.
    std::vector<FdEntry> files;
    size_t start = 0;
    // At most eight files are made; whatever follows the eighth marker is dropped.
    while (files.size() < 8) {
        size_t end = start;
        while (end + 4 <= size && std::memcmp(data + end, "|PNL", 4) != 0) ++end;
        const bool marker = end + 4 <= size;
        // Without another marker the rest of the input, including a tail shorter than four bytes,
        // becomes the last file.
        if (!marker) end = size;
        const std::string path = ".\\Data\\F" + std::to_string(files.size()) + ".pnl";
        files.push_back({path, std::vector<uint8_t>(data + start, data + end)});
        if (!marker) break;
        start = end + 4;
    }
    return files;
}

void AddAssets() {
    SpriteFile sprite;
    sprite.name = "S";
    sprite.width = 40;
    sprite.height = 20;
    for (int i = 0; i < 3; ++i) {
        sprite.cells.push_back("S" + std::to_string(i) + ".png");
        // The product wraps at 32 bits, which gives each cell its own colour: the second is
        // 0xFE204060.
        g_assets.push_back({".\\Data\\S" + std::to_string(i) + ".png", PNGW_Solid(40, 20, 0xFF102030u * (i + 1))});
    }
    std::vector<uint8_t> bytes;
    SPR_Write(sprite, bytes);
    g_assets.push_back({".\\Data\\S.spr", bytes});
    // The same structure is reused for a second sprite, which keeps the height of 20 and only the
    // first cell, S0.png. Its width of 200 is larger than that 40-pixel picture.
    sprite.name = "T";
    sprite.width = 200;
    sprite.cells.resize(1);
    SPR_Write(sprite, bytes);
    g_assets.push_back({".\\Data\\T.spr", bytes});
    FM_Write(std::vector<uint8_t>(FM_GLYPH_COUNT, 12), bytes);
    g_assets.push_back({".\\Data\\GameFont.dat", bytes});
    g_assets.push_back({".\\Data\\GameFont.png", PNGW_Solid(512, 512, 0xFFFFFFFF)});
    g_assets.push_back({".\\Data\\W.wav", WAV_WriteSamples(std::vector<int16_t>(64, 1000))});
}

// Plays a fixed sequence: a left press with the pointer dragged far away before the release, a
// right click, three keys, and the pointer leaving the window. One frame is then drawn with the
// state this leaves behind.
void Drive() {
    const struct {
        uint32_t message;
        PL_WParam wParam;
        int x, y;
    } events[] = {
        {WM_MOUSEMOVE, 0, 20, 10}, {WM_LBUTTONDOWN, 0, 0, 0},   {WM_MOUSEMOVE, 0, 60, 12}, {WM_MOUSEMOVE, 0, 400, 300},
        {WM_LBUTTONUP, 0, 0, 0},   {WM_RBUTTONDOWN, 0, 0, 0},   {WM_RBUTTONUP, 0, 0, 0},   {WM_KEYDOWN, 'A', 0, 0},
        {WM_KEYDOWN, '5', 0, 0},   {WM_KEYDOWN, VK_BACK, 0, 0}, {WM_MOUSELEAVE, 0, 0, 0},
    };
    // Packs the position as window messages do, with y in the high 16 bits and x in the low ones:
    // (60, 12) becomes 786492.
    for (const auto& e : events) IN_HandleMessage(e.message, e.wParam, PL_LParam((e.y << 16) | e.x));
    GS_BeginScene();
    UI_Draw();
    GS_EndScene();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The final 0 keeps a driver already set in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    g_archive = "/tmp/mervane-panel-fuzz-" + std::to_string(getpid()) + ".fd";
    FS_Startup(FS_SOURCE_DISK);
    AddAssets();
    if (GS_Startup("Mervane Demo", nullptr, 800, 600, GS_FORMAT_X8R8G8B8, GS_WINDOWED, "Mervane.ico") != RESULT_OK)
        abort();
    // The offscreen driver never focuses a window; input reaches the controls only in front.
    PL_SetForegroundOverride(true);
    // Input and sound both take the window, so they start after the graphics that create it.
    IN_Startup(GS_GetWindow());
    SS_Startup(GS_GetWindow());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<FdEntry> entries = g_assets;
    for (FdEntry& file : SplitFiles(data, size)) entries.push_back(std::move(file));
    if (!FDP_WriteArchive(g_archive, entries)) return 0;
    if (FD_Startup(g_archive.c_str()) != RESULT_OK) return 0;
    UI_Startup();
    ControlHandle top = nullptr;
    if (UI_Load("F0.pnl", &top, UI_IgnoreNotice, nullptr) == RESULT_OK) {
        Drive();
        // Hiding, showing and reloading the positions come between two drives, so that input and
        // drawing also run on a tree that has been through them.
        UI_HidePanel(top);
        UI_ShowPanel(top);
        UI_ReloadPositions();
        Drive();
    } else if (UI_GetControlCount() != 0) {
        abort();
    }
    // The panels are shut down before the counts are taken, since a loaded tree may still hold
    // sprites, fonts and sounds.
    UI_Shutdown();
    if (UI_GetControlCount() != 0 || GS_GetSpriteCount() != 0 || GS_GetFontCount() != 0 || SS_GetSoundCount() != 0)
        abort();
    FD_Shutdown();
    return 0;
}
