/*
 * Runs a slider whose handle is a separately loaded button drawn on top of the track sprite. Three
 * inputs change the value: key steps, releases on the track beside the handle, and dragging the
 * handle. The handle's place is the slider position plus handleOffset, the settled part, plus
 * dragOffset, the part of a drag still in progress. Key and track steps compute the offset from
 * the value, while a drag computes the value from the offset.
 */
#include "ui/UI_Slider.h"

#include "core/Log.h"
#include "core/Result.h"
#include "ui/UI_Button.h"
#include "ui/UI_Internal.h"
#include "ui/UI_Record.h"

Slider::Slider()
    : Control(CT_SLIDER), maximum(100), dragOffset(0), handleOffset(0), dragStartX(0), value(0), state(0),
      handle(nullptr), sound(nullptr) {}

// The cast is unchecked and relies on Load rejecting a handle of any other type.
Button* Slider::handleButton() const { return static_cast<Button*>(UI_ControlOf(handle)); }

int32_t Slider::Load(const PanelRecord& record, ControlCallback controlCallback, Control* parentControl) {
    if (!LoadCommon(record, PNL_TWO_NAMES_SIZE, controlCallback, parentControl)) return RESULT_FAILED;
    if (!LoadSprite(record, "loading sprite \"%s\" failed\n")) return RESULT_FAILED;

    char handleFile[PNL_TEXT_WIDTH];
    record.readText(PNL_NAME_LIST, PNL_TEXT_WIDTH, handleFile);
    if (UI_Load(handleFile, &handle, nullptr, this) != RESULT_OK) {
        // Each failure exit from here on gives back what was acquired before it, the handle first
        // and then the track sprite.
        GS_ReleaseSprite(&sprite);
        return RESULT_FAILED;
    }
    // Everything the slider does with its handle assumes a button.
    if ((*handle)->type != CT_BUTTON) {
        LOG_Write(LOG_ERROR | LOG_FILE, "handle of slider \"%s\" is not a button\n", fullPath);
        UI_Release(&handle);
        GS_ReleaseSprite(&sprite);
        return RESULT_FAILED;
    }
    // The second name starts at 168 + 33 = 201 and ends at 234, which is PNL_TWO_NAMES_SIZE.
    const uint32_t soundEntry = PNL_NAME_LIST + PNL_TEXT_WIDTH;
    // The count of 5 includes the terminator, so a name that merely begins with "None" is still
    // loaded. Without a sound the pointer stays null, which Release tests for.
    if (!record.fieldEquals(soundEntry, "None", 5)) {
        char soundName[PNL_TEXT_WIDTH];
        record.readText(soundEntry, PNL_TEXT_WIDTH, soundName);
        if (SS_LoadSound(soundName, &sound) != SOUND_OK) {
            LOG_Write(LOG_ERROR | LOG_FILE, "loading sound \"%s\" failed\n", soundName);
            UI_Release(&handle);
            GS_ReleaseSprite(&sprite);
            return RESULT_FAILED;
        }
    }
    (*handle)->callback = UI_IgnoreNotice;
    return FinishLoad(record);
}

void Slider::Release() {
    // Without CF_LOADED nothing is released and the loaded count is not lowered.
    if (!(flags & CF_LOADED)) return;
    UI_Release(&handle);
    GS_ReleaseSprite(&sprite);
    if (sound) SS_ReleaseSound(&sound);
    m_uiCountLoaded(-1);
}

// Zero or negative when the handle is at least as wide as the track, so callers test the result
// before they divide by it or scale with it.
int32_t Slider::travel() const {
    Button* button = handleButton();
    return GS_GetSpriteWidth(sprite) - (button ? GS_GetSpriteWidth(button->sprite) : 0);
}

void Slider::placeHandle() {
    if (Control* button = UI_ControlOf(handle)) button->SetPosition(position.x + handleOffset + dragOffset, position.y);
}

void Slider::Draw() {
    if (!(flags & CF_VISIBLE)) return;
    DrawSpriteAtPosition();
    // SetValue and track steps change only handleOffset; the button catches up here, before it is
    // drawn.
    placeHandle();
    if (Control* button = UI_ControlOf(handle)) button->Draw();
}

void Slider::SetPosition(float x, float y) {
    // The base class goes first because placeHandle reads position.
    Control::SetPosition(x, y);
    placeHandle();
}

void Slider::MoveBy(float dx, float dy) {
    Control::MoveBy(dx, dy);
    if (Control* button = UI_ControlOf(handle)) button->MoveBy(dx, dy);
}

// The show-and-hide family reaches the handle; the click operations do not.
void Slider::ShowInactive() {
    Control::ShowInactive();
    if (Control* button = UI_ControlOf(handle)) button->ShowInactive();
}

