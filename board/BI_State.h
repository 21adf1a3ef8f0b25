#pragma once
// The board module's state, shared by its units (not part of the public surface).
#include <cstdint>

#include "board/BI_Block.h"
#include "board/BoardHooks.h"
#include "core/Clock.h"
#include "graphics/GS_Sprite.h"
#include "sound/Sound.h"

enum BoardSound : int32_t {
    BSND_MOVE,
    BSND_ROW_END,
    BSND_COLUMN_END,
    BSND_DIRECTION,
    BSND_ROTOR,
    BSND_HIGHLIGHT,
    BSND_TINTER,
    BSND_LEVEL_BONG,
    BSND_HIGH_SCORE,
    BSND_GAME_OVER,
    BSND_LITTLE_TIME,
    BSND_LEVEL_ANIM,
    BSND_COUNT
};

enum : int32_t { BI_CACHE_SIZE = 8, BI_NO_SLOT = -1, BI_LINE_CELLS = 10 };

struct DragState {
    uint32_t flags;
    int32_t referenceX, referenceY;
    int32_t pressedRow, pressedColumn;
    int32_t lastDirection;
    int32_t ghostSlot;  // BI_NO_SLOT when nothing sticks out
    float ghostX, ghostY;
    uint32_t refused;  // one bit per ShiftDirection whose refusal this gesture has flashed
};

// The keyboard's cell, and a line that slides into place after a shift made by key.
struct CursorState {
    int32_t row, column;
    uint8_t shown;     // a pointer move hides it until the next key
    int32_t spentKey;  // a board key that ended a drag: it does nothing more until released
};

struct SlideState {
    uint8_t active;
    bool row;
    int32_t line;
    float offset;  // pixels from home, running to 0
};

// The Rotor's turn as drawn: the picture starts turned back by total and runs to the
// final one in frames drawn frames. frames 0: nothing turns.
struct TurnState {
    int32_t frame, frames;
    float total;  // radians
};

// Blocks that refused a shift glow for frames drawn frames. frames 0: no flash.
struct FlashState {
    Block* blocks[BI_LINE_CELLS];  // compared with the board's slots before use, never followed blindly
    int32_t count;
    int32_t frame, frames;
};

struct BoardState {
    Block** board;   // 100 slots, row-major; a slot may be empty
    Block** backup;  // the same objects, as BI_CopyBoard last saw them
    uint32_t flags;
    bool started;
    int32_t receiverId;
    int32_t cursorReceiverId;
    int32_t turnReceiverId;
    Block* cache[BI_CACHE_SIZE];
    Sprite background, gameOver, gamePaused;
    Sound sounds[BSND_COUNT];
    int32_t playCounts[BSND_COUNT];

    DragState drag;
    CursorState cursor;
    SlideState slide;
    Sprite cursorFrame;
    TurnState turn;
    FlashState flash;
    Sprite flashFrame;

    uint8_t tintRed, tintGreen, tintBlue;
    uint8_t tintApplied;
    uint8_t highlightActive;

    Timer levelStatsTimer;
    Timer gameOverTimer;
    int32_t levelScoreValue, bonusValue;
    int32_t finalScore, finalMode;
    uint8_t announce;
    uint8_t gameActive;
    uint8_t pausedDisplay;
    int32_t nextWarning;

    float fadeStep;
    int32_t doneCount;

    BI_Hooks hooks;
};

BoardState& m_biState();
void m_biPlay(BoardSound sound);
// Frames per second of the animation: the display's rate, 60 when it reports none that is plausible.
float m_biFrameRate();
// Every block at its cell's home position, and no ghost.
void m_biPlaceAtHome();
void m_biClearDrag();
// Ends a drag the pointer holds, as a key press does; false when there was none.
bool m_biEndPointerDrag();
// A row or column stands offset pixels from home, its end block drawn again over the opposite edge.
void m_biOffsetLine(bool row, int32_t line, int32_t offset);
// The cursor's frame over its block; nothing while it is hidden or the board takes no input.
void m_biDrawCursor();
// One frame of a sliding line.
void m_biSlideStep();
// The board takes input again: the toolkit's focus ring gives way to the board's cursor.
void m_biTakeInput();
// A level starts with the cursor on the first cell and nothing sliding.
void m_biResetCursor();
// The Rotor's turn drawn over quarterTurns quarter turns; the logical turn is already made.
// Every block's picture takes the board's new facing (its angle) for the rest of the level.
void m_biStartTurn(int32_t quarterTurns);
// The turn's final picture at once.
void m_biEndTurn();
// Radians the picture is still turned back (clockwise on screen), 0 when nothing turns.
float m_biTurnAngle();
// Moves the top-left corner of a cell-sized picture to where the turning board draws it;
// returns the angle to draw it at (0: unchanged).
float m_biTurnPlace(float& x, float& y);
// A shift in a ShiftDirection was refused by these blocks: they flash, once per gesture and direction.
void m_biRefused(int32_t direction, Block* const* blocks, int32_t count);
// The same for a line that Blockers lock: its Blockers flash.
void m_biRefusedByBlockers(int32_t row, int32_t column, bool rowLine, int32_t direction);
// One drawn frame of the turn and the flash; both end when the board stops taking input.
void m_biEffectsStep();
void m_biEndEffects();
void m_biDrawFlash();
// First in the input chain: a press finishes the turn on screen, then goes on unchanged.
bool m_biPressEndsTurn(const InputEvent* event);
