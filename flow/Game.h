#pragma once
// The game module: the difficulty table, the eleven screens and their wiring,
// the numbers the screens show, and the three hot keys.
#include <cstdint>

int32_t GAME_Startup();
void GAME_Shutdown();
int32_t GAME_LoadPanels();
// Once a frame, first thing of the board's frame step.
void GAME_RefreshDisplay();
// Score, time and moves shown := their sources (when the blocks fly off).
void GAME_RefreshValues();
// The exit action: stops the main loop at its next pass.
void GAME_Quit();
void GAME_SaveSettings();

// The main loop's stop request, handed over by the application.
void GAME_SetQuitAction(void (*quit)());
// The version text shows with the start panel; false before the panels load.
bool GAME_IsStartPanelVisible();
