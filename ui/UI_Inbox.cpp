/*
 * Keeps typed text as a character buffer plus a count, drawn over the background Outbox loads.
 * Bytes from length onwards stay zero, so typing needs no new terminator.
 */
#include "ui/UI_Inbox.h"

#include <cstring>

Inbox::Inbox() : Outbox(CT_INBOX), length(0), maxLength(10) { std::memset(text, 0, sizeof text); }

void Inbox::Draw() {
    if (!(flags & CF_VISIBLE)) return;
    DrawBackground();
    if (flags & CF_ACTIVE) GS_RenderText(font, text, textRect);
}

void Inbox::SetText(const char* newText) {
    std::memset(text, 0, sizeof text);
    // strncpy adds no terminator at 100 characters; the cleared 101st byte ends the string.
    std::strncpy(text, newText, UI_TEXT_LENGTH);
    length = int32_t(std::strlen(text));
}

bool Inbox::HandleInput(const InputEvent& event) {
    if (!(flags & CF_ACTIVE) || event.kind != INPUT_PRESS) return false;
    const int32_t code = event.code;
    const bool letter = code >= 'A' && code <= 'Z';
    const bool digit = code >= '0' && code <= '9';
    if (letter || digit) {
        // With maxLength 10 the tenth character passes (9 + 1 = 10) and the eleventh is refused.
        // The second test protects the final zero when maxLength exceeds 100.
        if (length + 1 > maxLength || length >= UI_TEXT_LENGTH) return false;
        text[length++] = char(letter && !IN_IsKeyDown(SHIFT) ? code - 'A' + 'a' : code);
        return true;
    }
    if (code == BACKSPACE) {
        if (length > 0) text[--length] = 0;
        else text[0] = 0;
        return true;
    }
    return false;
}
