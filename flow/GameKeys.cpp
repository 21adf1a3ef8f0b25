// The keys of the screens that need to know the game: Escape takes the way out of
// whatever is open, P the Pause box, Backspace and Ctrl+Z the Cancel move button,
// ← and → turn the pages of Help, and the arrows walk the controls while the board
// takes no keys (a gamepad has no Tab key there).
#include <cstring>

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

// The panel on top: the first of the ways out that shows.
const WayOut* m_gameTopPanel() {
    for (const WayOut& way : WAYS_OUT)
        if (UI_IsControlVisible(way.panel)) return &way;
    return nullptr;
}

bool m_gameEscape(const InputEvent* event) {
    if (m_gameWelcomeShows()) return UI_PressControl("WelcomePanel->CloseButtonSmall", event);
    if (const WayOut* way = m_gameTopPanel()) return UI_PressControl(way->button, event);
    // On the start screen the Exit button ends the program; Escape never does.
    if (UI_IsControlVisible("StartPanel") || UI_IsControlVisible("HighScoreInboxPanel")) return false;
    return UI_PressControl("MainPanel->MainExitButton", event);
}

// Each press is one move undone, at 20 points: the key's repeat undoes nothing.
bool m_gameCancelMoveKey(const InputEvent* event) {
    bool ctrl = IN_IsKeyDown(CTRL);
    bool undo = (event->code == BACKSPACE && !ctrl) || (event->code == 'Z' && ctrl);
    return undo && !event->repeat && UI_PressControl("MainPanel->CancelMoveButton", event);
}

}  // namespace

bool m_gameScreenKeys(const InputEvent* event) {
    if (event->kind != INPUT_PRESS || event->device != DEVICE_KEYBOARD) return false;
    if (m_gameCancelMoveKey(event)) return true;
    if (IN_IsKeyDown(CTRL)) return false;
    switch (event->code) {
        case ESCAPE: return m_gameEscape(event);
        case 'P':
        case PAUSE: return UI_PressControl("MainPanel->PauseCheckbox", event);
        default: break;
    }
    if (BI_TakesKeys()) return false;
    const WayOut* top = m_gameTopPanel();
    // At the first or last page the button is blocked and the key does nothing.
    if (top && std::strcmp(top->panel, "HelpPanel") == 0 && (event->code == LEFT || event->code == RIGHT)) {
        UI_PressControl(event->code == LEFT ? "HelpPanel->MinusButton" : "HelpPanel->PlusButton", event);
        return true;
    }
    switch (event->code) {
        case LEFT:
        case UP: return UI_FocusPrevious();
        case RIGHT:
        case DOWN: return UI_FocusNext();
        default: return false;
    }
}
