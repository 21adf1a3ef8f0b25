#include "ui/UI_Control.h"

#include <cstring>

#include "core/Log.h"
#include "core/Result.h"
#include "ui/UI_Internal.h"
#include "ui/UI_Record.h"

Control::Control(int32_t controlType)
    : name(nullptr), type(controlType), parent(nullptr), sprite(), hitRect{0, 0, 0, 0},
      previousPosition{0, 0}, position{0, 0}, callback(nullptr), flags(0) {
    std::memset(fullPath, 0, sizeof fullPath);
    std::memset(filePath, 0, sizeof filePath);
}

Control::~Control() = default;

bool Control::LoadCommon(const PanelRecord& record, ControlCallback controlCallback, Control* parentControl) {
    char ownName[PNL_TEXT_WIDTH];
    record.readText(PNL_NAME, PNL_TEXT_WIDTH, ownName);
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

bool Control::Notify(int32_t code, const InputEvent& event) {
    if (!callback) return false;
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

void Control::ShowInactive() { flags |= CF_ENABLED | CF_VISIBLE; }
void Control::Hide() { flags &= ~(CF_VISIBLE | CF_ACTIVE); }
void Control::Enable() { flags |= CF_ENABLED; }
void Control::Disable() { flags &= ~(CF_ENABLED | CF_VISIBLE | CF_ACTIVE); }
void Control::Show() { flags |= CF_ENABLED | CF_VISIBLE | CF_ACTIVE; }
void Control::Deactivate() { flags &= ~CF_ACTIVE; }
void Control::BlockClicks() { flags &= ~CF_CLICKABLE; }
void Control::AllowClicks() { flags |= CF_CLICKABLE; }

bool Control::HitTest(const InputEvent& event) {
    if (!(flags & CF_ACTIVE)) return false;
    const float x = float(event.x);
    const float y = float(event.y);
    const bool over = hitRect.left + position.x < x && x < hitRect.right + position.x &&
                      hitRect.top + position.y < y && y < hitRect.bottom + position.y;
    if (over) flags |= CF_UNDER_POINTER;
    else flags &= ~CF_UNDER_POINTER;
    return over;
}
