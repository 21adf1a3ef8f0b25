// What the board asks of the screens round it: the board names no panel, the flow
// decides what each of its moments shows and which controls take clicks.
#include "flow/FlowState.h"
#include "flow/Game.h"
#include "game/GameState.h"
#include "persist/HighScore.h"
#include "persist/Player.h"
#include "ui/UI_Main.h"

namespace {
const char* const PAUSE_BOX = "MainPanel->PauseCheckbox";
const char* const STATS_PANEL = "LevelStatsPanel";

void m_gameShowLevelStats(bool shown, int32_t levelScore, int32_t bonus) {
    DisplayValues& v = m_gameState().values;
    v.levelScore = levelScore;
    v.levelBonus = bonus;
    if (shown != UI_IsControlVisible(STATS_PANEL)) {
        if (shown) UI_ShowControl(STATS_PANEL);
        else UI_HideControl(STATS_PANEL);
    }
}

// The main panel takes clicks again, all but the Pause box in Strategy.
void m_gameLevelChangeEnded() {
    UI_AllowClicks("MainPanel");
    m_gamePauseBoxClicksForMode();
}

void m_gameGameEnded() {
    UI_Uncheck(PAUSE_BOX);
    UI_BlockClicks("MainPanel");
}

void m_gameShowNameEntry() {
    UI_ShowControl("HighScoreInboxPanel");
    const char* name = HS_GetLastName();
    UI_SetText("HighScoreInboxPanel->HighScoreInbox", name ? name : "");
}
}  // namespace

void m_gamePauseBoxClicksForMode() {
    if (GM_GetMode() == MODE_TIMETRIAL) UI_AllowClicks(PAUSE_BOX);
    else UI_BlockClicks(PAUSE_BOX);
}

void m_gameShowStartScreen() {
    UI_ShowControl("StartPanel");
    UI_HideControl("MainPanel->TimeOutbox");
    UI_HideControl("MainPanel->LevelOutbox");
    UI_HideControl("MainPanel->ScoreOutbox");
    UI_HideControl("MainPanel->MovesOutbox");
    UI_HideControl("MainPanel->CancelMoveButton");
    UI_AllowClicks("MainPanel");
    UI_BlockClicks(PAUSE_BOX);
    UI_Uncheck(PAUSE_BOX);
    UI_ShowControl("LogoPanel");
    UI_AllowClicks("LogoPanel->CreditsButton");
}

BI_Hooks m_gameBoardHooks() {
    BI_Hooks hooks{};
    hooks.refreshDisplay = GAME_RefreshDisplay;
    hooks.refreshValues = GAME_RefreshValues;
    hooks.recordLevel = PLR_RecordLevel;
    hooks.isHighScore = HS_IsHighScore;
    hooks.showLevelStats = m_gameShowLevelStats;
    hooks.levelChangeEnded = m_gameLevelChangeEnded;
    hooks.gameEnded = m_gameGameEnded;
    hooks.showNameEntry = m_gameShowNameEntry;
    hooks.showStartScreen = m_gameShowStartScreen;
    return hooks;
}
