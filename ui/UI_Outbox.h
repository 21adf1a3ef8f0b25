#pragma once
// A text box that shows the current value of an integer the game owns.
#include "graphics/GS_Text.h"
#include "ui/UI_Control.h"

class Outbox : public Control {
public:
    Outbox();
    int32_t Load(const PanelRecord& record, ControlCallback callback, Control* parentControl) override;
    void Release() override;
    void Draw() override;
    void SetPosition(float x, float y) override;
    void MoveBy(float dx, float dy) override;
    bool HandleInput(const InputEvent& event) override;

    Font font;
    GS_Rect textRect;
    int32_t* numberSource;

protected:
    explicit Outbox(int32_t controlType);
    // The sprite, if there is one, then its own font.
    bool LoadTextBox(const PanelRecord& record, ControlCallback callback, Control* parentControl);
    void DrawBackground();

private:
    void moveText(float dx, float dy);
};
