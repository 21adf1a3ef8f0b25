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

enum : int32_t { BI_CACHE_SIZE = 8, BI_NO_SLOT = -1 };

struct DragState {
    uint32_t flags;
    int32_t referenceX, referenceY;
    int32_t pressedRow, pressedColumn;
    int32_t lastDirection;
    int32_t ghostSlot;  // BI_NO_SLOT when nothing sticks out
    float ghostX, ghostY;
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

struct BoardState {
    Block** board;   // 100 slots, row-major; a slot may be empty
    Block** backup;  // the same objects, as BI_CopyBoard last saw them
    uint32_t flags;
    bool started;
    int32_t receiverId;
    int32_t cursorReceiverId;
    Block* cache[BI_CACHE_SIZE];
    Sprite background, gameOver, gamePaused;
    Sound sounds[BSND_COUNT];
    int32_t playCounts[BSND_COUNT];

    DragState drag;
    CursorState cursor;
    SlideState slide;
    Sprite cursorFrame;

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
// A level starts with the cursor on the first cell and nothing sliding.
void m_biResetCursor();
