#pragma once
// Toolkit state shared by the units of the ui module.
#include <cstdint>

#include "ui/UI_Main.h"

struct InputEvent;
class Control;

// The loaded-control count rises when a Load succeeds and falls on Release.
void m_uiCountLoaded(int32_t delta);
// Runs the dispatching receiver again with the most recent pointer move.
void m_uiReplayPointerMove();
// Slot index of the control table (0 … UI_MAX_CONTROLS − 1).
ControlHandle m_uiSlot(int32_t index);
// False while the global click lock holds.
bool m_uiClicksUnlocked();
// The keyboard focus: its receiver, and its ring drawn over everything else.
bool m_uiFocusReceiver(const InputEvent* event);
void m_uiDrawFocus();
void m_uiReleaseFocus();
// The control is hidden or blocked: if it has the focus, nothing has.
void m_uiFocusLost(const Control* c);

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
