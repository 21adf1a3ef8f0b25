#include "ui/UI_Checkbox.h"

#include "core/Log.h"
#include "core/Result.h"
#include "ui/UI_Button.h"
#include "ui/UI_Internal.h"
#include "ui/UI_Record.h"

Checkbox::Checkbox() : Control(CT_CHECKBOX), state(0), clickSound(nullptr) {}

int32_t Checkbox::Load(const PanelRecord& record, ControlCallback controlCallback, Control* parentControl) {
    if (!record.holds(PNL_TWO_NAMES_SIZE)) {
        LOG_Write(LOG_ERROR | LOG_FILE, "panel file \"%s\" is too short\n", filePath);
        return RESULT_FAILED;
    }
    if (!LoadCommon(record, controlCallback, parentControl)) return RESULT_FAILED;
    if (!LoadSprite(record, "Loading sprite \"%s\" failed\n")) return RESULT_FAILED;
    if (!m_uiLoadClickSound(record, &clickSound, "Loading sound \"%s\" failed\n")) {
        GS_ReleaseSprite(&sprite);
        return RESULT_FAILED;
    }
    return FinishLoad(record);
}

void Checkbox::Release() {
    if (!(flags & CF_LOADED)) return;
    GS_ReleaseSprite(&sprite);
    if (clickSound) SS_ReleaseSound(&clickSound);
    m_uiCountLoaded(-1);
}

void Checkbox::Draw() {
    if (flags & CF_VISIBLE) DrawSpriteAtPosition();
}

void Checkbox::SetChecked(bool checked) {
    if (checked) state |= CHECKBOX_CHECKED;
    else state &= ~CHECKBOX_CHECKED;
    GS_SetSpriteCell(sprite, checked ? 2 : 0);
}

bool Checkbox::HandleInput(const InputEvent& event) {
    const bool leftButton = event.code == MOUSE_LEFT;
    switch (event.kind) {
    case INPUT_MOVE:
        if (HitTest(event)) {
            if (!(state & CHECKBOX_OVER)) {
                state |= CHECKBOX_OVER;
                GS_SetSpriteCell(sprite, 1);
            }
            return true;
        }
        // The pressed mark stays: a later release over the box still toggles it.
        state &= ~CHECKBOX_OVER;
        GS_SetSpriteCell(sprite, (state & CHECKBOX_CHECKED) ? 2 : 0);
        return false;
    case INPUT_PRESS:
        if (leftButton && (state & CHECKBOX_OVER)) {
            state |= CHECKBOX_PRESSED;
            GS_SetSpriteCell(sprite, 2);
            return true;
        }
        return Notify(NOTICE_PRESS, event);
    case INPUT_RELEASE: {
        const uint32_t both = CHECKBOX_OVER | CHECKBOX_PRESSED;
        if (!leftButton || (state & both) != both) return Notify(NOTICE_RELEASE, event);
        if (clickSound) SS_PlaySound(clickSound);
        if (state & CHECKBOX_CHECKED) {
            state &= ~CHECKBOX_CHECKED;
            GS_SetSpriteCell(sprite, 1);
            return Notify(NOTICE_UNCHECKED, event);
        }
        state |= CHECKBOX_CHECKED;
        GS_SetSpriteCell(sprite, 2);
        return Notify(NOTICE_CHECKED, event);
    }
    default:
        return false;
    }
}
