/*
 * Shows an integer as text in a rectangle, with an optional picture behind it, and is the base for
 * Inbox. Loading takes the common fields, the rectangle, the sprite and the font in that order,
 * and gives back the sprite if the font fails. The rectangle is kept in picture coordinates apart
 * from the control's position, so each move has to shift both.
 */
#include "ui/UI_Outbox.h"

#include "core/Log.h"
#include "core/Result.h"
#include "ui/UI_Internal.h"
#include "ui/UI_Record.h"

Outbox::Outbox() : Outbox(CT_OUTBOX) {}

Outbox::Outbox(int32_t controlType) : Control(controlType), font(), textRect{0, 0, 0, 0}, numberSource(nullptr) {}

bool Outbox::LoadTextBox(const PanelRecord& record, ControlCallback controlCallback, Control* parentControl) {
    if (!LoadCommon(record, PNL_TEXTBOX_SIZE, controlCallback, parentControl)) return false;
    textRect.left = record.readInt(PNL_TEXT_RECT);
    textRect.top = record.readInt(PNL_TEXT_RECT + 4);
    textRect.right = record.readInt(PNL_TEXT_RECT + 8);
    textRect.bottom = record.readInt(PNL_TEXT_RECT + 12);
    // The name has 12 letters; 13 takes in the terminating zero, so a longer sprite name that
    // starts the same way is not mistaken for it.
    const bool background = !record.fieldEquals(PNL_SPRITE, "NoBackground", 13);
    if (background && !LoadSprite(record, "loading sprite \"%s\" failed\n")) return false;
    if (GS_LoadFont("GameFont.png", "GameFont.dat", &font) != RESULT_OK) {
        LOG_Write(LOG_ERROR | LOG_FILE, "loading font for panel \"%s\" failed\n", fullPath);
        // UI_Load deletes a control whose Load failed without calling Release, so the sprite has
        // to go here.
        GS_ReleaseSprite(&sprite);
        return false;
    }
    return true;
}

int32_t Outbox::Load(const PanelRecord& record, ControlCallback controlCallback, Control* parentControl) {
    return LoadTextBox(record, controlCallback, parentControl) ? FinishLoad(record) : RESULT_FAILED;
}

void Outbox::Release() {
    // A control that never finished loading was not counted, so it must not lower the count.
    if (!(flags & CF_LOADED)) return;
    GS_ReleaseSprite(&sprite);
    GS_ReleaseFont(&font);
    m_uiCountLoaded(-1);
}

void Outbox::DrawBackground() {
    // The sprite is null for a box loaded with "NoBackground".
    if (sprite) DrawSpriteAtPosition();
}

void Outbox::Draw() {
    if (!(flags & CF_VISIBLE)) return;
    DrawBackground();
    if ((flags & CF_ACTIVE) && numberSource) GS_RenderNumber(font, *numberSource, textRect);
}

// The text rectangle follows in whole pixels; the sprite is placed at once.
void Outbox::moveText(float dx, float dy) {
    // Fractions are dropped towards zero: 2.7 shifts the text by 2 and -2.7 by -2.
    const int32_t x = m_uiTruncate(dx);
    const int32_t y = m_uiTruncate(dy);
    textRect.left = m_uiAddWrapping(textRect.left, x);
    textRect.right = m_uiAddWrapping(textRect.right, x);
    textRect.top = m_uiAddWrapping(textRect.top, y);
    textRect.bottom = m_uiAddWrapping(textRect.bottom, y);
    if (sprite) GS_SetSpritePosition(sprite, position.x, position.y);
}

void Outbox::SetPosition(float x, float y) {
    // The base call comes first: moveText places the sprite at position, and the shift is measured
    // from previousPosition as that call leaves it.
    Control::SetPosition(x, y);
    moveText(x - previousPosition.x, y - previousPosition.y);
}

void Outbox::MoveBy(float dx, float dy) {
    Control::MoveBy(dx, dy);
    moveText(dx, dy);
}

bool Outbox::HandleInput(const InputEvent&) { return false; }
