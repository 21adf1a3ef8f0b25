#pragma once
// What the board needs from the game flow and from the player's records. The game
// module registers these at its start-up, so the board builds and runs without it;
// an empty hook is skipped (no high score, an empty last name).
#include <cstdint>

struct BI_Hooks {
    void (*refreshDisplay)();  // first thing of every frame step
    void (*refreshValues)();   // score, time and moves shown when the blocks fly off
    void (*recordLevel)(int32_t mode, int32_t level);
    bool (*isHighScore)(int32_t mode, int32_t score);
    const char* (*getLastName)();
};

// Copies the table; a later call replaces it.
void BI_SetHooks(const BI_Hooks& hooks);
