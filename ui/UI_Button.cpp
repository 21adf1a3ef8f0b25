/*
 * Turns pointer input into a button's picture cells and notices. A move onto it sets BUTTON_OVER,
 * a left press needs that bit and sets BUTTON_PRESSED, and a left release needs both before it
 * clicks. A key clicks at once through the same click method and leaves state and picture alone.
 */
#include "ui/UI_Button.h"

Button::Button() : Control(CT_BUTTON), state(0), clickSound(nullptr), soundSwitch(1) {}

int32_t Button::Load(const PanelRecord& record, ControlCallback controlCallback, Control* parentControl) {
    return LoadPictureAndSound(record, controlCallback, parentControl, &clickSound, false);
}

void Button::Release() { ReleasePictureAndSound(&clickSound); }

void Button::Draw() {
    if (flags & CF_VISIBLE) DrawSpriteAtPosition();
}

bool Button::click(const InputEvent& event) {
    if (clickSound && soundSwitch == 1) SS_PlaySound(clickSound);
    return Notify(NOTICE_CLICKED, event);
}

bool Button::PressByKey(const InputEvent& event) { return click(event); }

bool Button::HandleInput(const InputEvent& event) {
    const bool leftButton = event.code == MOUSE_LEFT;
    if (event.kind == INPUT_MOVE) {
        if (HitTest(event)) {
            // Further moves inside are taken without repeating the enter notice.
            if (state & BUTTON_OVER) return true;
            state |= BUTTON_OVER;
            GS_SetSpriteCell(sprite, 1);
            return Notify(NOTICE_ENTERED, event);
        }
        // Leaving while held cancels the click.
        state &= ~(BUTTON_OVER | BUTTON_PRESSED);
        GS_SetSpriteCell(sprite, 0);
        return false;
    }
    if (event.kind == INPUT_PRESS && leftButton && (state & BUTTON_OVER)) {
        state |= BUTTON_PRESSED;
        GS_SetSpriteCell(sprite, 2);
        return Notify(NOTICE_PRESSED, event);
    }
    const uint32_t both = BUTTON_OVER | BUTTON_PRESSED;
    if (event.kind == INPUT_RELEASE && leftButton && (state & both) == both) {
        state &= ~BUTTON_PRESSED;
        GS_SetSpriteCell(sprite, 1);
        // The state and picture are settled first, so the callback finds the button already
        // released.
        return click(event);
    }
    return false;
}
