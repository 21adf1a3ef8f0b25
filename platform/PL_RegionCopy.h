#pragma once
// Mesa's software renderers on X: the window can be shown a region of the back
// buffer by copying it, without a swap, so the back buffer keeps its picture
// and a frame only needs to send what changed. Drawing a whole scaled picture
// costs them milliseconds; a GPU gains nothing from this and swaps as usual.
#include <cstdint>

// For the current context, once it is made: whether the copies are available.
bool PL_FindRegionCopy();
// GL rows, counted from the bottom of the window's drawable.
void PL_CopyRegion(int32_t x, int32_t y, int32_t width, int32_t height);
