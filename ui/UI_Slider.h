#pragma once
// A track with a draggable handle button; the value runs from 0 to the maximum.
#include "sound/Sound.h"
#include "ui/UI_Control.h"

class Button;

enum : uint32_t {
    SLIDER_DRAGGING = 0x1,
    SLIDER_TRACK_PRESSED = 0x2,
};

class Slider : public Control {
public:
    Slider();
    int32_t Load(const PanelRecord& record, ControlCallback callback, Control* parentControl) override;
    void Release() override;
    void Draw() override;
    void SetPosition(float x, float y) override;
    void MoveBy(float dx, float dy) override;
    void ShowInactive() override;
    void Hide() override;
    void Enable() override;
    void Disable() override;
    void Show() override;
    void Deactivate() override;
    bool HandleInput(const InputEvent& event) override;

    // Places the handle for the value; no notice.
    void SetValue(int32_t newValue);
    // Steps made by key, kept within 0 ... maximum, then NOTICE_VALUE_CHANGED.
    bool StepByKey(int32_t steps, const InputEvent& event);

    int32_t maximum;
    float dragOffset;
    float handleOffset;
    int32_t dragStartX;
    int32_t value;
    uint32_t state;
    ControlHandle handle;
    Sound sound;

private:
    Button* handleButton() const;
    // How far the handle can travel: track width minus handle width.
    int32_t travel() const;
    void placeHandle();
    // A zero maximum or a handle as wide as the track leave the handle at the start.
    void offsetForValue();
    void stepOnTrack(const InputEvent& event);
    void dragTo(const InputEvent& event);
};