void Slider::Hide() {
    Control::Hide();
    if (Control* button = UI_ControlOf(handle)) button->Hide();
}

void Slider::Enable() {
    Control::Enable();
    if (Control* button = UI_ControlOf(handle)) button->Enable();
}

void Slider::Disable() {
    Control::Disable();
    if (Control* button = UI_ControlOf(handle)) button->Disable();
}

void Slider::Show() {
    Control::Show();
    if (Control* button = UI_ControlOf(handle)) button->Show();
}

void Slider::Deactivate() {
    Control::Deactivate();
    if (Control* button = UI_ControlOf(handle)) button->Deactivate();
}

void Slider::offsetForValue() {
    const int32_t d = travel();
    // With maximum 100 and a travel of 180, value 25 puts the handle at 45. Dividing as floats
    // keeps the fraction that integer division would drop.
    handleOffset = (maximum != 0 && d > 0) ? float(value) / float(maximum) * float(d) : 0.0f;
}

// Does not clamp: the caller keeps newValue within 0 ... maximum, as StepByKey does.
void Slider::SetValue(int32_t newValue) {
    value = newValue;
    offsetForValue();
}

bool Slider::StepByKey(int32_t steps, const InputEvent& event) {
    int32_t target = value + steps;
    if (target > maximum) target = maximum;
    if (target < 0) target = 0;
    SetValue(target);
    // The notice goes out even when clamping left the value as it was.
    return Notify(NOTICE_VALUE_CHANGED, event);
}

void Slider::stepOnTrack(const InputEvent& event) {
    Button* button = handleButton();
    const float x = float(event.x);
    // hitRect is relative to the button's position. With edges at 100 and 120, a release at 121
    // adds one, one at 99 subtracts one, and one in between changes nothing.
    const float left = button->hitRect.left + button->position.x;
    const float width = float(m_uiTruncate(button->hitRect.right - button->hitRect.left));
    // Stepping stays within 0 ... maximum: the difficulty and the volume rely on it.
    if (left + width < x) {
        if (value < maximum) ++value;
    } else if (left > x) {
        if (value > 0) --value;
    }
    offsetForValue();
}

void Slider::dragTo(const InputEvent& event) {
    const float d = float(travel());
    dragOffset = float(event.x - dragStartX);
    if (handleOffset + dragOffset > d) dragOffset = d - handleOffset;
    // This clamp comes last so that a negative travel still leaves the handle at the start.
    if (handleOffset + dragOffset < 0) dragOffset = -handleOffset;
    placeHandle();
    // With travel 180, maximum 100 and handleOffset 90, a drag of 45 gives 135 / 180 * 100 = 75; a
    // drag of 120 is cut to 90 and gives 100.
    if (d > 0) value = m_uiTruncate((dragOffset + handleOffset) / d * float(maximum));
}

bool Slider::HandleInput(const InputEvent& event) {
    Button* button = handleButton();
    if (event.device == DEVICE_KEYBOARD || !button) return false;
    const bool leftButton = event.code == MOUSE_LEFT;
    const bool dragging = state & SLIDER_DRAGGING;

    // The handle sees this press after the slider; a drag is measured from it.
    if (event.kind == INPUT_PRESS && leftButton && !dragging && button->HitTest(event)) dragStartX = event.x;
    if (!(state & SLIDER_TRACK_PRESSED) && event.kind == INPUT_PRESS && leftButton && !dragging && HitTest(event) &&
        !button->HitTest(event)) {
        state |= SLIDER_TRACK_PRESSED;
        return false;
    }
    // Once the track was pressed, every left release on it steps the value.
    if ((state & SLIDER_TRACK_PRESSED) && event.kind == INPUT_RELEASE && leftButton && !dragging && HitTest(event) &&
        !button->HitTest(event)) {
        stepOnTrack(event);
        Notify(NOTICE_VALUE_CHANGED, event);
        return false;
    }

    // The handle gets events after the slider, so this flag still reflects earlier ones.
    const bool handlePressed = button->state & BUTTON_PRESSED;
    if (!handlePressed && !dragging) return false;
    // Every move counts, the first one and one that leaves the slider too, so a fast
    // drag past an end still carries the handle to that end.
    if (handlePressed && event.kind == INPUT_MOVE) {
        dragTo(event);
        Notify(NOTICE_VALUE_CHANGED, event);
    }
    if (!dragging) {
        state |= SLIDER_DRAGGING;
    } else if (!handlePressed || !HitTest(event)) {
        state &= ~SLIDER_DRAGGING;
        // Folding the drag into handleOffset keeps the sum, and so the handle, in place: 90 + 45
        // becomes 135 + 0. Clearing dragOffset alone would throw the handle back to where the drag
        // began.
        handleOffset += dragOffset;
        dragOffset = 0;
    }
    return false;
}
