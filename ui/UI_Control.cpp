/*
 * Carries what the control classes share: loading from a panel record, notices, placing, the state
 * flags and the hit test. Buttons and checkboxes load in a fixed order: LoadCommon, then sprite
 * and sound, then FinishLoad, so a control is placed and counted only once nothing can fail any
 * more. Each operation that takes away a flag the keyboard focus needs also reports to
 * m_uiFocusLost.
 */
#include "ui/UI_Control.h"

#include <cstring>

#include "core/Log.h"
#include "core/Result.h"
#include "ui/UI_Internal.h"
#include "ui/UI_Record.h"

Control::Control(int32_t controlType)
    : name(nullptr), type(controlType), parent(nullptr),
      sprite(), hitRect{0, 0, 0, 0}, previousPosition{0, 0}, position{0, 0}, callback(nullptr), flags(0) {
    std::memset(fullPath, 0, sizeof fullPath);
    std::memset(filePath, 0, sizeof filePath);
}

Control::~Control() = default;

bool Control::LoadCommon(const PanelRecord& record, uint32_t needed, ControlCallback controlCallback,
                         Control* parentControl) {
    // Checked before any field is read, as the reads below rely on the record being long enough.
    if (!record.holds(needed)) {
        LOG_Write(LOG_ERROR | LOG_FILE, "panel file \"%s\" is too short\n", filePath);
        return false;
    }
    char ownName[PNL_TEXT_WIDTH];
    record.readText(PNL_NAME, PNL_TEXT_WIDTH, ownName);
    // The 2 is for "->". Parent "MainPanel" and child "Start" need 9 + 2 + 5 = 16 of the 100
    // characters; the end zero has its own byte in fullPath.
    const size_t parentLength = parentControl ? std::strlen(parentControl->fullPath) + 2 : 0;
    if (parentLength + std::strlen(ownName) > UI_PATH_LENGTH) {
        LOG_Write(LOG_ERROR | LOG_FILE, "path of panel \"%s\" is too long\n", ownName);
        return false;
    }
    std::memset(fullPath, 0, sizeof fullPath);
    if (parentControl) {
        std::strcpy(fullPath, parentControl->fullPath);
        std::strcat(fullPath, "->");
    }
    std::strcat(fullPath, ownName);
    char* lastMark = std::strrchr(fullPath, '>');
    // name points into fullPath and owns nothing: for "MainPanel->Start" it is the "Start" at the
    // end.
    name = lastMark ? lastMark + 1 : fullPath;

    parent = parentControl;
    callback = controlCallback;
    flags = CF_LOADED | CF_ENABLED | CF_VISIBLE | CF_ACTIVE | CF_CLICKABLE;
    hitRect.left = record.readFloat(PNL_HIT_RECT);
    hitRect.top = record.readFloat(PNL_HIT_RECT + 4);
    hitRect.right = record.readFloat(PNL_HIT_RECT + 8);
    hitRect.bottom = record.readFloat(PNL_HIT_RECT + 12);
    return true;
}

int32_t Control::FinishLoad(const PanelRecord& record) {
    // SetPosition is virtual, so a class that overrides it has its own version run here.
    SetPosition(record.readFloat(PNL_X), record.readFloat(PNL_Y));
    m_uiCountLoaded(1);
    return RESULT_OK;
}

bool Control::LoadSprite(const PanelRecord& record, const char* failFormat) {
    char spriteName[PNL_TEXT_WIDTH];
    record.readText(PNL_SPRITE, PNL_TEXT_WIDTH, spriteName);
    if (GS_LoadSprite(spriteName, &sprite) == RESULT_OK) return true;
    LOG_Write(LOG_ERROR | LOG_FILE, failFormat, spriteName);
    return false;
}

