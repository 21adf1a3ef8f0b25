#pragma once
// The whole board over real modules: an archive written by the tools library
// (block pictures in one solid colour per file, board pictures, sounds), the
// graphics device on the offscreen driver, the sound system, the toolkit with no
// panels (the screens round the board are hooks that log their calls), the rules
// with a difficulty table, a hand-driven clock and events through the input dispatcher.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "board/BI_Block.h"
#include "board/BI_Main.h"
#include "board/BI_MainAccess.h"
#include "game/GameState.h"
#include "graphics/GS_Sprite.h"
#include "input/Input.h"
#include "tests/support/TestDir.h"

// Opaque colours (0xRRGGBB) of the pictures in the fixture archive.
extern const uint32_t kBlockFileColour[9];  // by the number in "NormalBlockN.spr" (1 … 4), then 5 … 8 by kind
extern const uint32_t kBackgroundColour;
extern const uint32_t kPausedColour;
extern const uint32_t kGameOverColour;
// The cursor's picture: a band of this colour round a cell, clear inside.
extern const uint32_t kCursorColour;
extern const int32_t kCursorBand;
// The refusal's flash: a band of this colour as wide as the cursor's, clear inside.
extern const uint32_t kFlashColour;

// The picture colour a block of the kind shows.
uint32_t KindColour(int32_t kind);

// 100 digits, row-major; blanks are skipped.
CellGrid MakeGrid(const std::string& digits);
// A board with no Blockers or Stopers whose colours are nowhere joined.
CellGrid ScatteredGrid();
// Solved colour bands with column 0 pushed down by two cells: one shift of
// column 0 upwards completes the level.
CellGrid NearlySolvedGrid();

struct HookLog {
    int refreshDisplay = 0;
    int refreshValues = 0;
    int recordedMode = 0, recordedLevel = 0;
    bool highScore = false;
    bool statsShown = false;
    int32_t statsScore = 0, statsBonus = 0;
    int levelChangesEnded = 0, gamesEnded = 0, nameEntries = 0, startScreens = 0;
};
extern HookLog g_hooks;

class BoardTest : public ::testing::Test {
protected:
    TestDir dir;
    int32_t liveBefore = 0;
    std::vector<uint8_t> frame;  // RGBA of the last frame drawn, read on the first Pixel

    void SetUp() override;
    void TearDown() override;

    // A running level of the given cells with its clock started, as the Start button leaves it.
    void StartGame(const CellGrid& grid, int32_t mode = MODE_TIMETRIAL, int32_t level = 1);

    void Move(int x, int y);
    void Press(int code);  // MOUSE_LEFT, MOUSE_RIGHT or MOUSE_MIDDLE at the last pointer position
    void Release(int code);
    void PressAt(int x, int y, int code = MOUSE_LEFT) {
        Move(x, y);
        Press(code);
    }
    // Left press at (x, y), a 10-pixel move along the axis to decide, then the offset d along it.
    void DragRow(int x, int y, int d);
    void DragColumn(int x, int y, int d);

    // Drags column 0 up by one cell on NearlySolvedGrid; the button stays down.
    void CompleteLevelByDrag();
    // From a complete level through the 3 s of statistics to the first frame of the level change.
    void RunStatistics();

    // One main-loop pass from the frame step to the end of the scene.
    void Frame();
    // Reads a back-buffer pixel of the last drawn frame, 0xRRGGBB.
    uint32_t Pixel(int x, int y);

    Block* At(int row, int column) { return BI_GetBlock(row * 10 + column); }
    int Plays(const char* sound) { return BI_GetPlayCount(sound); }
    // A sprite's vertex colour without its alpha, 0xRRGGBB.
    static uint32_t Rgb(Sprite sprite);
    static int Alpha(Sprite sprite);
};

// Level records the fixture's difficulty table holds.
const int32_t kTimeLimit = 100;   // seconds of every level
const int32_t kMoves = 100;       // moves of every level
const int32_t kBlockerLevel = 2;  // the one level whose record asks for two Blockers
const int32_t kShortLevel = 5;    // a level with a 60-second limit
