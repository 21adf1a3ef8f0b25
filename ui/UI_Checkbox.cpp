/*
 * Keeps the pointer, pressed and checked marks of a checkbox as bits in state, from which
 * showState picks the sprite cell. Pointer and keyboard meet in toggle, which turns the checked
 * bit over before it sends the notice, so the callback sees the new state. SetChecked changes
 * state and picture without sound or notice.
 */
#include "ui/UI_Checkbox.h"

Checkbox::Checkbox() : Control(CT_CHECKBOX), state(0), clickSound(nullptr) {}

int32_t Checkbox::Load(const PanelRecord& record, ControlCallback controlCallback, Control* parentControl) {
    return LoadPictureAndSound(record, controlCallback, parentControl, &clickSound, true);
}

void Checkbox::Release() { ReleasePictureAndSound(&clickSound); }

void Checkbox::Draw() {
    if (flags & CF_VISIBLE) DrawSpriteAtPosition();
}

// A checked box keeps its tick under the pointer: cell 3 where the picture has it, else cell 2.
void Checkbox::showState() {
    const bool checked = state & CHECKBOX_CHECKED;
    int32_t cell = checked ? 2 : 0;
    if (state & CHECKBOX_OVER) cell = checked ? (GS_GetSpriteCellCount(sprite) > 3 ? 3 : 2) : 1;
    GS_SetSpriteCell(sprite, cell);
}

void Checkbox::SetChecked(bool checked) {
    if (checked) state |= CHECKBOX_CHECKED;
    else state &= ~CHECKBOX_CHECKED;
    showState();
}

bool Checkbox::toggle(const InputEvent& event) {
    if (clickSound) SS_PlaySound(clickSound);
    const bool checked = !(state & CHECKBOX_CHECKED);
    SetChecked(checked);
    return Notify(checked ? NOTICE_CHECKED : NOTICE_UNCHECKED, event);
}

bool Checkbox::ToggleByKey(const InputEvent& event) { return toggle(event); }

bool Checkbox::HandleInput(const InputEvent& event) {
    const bool leftButton = event.code == MOUSE_LEFT;
    switch (event.kind) {
        case INPUT_MOVE:
            if (HitTest(event)) {
                if (!(state & CHECKBOX_OVER)) {
                    state |= CHECKBOX_OVER;
                    showState();
                }
                return true;
            }
            // The pressed mark stays: a later release over the box still toggles it.
            state &= ~CHECKBOX_OVER;
            showState();
            return false;
        case INPUT_PRESS:
            if (leftButton && (state & CHECKBOX_OVER)) {
                state |= CHECKBOX_PRESSED;
                // Set directly because showState does not look at CHECKBOX_PRESSED; the toggle on
                // release picks the lasting cell.
                GS_SetSpriteCell(sprite, 2);
                return true;
            }
            // A press with another button or away from the box goes to the callback, whose answer
            // becomes the result.
            return Notify(NOTICE_PRESS, event);
        case INPUT_RELEASE: {
            const uint32_t both = CHECKBOX_OVER | CHECKBOX_PRESSED;
            // The release must come over the box and after a press on it; any other is passed on
            // as a notice.
            if (!leftButton || (state & both) != both) return Notify(NOTICE_RELEASE, event);
            return toggle(event);
        }
        default: return false;
    }
}
