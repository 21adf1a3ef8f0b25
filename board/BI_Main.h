#pragma once
// The visual board: 100 block sprites that follow the logical cell grid, the drag
// gesture, highlights and tint, the per-frame sequences of a level and the drawing
// with its level-change animation. One instance; module state lives in BI_Main.
#include <cstdint>

struct InputEvent;
class Block;

const int32_t BI_CELL_SIZE = 60;
const int32_t BI_BOARD_CELLS = 100;

// Board flags.
enum : uint32_t {
    BOARD_READY = 0x01,
    BOARD_INPUT = 0x10,
    BOARD_ANIMATING = 0x20,
    BOARD_GAME_OVER = 0x40,
    BOARD_LEVEL_STATS = 0x80,
};

// Drag flags.
enum : uint32_t {
    DRAG_PRESSED = 0x01,
    DRAG_MOVING = 0x02,
    DRAG_ROW = 0x08,
    DRAG_COLUMN = 0x10,
};

// Life of the module and of the board.
void BI_Startup();
void BI_Shutdown();
void BI_Create();
void BI_Destroy();
void BI_CopyBoard();
void BI_RefreshBoard();
void BI_ReplaceBlock(int32_t column, int32_t slot, int32_t row);
void BI_Rotate(int32_t direction);
void BI_CreateNormalBlock(int32_t slot, int32_t kind);
void BI_CreateSpecialBlock(int32_t slot, int32_t kind);
void BI_CreateCache();
void BI_DestroyCache();
// The sprite file of a block kind; null for a kind without one.
const char* BI_GetSpriteName(int32_t kind);

// Drag gesture.
bool BI_Receiver(const InputEvent* event);
void BI_FinishGesture();
void BI_SnapBlocks(const InputEvent* event);
Block* BI_BlockAt(int32_t x, int32_t y);

// The keyboard's cursor. Arrows move it a cell (wrapping), Shift + an arrow makes a
// one-cell drag of its row or column, H held hints at its block, L held shows the
// locked lines; all only while the board takes keys. Any key shows it, a pointer move hides it.
bool BI_CursorReceiver(const InputEvent* event);
// The board takes keys while it has a board, takes input and no level change runs: the arrows
// are its cursor's then, and walk the controls otherwise.
bool BI_TakesKeys();
void BI_MoveCursor(int32_t rows, int32_t columns);
int32_t BI_GetCursorRow();
int32_t BI_GetCursorColumn();
// The whole drag of one cell of the line through (row, column) in a ShiftDirection, at once:
// the same shift, sounds, refusals, Rotor turn and end as the pointer pulling it and letting go.
void BI_DragOneCell(int32_t row, int32_t column, int32_t direction);
// The Rotor's turn still being drawn: the cells have turned, the picture follows.
bool BI_IsTurning();
// The board's picture changes by itself at the next drawn frame (the Rotor's turn, a refusal's
// flash, a sliding line, the level change), so frames must keep coming while it is true.
bool BI_IsPictureMoving();

// Highlights and tint.
void BI_PickTint();
void BI_ApplyTint();
void BI_RemoveTint();
void BI_SetBrightness(int32_t level);
void BI_PressAction(const InputEvent* event);
void BI_EndHighlight();

// Frame step and sequences.
void BI_FrameStep();
void BI_EnableInput();
void BI_DisableInput();
void BI_ShowPaused();
void BI_HidePaused();
bool BI_IsLevelStatsShown();
bool BI_IsAnimating();
// Ticks until the board's picture or sound changes by itself: 0 while its picture moves
// frame by frame (BI_IsPictureMoving), the level statistics' or the game-over
// announcement's end, CLK_NOTHING_DUE when the board is still.
uint32_t BI_GetTicksUntilChange();
void BI_SetGameActive();
bool BI_IsGameActive();
void BI_SetAnnounceGameOver();
void BI_ClearAnnounceGameOver();
int32_t BI_GetFinalScore();
int32_t BI_GetFinalMode();
void BI_TimeWarning();

// Drawing and level change.
void BI_UpdateBlocks();
void BI_DrawBoard();
void BI_StartLevelChange();
void BI_EndLevelChange();

// What the board shows right now (the game flow and tests read it).
Block* BI_GetBlock(int32_t slot);
uint32_t BI_GetBoardFlags();
uint32_t BI_GetDragFlags();
// Slot of the block drawn a second time over the opposite edge, -1 for none.
int32_t BI_GetGhostSlot();
bool BI_IsHighlightActive();
bool BI_IsTintApplied();
bool BI_IsPausedShown();
// 0x00RRGGBB of the level's tint.
uint32_t BI_GetTintColour();