int32_t Control::LoadPictureAndSound(const PanelRecord& record, ControlCallback controlCallback, Control* parentControl,
                                     Sound* clickSound, bool capitalised) {
    if (!LoadCommon(record, PNL_TWO_NAMES_SIZE, controlCallback, parentControl)) return RESULT_FAILED;
    if (!LoadSprite(record, capitalised ? "Loading sprite \"%s\" failed\n" : "loading sprite \"%s\" failed\n"))
        return RESULT_FAILED;
    // Entry 0 names an enter sound that is never played, so it is not looked up.
    const uint32_t entry = PNL_NAME_LIST + PNL_TEXT_WIDTH;
    // With "None" the sound stays null, as the constructors left it, and a click is silent.
    if (!record.fieldEquals(entry, "None", 5)) {
        char soundName[PNL_TEXT_WIDTH];
        record.readText(entry, PNL_TEXT_WIDTH, soundName);
        if (SS_LoadSound(soundName, clickSound) != SOUND_OK) {
            LOG_Write(LOG_ERROR | LOG_FILE,
                      capitalised ? "Loading sound \"%s\" failed\n" : "loading sound \"%s\" failed\n", soundName);
            // The sprite is already loaded at this point and would otherwise be left behind by the
            // failed load.
            GS_ReleaseSprite(&sprite);
            return RESULT_FAILED;
        }
    }
    return FinishLoad(record);
}

void Control::ReleasePictureAndSound(Sound* clickSound) {
    // Keeps a control that was never loaded from lowering the count that FinishLoad raises.
    if (!(flags & CF_LOADED)) return;
    GS_ReleaseSprite(&sprite);
    if (*clickSound) SS_ReleaseSound(clickSound);
    m_uiCountLoaded(-1);
}

bool Control::Notify(int32_t code, const InputEvent& event) {
    if (!callback) return false;
    // The notice lives on the stack and points to the caller's event, so a callback must not keep
    // either pointer.
    ControlNotice notice{code, &event};
    return callback(&notice);
}

void Control::DrawSpriteAtPosition() {
    GS_SetSpritePosition(sprite, position.x, position.y);
    GS_DrawSprite(sprite);
}

void Control::SetPosition(float x, float y) {
    previousPosition = position;
    position = {x, y};
}

void Control::MoveBy(float dx, float dy) {
    previousPosition = position;
    position.x += dx;
    position.y += dy;
}

// Does not set CF_ACTIVE, so a control that was hidden before is drawn but fails every hit test.
void Control::ShowInactive() { flags |= CF_ENABLED | CF_VISIBLE; }
// A control that can no longer be clicked lets the keyboard focus go at once.
void Control::Hide() {
    flags &= ~(CF_VISIBLE | CF_ACTIVE);
    m_uiFocusLost(this);
}
void Control::Enable() { flags |= CF_ENABLED; }
void Control::Disable() {
    flags &= ~(CF_ENABLED | CF_VISIBLE | CF_ACTIVE);
    m_uiFocusLost(this);
}
// CF_CLICKABLE is left alone: a control blocked by BlockClicks stays blocked through Hide and Show
// until AllowClicks.
void Control::Show() { flags |= CF_ENABLED | CF_VISIBLE | CF_ACTIVE; }
void Control::Deactivate() {
    flags &= ~CF_ACTIVE;
    m_uiFocusLost(this);
}
void Control::BlockClicks() {
    flags &= ~CF_CLICKABLE;
    m_uiFocusLost(this);
}
void Control::AllowClicks() { flags |= CF_CLICKABLE; }

bool Control::HitTest(const InputEvent& event) {
    if (!(flags & CF_ACTIVE)) return false;
    const float x = float(event.x);
    const float y = float(event.y);
    // The hit rectangle is relative to the position: from 0 to 50 at x 100, 101 and 149 are
    // inside, 100 and 150 are not.
    const bool over = hitRect.left + position.x < x && x < hitRect.right + position.x && hitRect.top + position.y < y &&
                      y < hitRect.bottom + position.y;
    if (over) flags |= CF_UNDER_POINTER;
    else flags &= ~CF_UNDER_POINTER;
    return over;
}
