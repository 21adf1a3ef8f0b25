// Operations the game calls on controls by path or by panel handle.
#include <cstring>

#include "core/Result.h"
#include "ui/UI_Checkbox.h"
#include "ui/UI_Inbox.h"
#include "ui/UI_Internal.h"
#include "ui/UI_Main.h"
#include "ui/UI_Outbox.h"
#include "ui/UI_Slider.h"

namespace {

// Three bytes longer than an Inbox text with its terminator; UI_GetText relies on those bytes
// staying zero.
char g_textBuffer[104];

// The control at the path if it is of the wanted class (Inbox counts as an Outbox).
template <typename Class>
Class* m_uiFindOfClass(const char* path, int32_t type) {
    // Class and type have to name the same control class, since the cast below rests on the type
    // field alone. The exception for text boxes works one way: an Inbox passes as an Outbox, but
    // an Outbox is refused where an Inbox is wanted.
    Control* control = UI_ControlOf(UI_FindControl(path));
    if (!control) return nullptr;
    const bool fits = control->type == type || (type == CT_OUTBOX && control->type == CT_INBOX);
    return fits ? static_cast<Class*>(control) : nullptr;
}

}  // namespace

void UI_ShowControl(const char* path) {
    // UI_FindControl has already logged a path that matches nothing, so a missing control is
    // passed over without a second message.
    if (Control* control = UI_ControlOf(UI_FindControl(path))) control->Show();
}

void UI_ShowControlInactive(const char* path) {
    if (Control* control = UI_ControlOf(UI_FindControl(path))) control->ShowInactive();
}

void UI_HideControl(const char* path) {
    if (Control* control = UI_ControlOf(UI_FindControl(path))) control->Hide();
}

void UI_BlockClicks(const char* path) {
    if (Control* control = UI_ControlOf(UI_FindControl(path))) control->BlockClicks();
}

void UI_AllowClicks(const char* path) {
    if (Control* control = UI_ControlOf(UI_FindControl(path))) control->AllowClicks();
}

bool UI_IsControlVisible(const char* path) {
    Control* control = UI_ControlOf(UI_FindControl(path));
    // Reads the control's own flag; its parents are not consulted.
    return control && (control->flags & CF_VISIBLE);
}

int32_t UI_GetSprites(const char* path, Sprite* sprites, int32_t room) {
    Control* within = UI_ControlOf(UI_FindControl(path));
    int32_t count = 0;
    // A path that names nothing leaves within null, so the loop does not run and the answer is 0.
    for (int32_t i = 0; within && i < UI_MAX_CONTROLS && count < room; ++i) {
        Control* control = UI_ControlOf(m_uiSlot(i));
        // Controls without a sprite are skipped and use up no room.
        if (!control || !control->sprite) continue;
        // Climbs from the control itself through its parents, so the named control matches at the
        // first step and its descendants after one step per level.
        for (const Control* up = control; up; up = up->parent)
            if (up == within) {
                sprites[count++] = control->sprite;
                break;
            }
    }
    return count;
}

// Unlike the neighbouring setters, this one reports a missing control to the caller.
int32_t UI_SetCallback(const char* path, ControlCallback callback) {
    Control* control = UI_ControlOf(UI_FindControl(path));
    if (!control) return RESULT_FAILED;
    control->callback = callback;
    return RESULT_OK;
}

void UI_SetPosition(const char* path, float x, float y) {
    if (Control* control = UI_ControlOf(UI_FindControl(path))) control->SetPosition(x, y);
}

void UI_MoveControl(const char* path, float dx, float dy) {
    if (Control* control = UI_ControlOf(UI_FindControl(path))) control->MoveBy(dx, dy);
}

void UI_Check(const char* path) {
    if (Checkbox* box = m_uiFindOfClass<Checkbox>(path, CT_CHECKBOX)) box->SetChecked(true);
}

void UI_Uncheck(const char* path) {
    if (Checkbox* box = m_uiFindOfClass<Checkbox>(path, CT_CHECKBOX)) box->SetChecked(false);
}

void UI_SetNumberSource(const char* path, int32_t* source) {
    // The box keeps the pointer, not the number, so the integer must stay alive as long as the box
    // may read it. An Inbox is accepted here as well.
    if (Outbox* box = m_uiFindOfClass<Outbox>(path, CT_OUTBOX)) box->numberSource = source;
}

void UI_SetText(const char* path, const char* text) {
    if (Inbox* box = m_uiFindOfClass<Inbox>(path, CT_INBOX)) box->SetText(text);
}

const char* UI_GetText(const char* path) {
    // Clearing first gives an empty string when there is no such Inbox, and ends the copy with
    // zeros even if the text fills its whole array. The buffer is shared: the next call overwrites
    // the text returned by this one.
    std::memset(g_textBuffer, 0, sizeof g_textBuffer);
    if (Inbox* box = m_uiFindOfClass<Inbox>(path, CT_INBOX)) std::memcpy(g_textBuffer, box->text, sizeof box->text);
    return g_textBuffer;
}

void UI_SetMaxLength(const char* path, int32_t count) {
    // Stores the limit and leaves text already in the box uncut.
    if (Inbox* box = m_uiFindOfClass<Inbox>(path, CT_INBOX)) box->maxLength = count;
}

int32_t UI_GetValue(const char* path) {
    Slider* slider = m_uiFindOfClass<Slider>(path, CT_SLIDER);
    // A missing slider gives 0, which looks the same as a slider standing at 0.
    return slider ? slider->value : 0;
}

void UI_SetValue(const char* path, int32_t value) {
    if (Slider* slider = m_uiFindOfClass<Slider>(path, CT_SLIDER)) slider->SetValue(value);
}

void UI_SetMaximum(const char* path, int32_t maximum) {
    // Stores the new maximum without touching the current value.
    if (Slider* slider = m_uiFindOfClass<Slider>(path, CT_SLIDER)) slider->maximum = maximum;
}

void UI_ShowPanel(ControlHandle handle) {
    // No path lookup takes place, so a null handle or an emptied slot is passed over without a log
    // line.
    if (Control* control = UI_ControlOf(handle)) control->Show();
}

void UI_HidePanel(ControlHandle handle) {
    if (Control* control = UI_ControlOf(handle)) control->Hide();
}

bool UI_IsPanelVisible(ControlHandle handle) {
    Control* control = UI_ControlOf(handle);
    return control && (control->flags & CF_VISIBLE);
}
