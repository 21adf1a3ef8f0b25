#pragma once
// What the board needs from the game flow and from the player's records. The game
// module registers these at its start-up, so the board builds and runs without it
// and names none of the screens round it; an empty hook is skipped (no high score,
// nothing shown).
#include <cstdint>

struct BI_Hooks {
    void (*refreshDisplay)();  // first thing of every frame step
    void (*refreshValues)();   // score, time and moves shown when the blocks fly off
    void (*recordLevel)(int32_t mode, int32_t level);
    bool (*isHighScore)(int32_t mode, int32_t score);
    // Every frame drawn: whether a completed level's statistics show, and their figures.
    void (*showLevelStats)(bool shown, int32_t levelScore, int32_t bonus);
    void (*levelChangeEnded)();  // the new level takes clicks
    void (*gameEnded)();         // the game's controls stop taking clicks
    void (*showNameEntry)();     // a high score: the name entry instead of the start screen
    void (*showStartScreen)();
};

// Copies the table; a later call replaces it.
void BI_SetHooks(const BI_Hooks& hooks);
