// The keyboard focus: which control the keys press, and the ring that shows it.
#include <cstdlib>
#include <cstring>

#include "core/Result.h"
#include "graphics/GS_Main.h"
#include "ui/UI_Button.h"
#include "ui/UI_Checkbox.h"
#include "ui/UI_Internal.h"
#include "ui/UI_Slider.h"

namespace {

const float g_ringGap = 3.0f;   // between the control's edge and the ring's outer edge
const int32_t g_sameLine = 16;  // controls whose tops differ by less share a line
const int32_t g_pageSteps = 10;
enum { RING_ALONG = 0, RING_UPRIGHT = 1 };

// Holds the address of a table slot rather than of a control, so once the control is released and
// its slot emptied, UI_ControlOf reads it as none.
ControlHandle g_focus = nullptr;
ControlHandle g_first = nullptr;  // where the first Tab goes, while it can be clicked
bool g_shown = true;
Sprite g_ring = nullptr;
// Set at the first attempt whether or not it succeeded, so a ring sprite that fails to load is not
// tried again every frame; m_uiReleaseFocus clears it.
bool g_ringTried = false;

bool m_uiFocusable(const Control* c) {
    if (c->type != CT_BUTTON && c->type != CT_CHECKBOX && c->type != CT_SLIDER) return false;
    // A slider's handle moves with its slider, which takes the focus instead.
    if (c->parent && c->parent->type == CT_SLIDER) return false;
    // Comparing the masked flags with the whole mask demands all four bits; a plain non-zero test
    // would let a control through with just one. The global click lock makes every control
    // unfocusable at once.
    const uint32_t needed = CF_ENABLED | CF_VISIBLE | CF_ACTIVE | CF_CLICKABLE;
    return (c->flags & needed) == needed && m_uiClicksUnlocked();
}

// The hit rectangle is relative to the control's position, so the two are added before truncating.
int32_t m_uiTop(const Control* c) { return m_uiTruncate(c->position.y + c->hitRect.top); }
int32_t m_uiLeft(const Control* c) { return m_uiTruncate(c->position.x + c->hitRect.left); }

bool m_uiReadsBefore(const Control* a, const Control* b) {
    // Tops at 100 and 110 differ by 10, less than 16, so the left edges decide; tops at 100 and
    // 116 are already separate lines and the smaller top comes first.
    if (std::abs(m_uiTop(a) - m_uiTop(b)) >= g_sameLine) return m_uiTop(a) < m_uiTop(b);
    return m_uiLeft(a) < m_uiLeft(b);
}

// The focusable controls in reading order; returns how many.
int32_t m_uiFocusOrder(ControlHandle (&order)[UI_MAX_CONTROLS]) {
    int32_t count = 0;
    for (int32_t i = 0; i < UI_MAX_CONTROLS; ++i) {
        ControlHandle slot = m_uiSlot(i);
        if (!*slot || !m_uiFocusable(*slot)) continue;
        // Insertion sort: the new slot starts at the end and moves forward past the entries it
        // reads before. The comparison is strict, so controls at the same place keep their table
        // order.
        int32_t at = count++;
        while (at > 0 && m_uiReadsBefore(*slot, *order[at - 1])) {
            order[at] = order[at - 1];
            --at;
        }
        order[at] = slot;
    }
    return count;
}

// A control that can no longer be clicked (its screen closed, its game ended) loses the
// focus for good: the ring does not come back to it when it is shown again.
Control* m_uiFocused() {
    // The check also clears g_focus, so even a plain query such as UI_GetFocus can end the focus.
    Control* c = UI_ControlOf(g_focus);
    if (c && m_uiFocusable(c)) return c;
    g_focus = nullptr;
    return nullptr;
}

bool m_uiMoveFocus(int32_t step) {
    ControlHandle order[UI_MAX_CONTROLS];
    int32_t count = m_uiFocusOrder(order);
    if (count == 0) {
        g_focus = nullptr;
        return false;
    }
    const Control* first = UI_ControlOf(g_first);
    // The preferred first control counts just for a forward step with nothing focused; a backward
    // step then starts at the last control in reading order.
    if (!m_uiFocused() && step > 0 && first && m_uiFocusable(first)) {
        g_focus = g_first;
        return true;
    }
    int32_t at = -1;
    // With nothing focused the loop ends before its first comparison and at stays -1.
    for (int32_t i = 0; i < count && m_uiFocused(); ++i)
        if (order[i] == g_focus) at = i;
    // These starting points make the step below land on an end of the order. With 5 controls,
    // forward gives (4 + 1 + 5) % 5 = 0 and backward (0 - 1 + 5) % 5 = 4. Adding count keeps the
    // dividend from going negative, which would give a negative index.
    if (at < 0) at = step > 0 ? count - 1 : 0;
    g_focus = order[(at + step + count) % count];
    return true;
}

// The type field selects the cast, so it has to agree with the class that was built. A slider has
// nothing to press and gives false.
bool m_uiPress(Control* c, const InputEvent& event) {
    if (c->type == CT_BUTTON) {
        static_cast<Button*>(c)->PressByKey(event);
        return true;
    }
    if (c->type == CT_CHECKBOX) {
        static_cast<Checkbox*>(c)->ToggleByKey(event);
        return true;
    }
    return false;
}

bool m_uiStepSlider(int32_t steps, const InputEvent& event) {
    Control* c = m_uiFocused();
    if (!c || c->type != CT_SLIDER) return false;
    static_cast<Slider*>(c)->StepByKey(steps, event);
    return true;
}

// Tiles laid along one edge; the last one is pulled back so none sticks out.
void m_uiRingEdge(int32_t cell, float x, float y, float length, bool along) {
    GS_SetSpriteCell(g_ring, cell);
    GS_SetSpritePosition(g_ring, 0.0f, 0.0f);
    ScreenVertex quad[4];
    GS_GetSpriteQuad(g_ring, quad);
    // With the sprite placed at the origin, the coordinates of corner 3 are the tile's width and
    // height.
    const float tile = along ? quad[3].x : quad[3].y;
    // A tile without size would never advance the loop below.
    if (tile <= 0.0f) return;
    for (float done = 0.0f; done < length; done += tile) {
        // For a length of 100 and tiles of 32 the tiles start at 0, 32 and 64; the fourth would
        // end at 128, so it starts at 68 and overlaps the third.
        const float at = done + tile > length ? length - tile : done;
        GS_SetSpritePosition(g_ring, along ? x + at : x, along ? y : y + at);
        GS_DrawSprite(g_ring);
    }
}

}  // namespace

