#pragma once
// For tests only: a desktop the tests stand in.
#include <cstdint>

#include "platform/PL_Window.h"

// Tests stand in a desktop and its modes (null: the real display again).
void PL_SetTestModes(const PL_DisplayMode* modes, uint32_t count, const PL_DisplayMode* desktop);
