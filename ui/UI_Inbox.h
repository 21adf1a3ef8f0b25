#pragma once
// A text box that takes typed letters and digits, wherever the pointer is.
#include "ui/UI_Outbox.h"

enum : int32_t { UI_TEXT_LENGTH = 100 };

class Inbox : public Outbox {
public:
    Inbox();
    void Draw() override;
    bool HandleInput(const InputEvent& event) override;

    // Cut to 100 characters; the maximum length is not applied.
    void SetText(const char* newText);

    int32_t length;
    int32_t maxLength;
    char text[UI_TEXT_LENGTH + 1];
};
