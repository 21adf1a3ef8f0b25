#pragma once
// For tests only: how much of the back buffer the drawing redraws.
#include <cstdint>

// Back-buffer pixels cleared and drawn again so far.
uint64_t PL_GetRedrawnPixelCount();
