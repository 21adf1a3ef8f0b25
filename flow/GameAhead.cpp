// The screen one click away, held ahead while the pointer or the keyboard's focus is on the
// control that opens it: its larger pictures decode on the workers meanwhile (GS_HoldAhead),
// so the click costs no frame. Only that one screen is held: holding every screen one step
// away would keep tens of megabytes of pixels that are mostly never shown.
#include <cstring>

#include "flow/FlowState.h"
#include "graphics/GS_Sprite.h"
#include "ui/UI_Main.h"

namespace {

struct Opener {
    const char* control;
    const char* shows[2];  // the panels its click shows
};

const Opener OPENERS[] = {
    {"WelcomePanel->CloseButtonSmall", {"StartPanel", "LogoPanel"}},
    {"MainPanel->OptionsButton", {"OptionsPanel"}},
    {"MainPanel->HelpButton", {"HelpPanel"}},
    {"MainPanel->MainExitButton", {"ExitPanel"}},
    {"LogoPanel->CreditsButton", {"CreditsPanel"}},
    {"OptionsPanel->HighScoreButton", {"HighScoreTablePanel"}},
    {"OptionsPanel->CloseButtonSmall", {"StartPanel", "LogoPanel"}},
    {"HighScoreTablePanel->CloseHighscoresButton", {"OptionsPanel", "StartPanel"}},
    {"HelpPanel->HelpCloseButton", {"StartPanel"}},
    {"HelpPanel->PlusButton", {"HelpPanel->HelpTextPanel"}},
    {"HelpPanel->MinusButton", {"HelpPanel->HelpTextPanel"}},
    {"CreditsPanel->CloseCreditsButton", {"StartPanel"}},
    {"ExitPanel->EndGameButton", {"StartPanel", "LogoPanel"}},
};

const Opener* m_held = nullptr;

bool m_gameIsAimedAt(const char* control) {
    // The welcome panel is loaded on a first run only.
    if (std::strncmp(control, "WelcomePanel->", 14) == 0 && !m_gameWelcomeShows()) return false;
    return UI_IsControlAimedAt(control);
}

const Opener* m_gameAimedOpener() {
    for (const Opener& opener : OPENERS)
        if (m_gameIsAimedAt(opener.control)) return &opener;
    return nullptr;
}

}  // namespace

void m_gameHoldNextScreenAhead() {
    const Opener* aimed = m_gameAimedOpener();
    if (aimed == m_held) return;
    m_held = aimed;
    Sprite sprites[GS_SPRITE_SLOTS];
    int32_t count = 0;
    if (aimed)
        for (const char* panel : aimed->shows)
            if (panel) count += UI_GetSprites(panel, sprites + count, GS_SPRITE_SLOTS - count);
    GS_HoldAhead(sprites, count);
}

void m_gameLetGoNextScreen() {
    m_held = nullptr;
    GS_HoldAhead(nullptr, 0);
}
