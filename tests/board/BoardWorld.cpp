/*
 * Builds a complete board world for each test and drives it by hand. SetUp writes an archive of
 * generated pictures, silent sounds and sprites, starts the modules over it and installs hooks
 * that only log into g_hooks; TearDown shuts the modules down and checks that no tracked
 * allocation is left. StartGame then puts a chosen grid on the board. Mouse helpers feed window
 * messages to the input dispatcher, Frame runs one step and draws it, and Pixel, Rgb and Alpha
 * read the result.
 */
#include "tests/board/BoardWorld.h"

#include "board/BoardHooks.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/Mem.h"
#include "core/Result.h"
#include "files/FS_DataFile.h"
#include "files/FS_Main.h"
#include "graphics/GS_Main.h"
#include "input/Input.h"
#include "platform/PL_Device.h"
#include "platform/PL_Messages.h"
#include "sound/Sound.h"
#include "tools/lib/DiffTable.h"
#include "tools/lib/FdPack.h"
#include "tools/lib/PngWriter.h"
#include "tools/lib/SpriteWriter.h"
#include "tools/lib/WavWriter.h"
#include "ui/UI_Main.h"

const uint32_t kBlockFileColour[9] = {0,        0xC00000, 0x00C000, 0x0000C0, 0xC0C000,
                                      0xC000C0, 0x00C0C0, 0x808080, 0xF09030};
const uint32_t kBackgroundColour = 0x203040;
const uint32_t kPausedColour = 0xE0E0E0;
const uint32_t kGameOverColour = 0x602000;
const uint32_t kCursorColour = 0xF8F8F8;
const int32_t kCursorBand = 4;
const uint32_t kFlashColour = 0xFFFFFF;

// The hooks are plain functions with no fixture to refer to, so their log is global. SetUp resets
// it, StartGame does not.
HookLog g_hooks;

namespace {

const char* const kSounds[] = {
    "Move.wav",           "MoveFrame2.wav", "MoveFrame3.wav",   "MoveFrame4.wav",
    "RotorActivated.wav", "Highlight.wav",  "TinterActive.wav", "LevelCompleteBong.wav",
    "HighScore.wav",      "GameOver.wav",   "LittleTime.wav",   "LevelCompleteAnim.wav",
};

// Adds two archive entries, the picture and the sprite that refers to it. The name must end in a
// four-character extension: "GameOver.spr" gives the picture "GameOver.png". An ASSERT here leaves
// only this helper, not SetUp.
void AddPictureSprite(std::vector<FdEntry>& entries, const std::string& name, uint32_t width, uint32_t height,
                      const std::vector<uint8_t>& png, float x = 0, float y = 0) {
    std::string picture = name.substr(0, name.size() - 4) + ".png";
    ASSERT_FALSE(png.empty());
    entries.push_back({".\\Data\\Pictures\\" + picture, png});
    SpriteFile sprite;
    sprite.name = name.substr(0, name.size() - 4);
    sprite.width = static_cast<int32_t>(width);
    sprite.height = static_cast<int32_t>(height);
    sprite.x = x;
    sprite.y = y;
    sprite.cells = {picture};
    std::vector<uint8_t> spr;
    ASSERT_TRUE(SPR_Write(sprite, spr));
    entries.push_back({".\\Data\\Sprites\\" + name, spr});
}

void AddSprite(std::vector<FdEntry>& entries, const std::string& name, uint32_t width, uint32_t height, uint32_t colour,
               float x = 0, float y = 0) {
    AddPictureSprite(entries, name, width, height, PNGW_Solid(width, height, 0xFF000000u | colour), x, y);
}

void AddFrameSprite(std::vector<FdEntry>& entries, const std::string& name, uint32_t size, uint32_t colour) {
    std::vector<uint8_t> rgba(size * size * 4, 0);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            // With size 60 and band 4, columns and rows 0 to 3 and 56 to 59 are painted; the rest
            // keeps alpha 0 and stays clear.
            bool band = x < uint32_t(kCursorBand) || y < uint32_t(kCursorBand) || x >= size - kCursorBand ||
                        y >= size - kCursorBand;
            if (!band) continue;
            uint8_t* p = &rgba[(y * size + x) * 4];
            p[0] = uint8_t(colour >> 16), p[1] = uint8_t(colour >> 8), p[2] = uint8_t(colour), p[3] = 0xFF;
        }
    std::vector<uint8_t> png;
    ASSERT_TRUE(PNGW_Write(size, size, rgba, png));
    AddPictureSprite(entries, name, size, size, png);
}