bool m_uiFocusReceiver(const InputEvent* event) {
    if (event->device == DEVICE_MOUSE && event->kind == INPUT_MOVE) g_shown = false;
    if (event->device != DEVICE_KEYBOARD || event->kind != INPUT_PRESS) return false;
    // Any key press shows the ring again, even one that does nothing below, and this happens
    // before the foreground test.
    g_shown = true;
    if (!GS_IsForeground()) return false;
    switch (event->code) {
        case TAB: return m_uiMoveFocus(IN_IsKeyDown(SHIFT) ? -1 : 1);
        case RETURN:
        case SPACE: {
            // False when nothing has the focus or when the focused control is a slider.
            Control* c = m_uiFocused();
            return c && m_uiPress(c, *event);
        }
        case LEFT: return m_uiStepSlider(-1, *event);
        case RIGHT: return m_uiStepSlider(1, *event);
        case PAGE_UP: return m_uiStepSlider(g_pageSteps, *event);
        case PAGE_DOWN: return m_uiStepSlider(-g_pageSteps, *event);
        default: return false;
    }
}

void m_uiDrawFocus() {
    const Control* c = m_uiFocused();
    if (!c || !g_shown) return;
    if (!g_ringTried) {
        g_ringTried = true;
        GS_LoadSprite("FocusRing.spr", &g_ring);
    }
    if (!GS_IsSpriteLoaded(g_ring)) return;
    // Its own colours whatever the brightness or tint of the screen.
    GS_SetSpriteBrightness(g_ring, 255);
    ScreenVertex across[4];
    GS_SetSpriteCell(g_ring, RING_ALONG);
    GS_SetSpritePosition(g_ring, 0.0f, 0.0f);
    GS_GetSpriteQuad(g_ring, across);
    // The height of the horizontal tile is taken as the ring's thickness and places both the right
    // and the bottom edge.
    const float band = across[3].y;
    const float left = c->position.x - g_ringGap, top = c->position.y - g_ringGap;
    // The gap counts on both sides: a sprite 100 wide at x = 50 gets a ring from 47 to 153.
    const float width = float(GS_GetSpriteWidth(c->sprite)) + 2 * g_ringGap;
    const float height = float(GS_GetSpriteHeight(c->sprite)) + 2 * g_ringGap;
    m_uiRingEdge(RING_UPRIGHT, left, top, height, false);
    m_uiRingEdge(RING_UPRIGHT, left + width - band, top, height, false);
    m_uiRingEdge(RING_ALONG, left, top, width, true);
    m_uiRingEdge(RING_ALONG, left, top + height - band, width, true);
}

// Puts the state back to its initial values, so the ring sprite is loaded afresh if the toolkit is
// started again.
void m_uiReleaseFocus() {
    g_focus = nullptr;
    g_first = nullptr;
    g_shown = true;
    if (g_ring) GS_ReleaseSprite(&g_ring);
    g_ring = nullptr;
    g_ringTried = false;
}

bool UI_FocusNext() { return m_uiMoveFocus(1); }
bool UI_FocusPrevious() { return m_uiMoveFocus(-1); }
ControlHandle UI_GetFocus() { return m_uiFocused() ? g_focus : nullptr; }
bool UI_IsFocusShown() { return g_shown; }
// Compares the control itself instead of asking m_uiFocused, so hiding some other control leaves
// the focus as it is.
void m_uiFocusLost(const Control* c) {
    if (c && UI_ControlOf(g_focus) == c) g_focus = nullptr;
}

void UI_ClearFocus() { g_focus = nullptr; }
// The path is resolved now, not at the first Tab, so the control has to be loaded already; an
// unknown path leaves no preferred control.
void UI_SetFirstFocus(const char* path) { g_first = path ? UI_FindControl(path) : nullptr; }

// Applies the same test as the focus but leaves the focus where it is.
bool UI_PressControl(const char* path, const InputEvent* event) {
    Control* c = UI_ControlOf(UI_FindControl(path));
    return c && event && m_uiFocusable(c) && m_uiPress(c, *event);
}

bool UI_IsControlAimedAt(const char* path) {
    const Control* c = UI_ControlOf(UI_FindControl(path));
    if (!c || !m_uiFocusable(c)) return false;
    return (c->flags & CF_UNDER_POINTER) || (UI_IsFocusShown() && m_uiFocused() == c);
}
