#pragma once
// The name entry after a qualifying game and the high-score table screen.
#include <cstdint>

struct InputEvent;

bool HS_NameEntryReceiver(const InputEvent* event);
// Loads the table font and lays out the thirty cells (the table panel opens).
void HS_PrepareTable();
// Every frame while the table panel shows.
void HS_DrawTable();
// The table panel closes.
void HS_ReleaseTableFont();
// The table the panel shows: from the player file at set-up, or the mode just entered.
int32_t HS_GetDisplayedTable();
void HS_SetDisplayedTable(int32_t mode);
