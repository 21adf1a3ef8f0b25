#pragma once
// Screen-wide brightness and tint, written into every loaded sprite's vertex
// colours and into the text colour.
#include <cstdint>

// level := level + step, clamped to 0 … 255; resets any tint to grey.
void GS_ChangeBrightness(int32_t step);
int32_t GS_GetBrightness();

// One component of every loaded sprite and of the text; alpha and the other components kept.
void GS_SetRed(int32_t level);
void GS_SetGreen(int32_t level);
void GS_SetBlue(int32_t level);
