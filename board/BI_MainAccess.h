#pragma once
// For tests only: what the board keeps to itself.
#include <cstdint>

// The keyboard's cursor frame is drawn (a key showed it, no pointer move hid it since).
bool BI_IsCursorShown();
// A line shifted by key still sliding into place on screen.
bool BI_IsSliding();
// How often the board asked for one of its sounds since start-up (a sound that
// still plays is not restarted, so this counts requests, not what was heard).
int32_t BI_GetPlayCount(const char* soundFile);
