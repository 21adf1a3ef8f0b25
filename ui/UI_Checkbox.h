#pragma once
// A checkbox: a left click over it, once it has been pressed, toggles its checked state.
// Cells: 0 unchecked, 1 unchecked under the pointer, 2 checked or pressed, 3 checked under
// the pointer (optional).
#include "sound/Sound.h"
#include "ui/UI_Control.h"

enum : uint32_t {
    CHECKBOX_OVER = 0x1,
    CHECKBOX_PRESSED = 0x2,
    CHECKBOX_CHECKED = 0x4,
};

class Checkbox : public Control {
public:
    Checkbox();
    int32_t Load(const PanelRecord& record, ControlCallback callback, Control* parentControl) override;
    void Release() override;
    void Draw() override;
    bool HandleInput(const InputEvent& event) override;

    // No notice: the game sets the state to match what it already knows.
    void SetChecked(bool checked);
    // A click made by key: the click sound, the state turned over and its notice.
    bool ToggleByKey(const InputEvent& event);

    uint32_t state;
    Sound clickSound;

private:
    void showState();
    // The click sound, the state turned over and its notice, by key or by the pointer.
    bool toggle(const InputEvent& event);
};
