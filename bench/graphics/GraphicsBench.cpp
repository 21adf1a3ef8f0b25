// One frame of the playing screen's drawing load: 100 block sprites in board
// order, 30 panel sprites and 40 glyphs, batched and unbatched.
// Run: SDL_VIDEODRIVER=offscreen build/bench/graphics/bench_graphics
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Log.h"
#include "core/Random.h"
#include "core/Result.h"
#include "files/FS_DataFile.h"
#include "files/FS_Main.h"
#include "graphics/GS_Main.h"
#include "graphics/GS_Sprite.h"
#include "graphics/GS_Text.h"
#include "platform/PL_Draw.h"
#include "tools/lib/FdPack.h"
#include "tools/lib/FontMetrics.h"
#include "tools/lib/PngWriter.h"
#include "tools/lib/SpriteWriter.h"

namespace {

// The hundred block sprites draw on these few pictures, so many sprites share a texture while
// neighbours in board order often differ.
const int kBlockKinds = 4;
const int kPanelPictures = 6;

struct Scene {
    std::vector<Sprite> blocks, panels;
    Font font = nullptr;
};

// Adds two archive entries: a solid square picture and a sprite file whose single cell names that
// picture, so loading the sprite needs both.
void AddSprite(std::vector<FdEntry>& entries, const std::string& name, uint32_t size, uint32_t argb) {
    entries.push_back({".\\Data\\" + name + ".png", PNGW_Solid(size, size, argb)});
    SpriteFile sprite;
    sprite.name = name;
    sprite.width = sprite.height = int32_t(size);
    sprite.cells = {name + ".png"};
    std::vector<uint8_t> bytes;
    SPR_Write(sprite, bytes);
    entries.push_back({".\\Data\\" + name + ".spr", bytes});
}

bool StartScene(Scene& scene) {
    // The zero keeps a video driver already chosen in the environment. It has to be set before
    // GS_Startup opens the window.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "mervane-bench-graphics";
    std::filesystem::create_directories(dir);
    // The relative names used below, the archive's and the log's among them, now resolve in the
    // scratch folder.
    std::filesystem::current_path(dir);

    std::vector<FdEntry> entries;
    // The step adds 0x30 to the red byte: 0x20, 0x50, 0x80, 0xB0. It never carries into alpha, so
    // the blocks stay opaque.
    for (int k = 0; k < kBlockKinds; ++k)
        AddSprite(entries, "Block" + std::to_string(k), 60, 0xFF203040u + k * 0x300000u);
    // The alpha byte stays 0xC0, so panels need blending; blue runs from 0x80 to 0xD0 over the six
    // pictures.
    for (int p = 0; p < kPanelPictures; ++p)
        AddSprite(entries, "Panel" + std::to_string(p), 64, 0xC0406080u + p * 0x10u);
    std::vector<uint8_t> metrics;
    FM_Write(std::vector<uint8_t>(FM_GLYPH_COUNT, 14), metrics);
    entries.push_back({".\\Data\\GameFont.dat", metrics});
    entries.push_back({".\\Data\\GameFont.png", PNGW_Solid(512, 512, 0xFFFFFFFF)});
    if (!FDP_WriteArchive((dir / "Mervane.fd").string(), entries)) return false;

    LOG_SetFileName("Mervane.log");
    LOG_Open(0);
    FS_Startup(FS_SOURCE_DISK);
    if (FD_Startup("Mervane.fd") != RESULT_OK) return false;
    if (GS_Startup("Mervane Demo", nullptr, 800, 600, GS_FORMAT_X8R8G8B8, GS_WINDOWED | GS_CENTRED, "Mervane.ico") !=
        RESULT_OK)
        return false;
    // A fixed seed gives the batched and the unbatched run the same sequence of block pictures, so
    // their figures compare.
    RAND_Seed(7);
    for (int i = 0; i < 100; ++i) {
        Sprite s = nullptr;
        GS_LoadSprite(("Block" + std::to_string(RAND_Next() % kBlockKinds) + ".spr").c_str(), &s);
        // Ten to a row at 60 pixels: sprite 37 is in column 7 of row 3, at (420, 180).
        GS_SetSpritePosition(s, float(i % 10 * 60), float(i / 10 * 60));
        scene.blocks.push_back(s);
    }
    // A panel strip: background, then its controls, a few sharing one picture.
    for (int i = 0; i < 30; ++i) {
        Sprite s = nullptr;
        // The first six sprites take pictures 0 to 5; later ones cycle through 1 to 3, so sprite 6
        // takes 1 and sprite 8 takes 3.
        GS_LoadSprite(("Panel" + std::to_string(i < 6 ? i : 1 + i % 3) + ".spr").c_str(), &s);
        GS_SetSpritePosition(s, 600.0f + float(i % 3) * 64, float(i / 3) * 60);
        scene.panels.push_back(s);
    }
    return GS_LoadFont("GameFont.png", "GameFont.dat", &scene.font) == RESULT_OK;
}

// Sprites and font go back before the graphics shut down, then the archive, the files and the log
// close in the reverse of their start.
void StopScene(Scene& scene) {
    for (Sprite& s : scene.blocks) GS_ReleaseSprite(&s);
    for (Sprite& s : scene.panels) GS_ReleaseSprite(&s);
    GS_ReleaseFont(&scene.font);
    GS_Shutdown();
    FD_Shutdown();
    FS_Shutdown();
    LOG_Close();
}

void DrawFrame(Scene& scene) {
    GS_BeginScene();
    GS_Clear(0xFF000000);
    for (Sprite s : scene.blocks) GS_DrawSprite(s);
    for (Sprite s : scene.panels) GS_DrawSprite(s);
    // 40 glyphs: four numbers and labels of ten characters.
    for (int t = 0; t < 4; ++t) GS_RenderText(scene.font, "Score 1234", GS_Rect{600, 40 + 120 * t, 800, 72 + 120 * t});
    GS_EndScene();
    glFinish();  // the renderer's work belongs to the frame
}

// The scene is built once, outside the timed loop, so loading and decoding stay out of the frame
// time.
void BM_Frame(benchmark::State& state) {
    Scene scene;
    if (!StartScene(scene)) {
        state.SkipWithError("device or archive could not be started");
        return;
    }
    PL_SetBatching(state.range(0) != 0);
    uint32_t calls = 0;
    for (auto _ : state) {
        // Reset before each frame, so the counter reported is the last frame's count and not a sum
        // over the iterations.
        PL_ResetDrawCallCount();
        DrawFrame(scene);
        calls = PL_GetDrawCallCount();
    }
    state.counters["draw_calls_per_frame"] = calls;
    // The setting is global and would otherwise carry over into whatever runs next.
    PL_SetBatching(true);
    StopScene(scene);
}

}  // namespace

// Process time includes the software renderer's threads; thread time is the game's own submission work.
BENCHMARK(BM_Frame)->ArgName("batched")->Arg(1)->Arg(0)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame)->ArgName("batched")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
