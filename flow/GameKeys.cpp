// The keys of the screens that need to know the game: Escape takes the way out of
// whatever is open, P the Pause box, and the arrows walk the controls while the
// board takes no keys (a gamepad has no Tab key there).
#include "board/BI_Main.h"
#include "flow/FlowState.h"
#include "input/Input.h"
#include "ui/UI_Main.h"

namespace {

struct WayOut {
    const char* panel;
    const char* button;
};

// The panels that open over the others, each with the button that closes it.
const WayOut WAYS_OUT[] = {
    {"ExitPanel", "ExitPanel->CancelExitButton"},
    {"HighScoreTablePanel", "HighScoreTablePanel->CloseHighscoresButton"},
    {"OptionsPanel", "OptionsPanel->CloseButtonSmall"},
    {"HelpPanel", "HelpPanel->HelpCloseButton"},
    {"CreditsPanel", "CreditsPanel->CloseCreditsButton"},
};

bool m_gameEscape(const InputEvent* event) {
    if (m_gameWelcomeShows()) return UI_PressControl("WelcomePanel->CloseButtonSmall", event);
    for (const WayOut& way : WAYS_OUT)
        if (UI_IsControlVisible(way.panel)) return UI_PressControl(way.button, event);
    // On the start screen the Exit button ends the program; Escape never does.
    if (UI_IsControlVisible("StartPanel") || UI_IsControlVisible("HighScoreInboxPanel")) return false;
    return UI_PressControl("MainPanel->MainExitButton", event);
}

}  // namespace

bool m_gameScreenKeys(const InputEvent* event) {
    if (event->kind != INPUT_PRESS || event->device != DEVICE_KEYBOARD || IN_IsKeyDown(CTRL)) return false;
    switch (event->code) {
    case ESCAPE: return m_gameEscape(event);
    case 'P':
    case PAUSE: return UI_PressControl("MainPanel->PauseCheckbox", event);
    default: break;
    }
    if (BI_TakesKeys()) return false;
    switch (event->code) {
    case LEFT:
    case UP: return UI_FocusPrevious();
    case RIGHT:
    case DOWN: return UI_FocusNext();
    default: return false;
    }
}
