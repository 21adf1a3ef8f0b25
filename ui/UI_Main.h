#pragma once
// The user-interface toolkit: panels and controls loaded from panel files into
// one flat table, addressed by path, driven by input events and drawn each frame.
#include <cstdint>

#include "graphics/GS_Sprite.h"

struct InputEvent;
class Control;

// The address of a control's slot in the table; valid for the whole run,
// the slot is empty after release.
typedef Control** ControlHandle;

enum ControlNoticeCode : int32_t {
    NOTICE_PRESS = 1,
    NOTICE_RELEASE = 2,
    NOTICE_PRESSED = 3,
    NOTICE_CLICKED = 4,
    NOTICE_CHECKED = 5,
    NOTICE_UNCHECKED = 6,
    NOTICE_VALUE_CHANGED = 7,
    NOTICE_ENTERED = 8,
};

struct ControlNotice {
    int32_t code;
    const InputEvent* event;
};

typedef bool (*ControlCallback)(ControlNotice* notice);

enum : int32_t { UI_MAX_CONTROLS = 100 };

// Start and stop. UI_Shutdown releases every control still loaded.
void UI_Startup();
void UI_Shutdown();

// Loading and releasing. UI_Load returns RESULT_OK, RESULT_FAILED,
// RESULT_BAD_VERSION or RESULT_NOT_OPENED; the out handle is written on success only.
int32_t UI_Load(const char* name, ControlHandle* handle, ControlCallback callback, Control* parent);
// UI_Load, and a file that is not a panel file of this version is logged by name (UI_Load
// says nothing of it, so a slider's handle fails without a line of its own).
int32_t UI_LoadNamingBadVersion(const char* name, ControlHandle* handle, ControlCallback callback, Control* parent);
void UI_Release(ControlHandle* handle);
void UI_ReloadPositions();
int32_t UI_GetControlCount();

// The ready-made callback that does nothing and answers false.
bool UI_IgnoreNotice(ControlNotice* notice);

// Drawing and the global click lock.
void UI_Draw();
void UI_LockClicks();
void UI_UnlockClicks();

// Lookup and operations by path ("StartPanel->DifficultySlider->SliderHandleButton").
// A path that names no loaded control logs "finding panel %s failed" and changes nothing;
// a class-specific operation on a control of another class does nothing.
ControlHandle UI_FindControl(const char* path);
void UI_ShowControl(const char* path);
void UI_ShowControlInactive(const char* path);
void UI_HideControl(const char* path);
void UI_BlockClicks(const char* path);
void UI_AllowClicks(const char* path);
bool UI_IsControlVisible(const char* path);
// The sprites of the control and of every control within it, in table order, up to room;
// returns how many were written.
int32_t UI_GetSprites(const char* path, Sprite* sprites, int32_t room);
int32_t UI_SetCallback(const char* path, ControlCallback callback);
void UI_SetPosition(const char* path, float x, float y);
void UI_MoveControl(const char* path, float dx, float dy);
void UI_Check(const char* path);
void UI_Uncheck(const char* path);
void UI_SetNumberSource(const char* path, int32_t* source);
void UI_SetText(const char* path, const char* text);
const char* UI_GetText(const char* path);
void UI_SetMaxLength(const char* path, int32_t count);
int32_t UI_GetValue(const char* path);
void UI_SetValue(const char* path, int32_t value);
void UI_SetMaximum(const char* path, int32_t maximum);

// The keyboard focus: a ring round one of the buttons, checkboxes and sliders the
// pointer could click now, taken in reading order (top to bottom, a line left to right).
// Tab / Shift + Tab move it, Enter or Space press its button or toggle its box, the
// left and right arrows step its slider (Page Up / Page Down ten steps). A pointer
// move hides the ring until the next key; a control that can no longer be clicked loses it
// for good.
bool UI_FocusNext();
bool UI_FocusPrevious();
// Null when nothing has the focus.
ControlHandle UI_GetFocus();
// The control could be clicked now and the pointer is over it, or it has the focus ring.
bool UI_IsControlAimedAt(const char* path);
// A key came after the last pointer move: the keyboard is in use and the ring is drawn.
bool UI_IsFocusShown();
// Nothing has the focus; the next Tab starts again.
void UI_ClearFocus();
// The control the first Tab lands on while nothing has the focus and it can be clicked
// (null: the first in reading order, as always).
void UI_SetFirstFocus(const char* path);
// Presses the button or toggles the box by key, as a click would; false when the
// control cannot be clicked now or is of another class.
bool UI_PressControl(const char* path, const InputEvent* event);

// Operations on the handles kept from UI_Load.
void UI_ShowPanel(ControlHandle handle);
void UI_HidePanel(ControlHandle handle);
bool UI_IsPanelVisible(ControlHandle handle);
