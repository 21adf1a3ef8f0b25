#pragma once
// Toolkit state shared by the units of the ui module.
#include <cstdint>

struct InputEvent;

// The loaded-control count rises when a Load succeeds and falls on Release.
void m_uiCountLoaded(int32_t delta);
// Runs the dispatching receiver again with the most recent pointer move.
void m_uiReplayPointerMove();

// Truncation towards zero that stays defined for any float the files may hold:
// NaN gives 0, values beyond the integer range are held at its ends.
inline int32_t m_uiTruncate(float value) {
    if (!(value == value)) return 0;
    if (value >= 2147483647.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return int32_t(value);
}

// Text rectangles come from files unchecked; moving them wraps instead of overflowing.
inline int32_t m_uiAddWrapping(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
