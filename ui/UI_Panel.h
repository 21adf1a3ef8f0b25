/*
 * Declares a control that forwards state changes and moves to its children through handles into
 * the shared table. It also releases them, so a child normally lives no longer than its panel.
 */
#pragma once
// A picture that holds up to 15 other controls and passes most operations on to them.
#include "ui/UI_Control.h"

enum : int32_t { UI_MAX_CHILDREN = 15 };

class Panel : public Control {
public:
    Panel();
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
    void BlockClicks() override;
    void AllowClicks() override;

    // Entries from childCount upwards are null after construction; one below it may point to a
    // slot emptied since.
    ControlHandle children[UI_MAX_CHILDREN];
    int32_t childCount;

private:
    // Defined in the .cpp file, so it can be used only there.
    template <typename Operation>
    void forEachChild(Operation operation);
};
