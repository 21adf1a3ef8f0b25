#pragma once
// The game rules on the logical board: one GameState record, the line shifts,
// completion and scoring, and level generation. No graphics, sound or input.
#include <cstddef>
#include <cstdint>

#include "core/Clock.h"

enum BlockKind : int32_t {
    KIND_COLOUR1 = 1,
    KIND_COLOUR2 = 2,
    KIND_COLOUR3 = 3,
    KIND_COLOUR4 = 4,
    KIND_BLOCKER = 5,
    KIND_ROTOR = 6,
    KIND_TINTER = 7,
    KIND_STOPER = 8,
};

enum BlockCategory : int32_t {
    CATEGORY_NONE = 0,
    CATEGORY_NORMAL = 1,
    CATEGORY_SPECIAL = 2,
};

enum GameMode : int32_t {
    MODE_TIMETRIAL = 1,
    MODE_STRATEGY = 2,
};

enum GameFlag : uint32_t {
    GAME_RUNNING = 0x01,
    GAME_CLOCK = 0x02,
    GAME_LEVEL_COMPLETE = 0x04,
    GAME_OVER = 0x08,
    GAME_PAUSED = 0x10,
};

// The last direction of a drag and the direction argument of GM_CanLeave.
enum ShiftDirection : int32_t {
    SHIFT_COLUMN_UP = 1,
    SHIFT_COLUMN_DOWN = 2,
    SHIFT_ROW_LEFT = 3,
    SHIFT_ROW_RIGHT = 4,
};

// The line argument of GM_LineHasNoBlocker.
enum LineKind : int32_t {
    LINE_ROW = 1,
    LINE_COLUMN = 2,
};

// The direction argument of GM_Rotate.
enum RotateDirection : int32_t {
    ROTATE_ANTICLOCKWISE = 1,
    ROTATE_CLOCKWISE = 2,
};

const int32_t GM_GRID_SIZE = 10;
const int32_t GM_CELL_COUNT = 100;
const int32_t GM_HISTORY_SIZE = 350;
// Bytes of one level record of the difficulty table, and the levels it must hold.
const uint32_t GM_RECORD_SIZE = 40;
const int32_t GM_TABLE_LEVELS = 100;

// One cell kind per cell, row-major: index = row * 10 + column.
struct CellGrid {
    int32_t cell[GM_CELL_COUNT];
};

struct GameState {
    CellGrid cells;
    CellGrid scratch;                   // source of a rotation
    CellGrid history[GM_HISTORY_SIZE];  // history[k]: the board before move k of the level
    uint8_t marks[GM_CELL_COUNT];       // flood-fill marks, 1 = reached
    uint8_t markCopy[GM_CELL_COUNT];    // taken by the group highlight
    uint32_t clockStart;
    uint32_t pausedTotal;
    uint32_t pauseStart;
    int32_t timeLimit;  // seconds
    uint32_t elapsed;   // seconds, as last computed
    int32_t colourCounts[4];
    int32_t blockerCount;
    int32_t stoperCount;
    int32_t tinterCount;
    int32_t rotorCount;
    uint8_t rotorPending;
    Timer tintTimer;
    uint8_t tintActive;
    int32_t movesAllowed;
    int32_t movesLeft;
    // Everything above is the level's board block, cleared by a level set-up.
    uint32_t flags;
    int32_t level;
    int32_t mode;
    int32_t levelsPlayed;
    int32_t score;
    int32_t shiftsMade;
};

// ---- state, flags, level clock and queries ----

// Out-of-range cells read as 0 (category CATEGORY_NONE).
BlockKind GM_GetCell(int32_t row, int32_t column);
BlockCategory GM_GetCellCategory(int32_t row, int32_t column);
BlockCategory GM_GetKindCategory(int32_t kind);

void GM_StartGame();
void GM_SetMode(int32_t mode);
void GM_Reset();
void GM_StartLevelClock();
void GM_StopLevelClock();
void GM_Pause();
void GM_Resume();
void GM_EndGame();

// Seconds of level clock; stands still while paused or stopped.
uint32_t GM_GetElapsed();
// Ticks until the game's state changes by itself: the Timetrial clock's next second
// (its display, warnings and end follow it) or the tint's end; CLK_NOTHING_DUE for neither.
uint32_t GM_GetTicksUntilChange();
// Time limit − elapsed; 0 while no game runs.
int32_t GM_GetTimeLeft();

int32_t GM_GetMovesLeft();
int32_t GM_GetMovesAllowed();
int32_t GM_GetScore();
int32_t GM_GetLevel();
int32_t GM_GetMode();
int32_t GM_GetLevelsPlayed();
int32_t GM_GetBlockerCount();
bool GM_IsRotorPending();
bool GM_IsTintActive();
bool GM_IsRunning();
bool GM_IsClockRunning();
bool GM_IsLevelComplete();
bool GM_IsGameOver();
bool GM_IsPaused();

// The whole record, read-only (marks, counters, history).
const GameState& GM_GetState();
// Puts a given board in place (tests and tools); scratch follows.
void GM_SetCells(const CellGrid& grid);
// Zeroes the level's board block (cells up to moves left); the game shut-down uses it.
void GM_ClearBoard();

// ---- line shifts and wrap effects ----

// Each returns true when the shift was made; Blockers and Stopers may refuse it.
bool GM_ShiftColumnUp(int32_t column);
bool GM_ShiftColumnDown(int32_t column);
bool GM_ShiftRowLeft(int32_t row);
bool GM_ShiftRowRight(int32_t row);
// line LINE_ROW tests row `row`, LINE_COLUMN column `column`.
bool GM_LineHasNoBlocker(int32_t row, int32_t column, int32_t line);
// False when the leaving cell of that direction is a Stoper.
bool GM_CanLeave(int32_t row, int32_t column, int32_t direction);
void GM_SaveHistory();
// Undoes the last shift of the level (−20 points); false when there is none.
bool GM_CancelMove();
void GM_TriggerWrap(int32_t kind);
// ROTATE_ANTICLOCKWISE or ROTATE_CLOCKWISE; any value clears rotor pending.
void GM_Rotate(int32_t direction);

// ---- completion and scoring ----

void GM_CheckLevelComplete();
bool GM_IsKindJoined(int32_t kind);
int32_t GM_CountGroup(int32_t kind, int32_t row, int32_t column, int32_t depth);
void GM_ClearMarks();
bool GM_MarkGroup(int32_t row, int32_t column, int32_t otherRow, int32_t otherColumn, int32_t kind);
// End of the game (time or moves out) and end of the tint.
void GM_CheckEnd();
int32_t GM_GetLevelScore();
int32_t GM_GetLevelBonus();
void GM_AddLevelScore();

// ---- level generation ----

// Hands over the difficulty table bytes (at least 100 records of 40 bytes);
// the records are copied, so the bytes may go afterwards. RESULT_OK or RESULT_FAILED.
int GM_SetDifficultyTable(const uint8_t* bytes, size_t size);
bool GM_HasDifficultyTable();
// Whether colour runs of these counts, laid out in reading order, each form one
// group whatever the order of the colours: the data build refuses a table whose
// Strategy levels could start unsolved.
bool GM_AreColourRunsJoined(const int32_t counts[4]);
void GM_StartLevel(int32_t level);
void GM_Scramble(int32_t shifts);
