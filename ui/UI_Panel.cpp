/*
 * Loads a picture together with the controls its file names, then passes operations to them
 * through forEachChild. Each child is an ordinary control in the shared table, reached through a
 * handle, so it may be released on its own and is then skipped. Input is not passed on, because
 * the table walk offers events to the children directly. Loading is all or nothing: one failing
 * child undoes those before it.
 */
#include "ui/UI_Panel.h"

#include "core/Log.h"
#include "core/Result.h"
#include "ui/UI_Internal.h"
#include "ui/UI_Record.h"

Panel::Panel() : Control(CT_PANEL), children(), childCount(0) {}

template <typename Operation>
void Panel::forEachChild(Operation operation) {
    for (int32_t i = 0; i < childCount; ++i)
        if (Control* child = UI_ControlOf(children[i])) operation(child);
}

int32_t Panel::Load(const PanelRecord& record, ControlCallback controlCallback, Control* parentControl) {
    // A file too short for the count reads it as 0 and fails on its size below.
    const uint32_t count = uint32_t(record.readInt(PNL_CHILD_COUNT));
    if (count > UI_MAX_CHILDREN) {
        LOG_Write(LOG_ERROR | LOG_FILE, "panel file \"%s\" has %u children, at most 15 fit\n", filePath, count);
        return RESULT_FAILED;
    }
    // The required size grows with the count: three children need the name list's offset plus
    // three text widths.
    if (!LoadCommon(record, PNL_NAME_LIST + PNL_TEXT_WIDTH * count, controlCallback, parentControl))
        return RESULT_FAILED;

    childCount = int32_t(count);
    if (!LoadSprite(record, "loading sprite \"%s\" failed\n")) return RESULT_FAILED;
    for (int32_t i = 0; i < childCount; ++i) {
        char childFile[PNL_TEXT_WIDTH];
        record.readText(PNL_NAME_LIST + PNL_TEXT_WIDTH * uint32_t(i), PNL_TEXT_WIDTH, childFile);
        // Children start without a callback and with this panel as parent. The handle is written
        // on success only, so a failed entry stays null.
        if (UI_LoadNamingBadVersion(childFile, &children[i], nullptr, this) == RESULT_OK) continue;
        // If the third child fails (i = 2), children 0 and 1 are released, then the sprite;
        // UI_Load deletes the panel itself.
        for (int32_t j = 0; j < i; ++j) UI_Release(&children[j]);
        GS_ReleaseSprite(&sprite);
        return RESULT_FAILED;
    }
    return FinishLoad(record);
}

void Panel::Release() {
    if (!(flags & CF_LOADED)) return;
    // UI_Release also copes with a child whose slot was emptied earlier.
    for (int32_t i = 0; i < childCount; ++i)
        if (children[i]) UI_Release(&children[i]);
    GS_ReleaseSprite(&sprite);
    m_uiCountLoaded(-1);
}

void Panel::Draw() {
    if (!(flags & CF_VISIBLE)) return;
    DrawSpriteAtPosition();
    forEachChild([](Control* child) { child->Draw(); });
}

void Panel::SetPosition(float x, float y) {
    Control::SetPosition(x, y);
    // The children get the panel's shift, not its new position, which keeps their offsets: a panel
    // going from 100 to 130 moves each child by 30.
    const float dx = position.x - previousPosition.x;
    const float dy = position.y - previousPosition.y;
    forEachChild([=](Control* child) { child->MoveBy(dx, dy); });
}

void Panel::MoveBy(float dx, float dy) {
    Control::MoveBy(dx, dy);
    forEachChild([=](Control* child) { child->MoveBy(dx, dy); });
}

void Panel::ShowInactive() {
    Control::ShowInactive();
    forEachChild([](Control* child) { child->ShowInactive(); });
}

void Panel::Hide() {
    Control::Hide();
    forEachChild([](Control* child) { child->Hide(); });
}

void Panel::Enable() {
    Control::Enable();
    forEachChild([](Control* child) { child->Enable(); });
}

void Panel::Disable() {
    Control::Disable();
    forEachChild([](Control* child) { child->Disable(); });
}

void Panel::Show() {
    Control::Show();
    forEachChild([](Control* child) {
        // A disabled child is left as it is, unlike in ShowInactive, which reaches the children
        // whether enabled or not.
        if (child->flags & CF_ENABLED) child->Show();
    });
    // Buttons that appear under a resting pointer light up at once.
    m_uiReplayPointerMove();
}

void Panel::Deactivate() {
    Control::Deactivate();
    forEachChild([](Control* child) { child->Deactivate(); });
}

void Panel::BlockClicks() {
    Control::BlockClicks();
    forEachChild([](Control* child) { child->BlockClicks(); });
}

void Panel::AllowClicks() {
    Control::AllowClicks();
    forEachChild([](Control* child) { child->AllowClicks(); });
}

bool Panel::HandleInput(const InputEvent& event) {
    // Presses and releases go to the panel's own callback; moves and other events are ignored.
    if (event.kind == INPUT_PRESS) return Notify(NOTICE_PRESS, event);
    if (event.kind == INPUT_RELEASE) return Notify(NOTICE_RELEASE, event);
    return false;
}
