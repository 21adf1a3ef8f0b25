#pragma once
// Test hooks of the level set-up: what the scramble starts from and each shift it makes.
#include "game/GameState.h"

struct GM_ScrambleWatch {
    void (*roundStarts)(const CellGrid& start);        // each round of the scramble
    void (*shifted)(int32_t direction, int32_t line);  // SHIFT_COLUMN_DOWN or SHIFT_ROW_RIGHT
};

// Copies the table; an empty one stops the watch.
void GM_SetScrambleWatch(const GM_ScrambleWatch& watch);