std::vector<uint8_t> DifficultyTable() {
    std::vector<DiffRecord> records(100);
    for (DiffRecord& r : records) {
        for (int64_t& c : r.colour) c = 25;
        r.time = kTimeLimit;
        r.moves = kMoves;
    }
    // Level n is record n - 1, so level 2 is record 1 and the 60-second level 5 is record 4.
    records[kBlockerLevel - 1].blockers = 2;
    records[kShortLevel - 1].time = 60;
    std::vector<uint8_t> bytes;
    // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and do
    // not compile in a function that returns one.
    EXPECT_TRUE(DT_WriteTable(records, bytes));
    return bytes;
}

void RefreshDisplay() { g_hooks.refreshDisplay++; }
void RefreshValues() { g_hooks.refreshValues++; }
void RecordLevel(int32_t mode, int32_t level) {
    g_hooks.recordedMode = mode;
    g_hooks.recordedLevel = level;
}
bool IsHighScore(int32_t, int32_t) { return g_hooks.highScore; }
// Runs for hiding as well as showing and overwrites the score and bonus both times, so a test has
// to check them while the statistics are up.
void ShowLevelStats(bool shown, int32_t levelScore, int32_t bonus) {
    g_hooks.statsShown = shown;
    g_hooks.statsScore = levelScore;
    g_hooks.statsBonus = bonus;
}
void LevelChangeEnded() { g_hooks.levelChangesEnded++; }
void GameEnded() { g_hooks.gamesEnded++; }
void ShowNameEntry() { g_hooks.nameEntries++; }
void ShowStartScreen() { g_hooks.startScreens++; }

}  // namespace

CellGrid MakeGrid(const std::string& digits) {
    CellGrid grid{};
    int32_t i = 0;
    for (char ch : digits) {
        if (ch == ' ' || ch == '\n') continue;
        // Surplus digits are counted but not stored, so the check after the loop catches strings
        // that are too long as well as too short.
        if (i < GM_CELL_COUNT) grid.cell[i] = ch - '0';
        i++;
    }
    EXPECT_EQ(i, GM_CELL_COUNT);
    return grid;
}

// Kinds and file numbers cross over for two colours: KIND_COLOUR2 shows NormalBlock3.spr and
// KIND_COLOUR3 shows NormalBlock2.spr. Other kinds index the table directly and must lie in 0 to
// 8.
uint32_t KindColour(int32_t kind) {
    if (kind == KIND_COLOUR2) return kBlockFileColour[3];
    if (kind == KIND_COLOUR3) return kBlockFileColour[2];
    return kBlockFileColour[kind];
}

// Column 0 reads 4 4 1 1 1 2 2 2 3 3 from the top, the other columns 1 1 1 2 2 2 3 3 4 4. One
// shift up makes it 4 1 1 1 2 2 2 3 3 4.
CellGrid NearlySolvedGrid() {
    return MakeGrid(
        "4111111111 4111111111 1111111111 1222222222 1222222222"
        "2222222222 2333333333 2333333333 3444444444 3444444444");
}

// A step to a neighbour changes r + c by one and so always changes the colour: (0, 3) is 4, while
// (0, 4) and (1, 3) are 1.
CellGrid ScatteredGrid() {
    CellGrid grid{};
    // Each colour runs along diagonals, so no two cells of one colour share an edge.
    for (int32_t r = 0; r < 10; r++)
        for (int32_t c = 0; c < 10; c++) grid.cell[r * 10 + c] = (r + c) % 4 + 1;
    return grid;
}

