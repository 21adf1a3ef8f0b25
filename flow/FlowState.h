#pragma once
// State shared by the game module's own units: screens, wiring and name entry.
#include <cstdint>

#include "board/BoardHooks.h"
#include "sound/Sound.h"
#include "ui/UI_Main.h"

struct DisplayValues {
    int32_t levelShown;
    int32_t score;
    int32_t timeLeft;
    int32_t movesLeft;
    int32_t difficulty;
    int32_t volume;
    int32_t levelScore;  // a completed level's statistics
    int32_t levelBonus;
};

struct FlowState {
    DisplayValues values;
    int32_t selectedMode;
    const char* rememberedPanel;  // the start or welcome panel while options show over it
    bool alreadyPaused;
    bool tableFromEntry;
    bool logoUnderTable;  // the title was hidden while the table shows over the start screen
    Sound typingSound;
    Sound confirmSound;
};

FlowState& m_gameState();

// Set-up of every panel's controls, then the first screen.
void m_gameSetUpPanels();
// The settings and the player record go to disk at once, when a change is worth keeping.
void m_gameSaveNow();
// The welcome screen stands in for the start screen on the first run; no game runs under it.
bool m_gameWelcomeShows();
// The Pause box takes clicks in Timetrial only.
void m_gamePauseBoxClicksForMode();
// The start screen after a game, or after the table the name entry led to.
void m_gameShowStartScreen();
// What the board asks of the screens round it.
BI_Hooks m_gameBoardHooks();
// Escape, the Pause key and the arrows between the screens' controls.
bool m_gameScreenKeys(const InputEvent* event);
// Once a frame: the pictures of the screen that the control under the pointer or the focus
// opens are held ahead (GameAhead.cpp); and let go at shut-down.
void m_gameHoldNextScreenAhead();
void m_gameLetGoNextScreen();
