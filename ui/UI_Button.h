#pragma once
// A button: lights up under the pointer, presses and clicks with the left mouse button.
#include "sound/Sound.h"
#include "ui/UI_Control.h"

enum : uint32_t {
    BUTTON_OVER = 0x1,
    BUTTON_PRESSED = 0x2,
};

class Button : public Control {
public:
    Button();
    int32_t Load(const PanelRecord& record, ControlCallback callback, Control* parentControl) override;
    void Release() override;
    void Draw() override;
    bool HandleInput(const InputEvent& event) override;
    // A click made by key: the click sound and NOTICE_CLICKED.
    bool PressByKey(const InputEvent& event);

    void EnableSound() { soundSwitch = 1; }
    void DisableSound() { soundSwitch = 0; }

    uint32_t state;
    Sound clickSound;
    uint8_t soundSwitch;

private:
    // The click sound and NOTICE_CLICKED, by key or by the pointer.
    bool click(const InputEvent& event);
};