void BoardTest::SetUp() {
    g_hooks = HookLog{};
    // The baseline is taken before any module starts, so that TearDown can compare like with like.
    liveBefore = MEM_GetLiveCount();
    CLK_SetTicks(1000);
    LOG_SetFileName("Mervane.log");
    LOG_Open(0);

    std::vector<FdEntry> entries;
    for (int32_t n = 1; n <= 4; n++)
        AddSprite(entries, "NormalBlock" + std::to_string(n) + ".spr", 60, 60, kBlockFileColour[n]);
    AddSprite(entries, "BlockerBlock.spr", 60, 60, kBlockFileColour[KIND_BLOCKER]);
    AddSprite(entries, "RotorBlock.spr", 60, 60, kBlockFileColour[KIND_ROTOR]);
    AddSprite(entries, "TinterBlock.spr", 60, 60, kBlockFileColour[KIND_TINTER]);
    AddSprite(entries, "StoperBlock.spr", 60, 60, kBlockFileColour[KIND_STOPER]);
    AddSprite(entries, "BoardBackground.spr", 300, 300, kBackgroundColour);
    AddSprite(entries, "GamePaused.spr", 100, 50, kPausedColour);
    AddSprite(entries, "GameOver.spr", 100, 50, kGameOverColour);
    AddFrameSprite(entries, "BoardCursor.spr", 60, kCursorColour);
    AddFrameSprite(entries, "BlockFlash.spr", 60, kFlashColour);
    for (const char* sound : kSounds)
        entries.push_back({std::string(".\\Data\\Sounds\\") + sound, WAV_WriteSamples(std::vector<int16_t>(441, 0))});
    std::string error;
    ASSERT_TRUE(FDP_WriteArchive(dir.file("Mervane.fd"), entries, &error)) << error;

    ASSERT_EQ(FS_Startup(FS_SOURCE_DISK), RESULT_OK);
    ASSERT_EQ(FD_Startup("Mervane.fd"), RESULT_OK);
    // The window must exist before input, sound and toolkit start, and its 800 by 600 size is the
    // one Pixel assumes.
    ASSERT_EQ(GS_Startup("Mervane Demo", nullptr, 800, 600, GS_FORMAT_X8R8G8B8, GS_WINDOWED, nullptr), RESULT_OK);
    IN_Startup(GS_GetWindow());
    SS_Startup(GS_GetWindow());
    UI_Startup();
    std::vector<uint8_t> table = DifficultyTable();
    ASSERT_EQ(GM_SetDifficultyTable(table.data(), table.size()), RESULT_OK);
    GM_Reset();
    // The hooks are matched by position. Several share a signature, so a swapped pair would
    // compile and log into the wrong counter.
    BI_SetHooks(BI_Hooks{RefreshDisplay, RefreshValues, RecordLevel, IsHighScore, ShowLevelStats, LevelChangeEnded,
                         GameEnded, ShowNameEntry, ShowStartScreen});
    BI_Startup();
}

void BoardTest::TearDown() {
    // The blocks go first, while the graphics device that holds their sprites is still up.
    BI_Destroy();
    BI_Shutdown();
    BI_SetHooks(BI_Hooks{});
    GM_StopLevelClock();
    GM_Reset();
    UI_Shutdown();
    IN_Shutdown();
    SS_Shutdown();
    GS_Shutdown();
    FD_Shutdown();
    FS_Shutdown();
    // Counted only after the shutdowns, when the modules have had their chance to release what
    // they hold.
    EXPECT_EQ(MEM_GetLiveCount(), liveBefore) << "tracked allocations left behind";
    LOG_Close();
}

