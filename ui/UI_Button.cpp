#include "ui/UI_Button.h"

#include "core/Log.h"
#include "core/Result.h"
#include "ui/UI_Internal.h"
#include "ui/UI_Record.h"

bool m_uiLoadClickSound(const PanelRecord& record, Sound* sound, const char* failFormat) {
    const uint32_t entry = PNL_NAME_LIST + PNL_TEXT_WIDTH;
    if (record.fieldEquals(entry, "None", 5)) return true;
    char soundName[PNL_TEXT_WIDTH];
    record.readText(entry, PNL_TEXT_WIDTH, soundName);
    if (SS_LoadSound(soundName, sound) == SOUND_OK) return true;
    LOG_Write(LOG_ERROR | LOG_FILE, failFormat, soundName);
    return false;
}

Button::Button() : Control(CT_BUTTON), state(0), clickSound(nullptr), soundSwitch(1) {}

int32_t Button::Load(const PanelRecord& record, ControlCallback controlCallback, Control* parentControl) {
    if (!record.holds(PNL_TWO_NAMES_SIZE)) {
        LOG_Write(LOG_ERROR | LOG_FILE, "panel file \"%s\" is too short\n", filePath);
        return RESULT_FAILED;
    }
    if (!LoadCommon(record, controlCallback, parentControl)) return RESULT_FAILED;
    if (!LoadSprite(record, "loading sprite \"%s\" failed\n")) return RESULT_FAILED;
    if (!m_uiLoadClickSound(record, &clickSound, "loading sound \"%s\" failed\n")) {
        GS_ReleaseSprite(&sprite);
        return RESULT_FAILED;
    }
    return FinishLoad(record);
}

void Button::Release() {
    if (!(flags & CF_LOADED)) return;
    GS_ReleaseSprite(&sprite);
    if (clickSound) SS_ReleaseSound(&clickSound);
    m_uiCountLoaded(-1);
}

void Button::Draw() {
    if (flags & CF_VISIBLE) DrawSpriteAtPosition();
}

bool Button::HandleInput(const InputEvent& event) {
    const bool leftButton = event.code == MOUSE_LEFT;
    if (event.kind == INPUT_MOVE) {
        if (HitTest(event)) {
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
        if (clickSound && soundSwitch == 1) SS_PlaySound(clickSound);
        GS_SetSpriteCell(sprite, 1);
        return Notify(NOTICE_CLICKED, event);
    }
    return false;
}