// May be called again within a test, hence the stop, reset and destroy. The cells are set after
// GM_StartLevel and before BI_Create, so that the blocks are built from the given grid.
void BoardTest::StartGame(const CellGrid& grid, int32_t mode, int32_t level) {
    GM_StopLevelClock();
    GM_Reset();
    GM_SetMode(mode);
    GM_StartGame();
    GM_StartLevel(level);
    GM_SetCells(grid);
    BI_Destroy();
    BI_Create();
    GM_StartLevelClock();
    BI_EnableInput();
    BI_SetGameActive();
    BI_SetAnnounceGameOver();
}

// The same path as DragColumn(30, 330, -35): ten pixels to fix the axis, then 35 of the 60 pixels
// of a cell, enough to move the column by one.
void BoardTest::CompleteLevelByDrag() {
    PressAt(30, 330);
    Move(30, 320);
    Move(30, 285);
}

void BoardTest::RunStatistics() {
    Frame();
    // 3001 is the first tick count at which the statistics close. The frame before it opens them,
    // the one after it begins the level change.
    CLK_AdvanceTicks(3001);
    Frame();
}

void BoardTest::Move(int x, int y) { IN_HandleMessage(WM_MOUSEMOVE, 0, PL_MakePointLParam(x, y)); }

namespace {
uint32_t ButtonMessage(int code, bool down) {
    if (code == MOUSE_RIGHT) return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    if (code == MOUSE_MIDDLE) return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
}
}  // namespace

// Button messages carry no position here, so the pointer must have been moved to its place
// beforehand, as PressAt does.
void BoardTest::Press(int code) { IN_HandleMessage(ButtonMessage(code, true), 0, 0); }
void BoardTest::Release(int code) { IN_HandleMessage(ButtonMessage(code, false), 0, 0); }

// The first step follows the sign of d and d counts from its end: DragRow(130, 150, 95) goes 130,
// 140, 235, and with -40 it goes 130, 120, 80. The button stays down, so the caller releases it if
// the gesture has to end.
void BoardTest::DragRow(int x, int y, int d) {
    PressAt(x, y);
    Move(x + (d < 0 ? -10 : 10), y);
    Move(x + (d < 0 ? -10 : 10) + d, y);
}

void BoardTest::DragColumn(int x, int y, int d) {
    PressAt(x, y);
    Move(x, y + (d < 0 ? -10 : 10));
    Move(x, y + (d < 0 ? -10 : 10) + d);
}

void BoardTest::Frame() {
    // The step runs before drawing, so the picture shows the state the step produced. The clock is
    // not advanced here.
    BI_FrameStep();
    GS_BeginScene();
    GS_Clear(0xFF000000u);
    BI_UpdateBlocks();
    BI_DrawBoard();
    GS_EndScene();
    // Drops the pixels cached from the previous picture, which makes the next Pixel call read the
    // back buffer again.
    frame.clear();
}

uint32_t BoardTest::Pixel(int x, int y) {
    if (frame.empty()) {
        frame.assign(800 * 600 * 4, 0);
        EXPECT_TRUE(PL_ReadBackBuffer(frame.data(), static_cast<uint32_t>(frame.size())));
    }
    // Four bytes a pixel, row by row: (1, 1) starts at byte 801 * 4 = 3204. x must stay below 800,
    // or the index runs into the next row.
    const uint8_t* p = &frame.at((static_cast<size_t>(y) * 800 + x) * 4);
    return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
}

uint32_t BoardTest::Rgb(Sprite sprite) {
    ScreenVertex quad[4];
    GS_GetSpriteQuad(sprite, quad);
    // Only the first corner is read, which speaks for the whole sprite as long as its corners
    // share one colour. 0x80FFFFFF gives 0xFFFFFF here and 128 from Alpha.
    return quad[0].colour & 0xFFFFFF;
}

int BoardTest::Alpha(Sprite sprite) {
    ScreenVertex quad[4];
    GS_GetSpriteQuad(sprite, quad);
    return static_cast<int>(quad[0].colour >> 24);
}
