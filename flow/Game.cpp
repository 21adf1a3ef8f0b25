/*
 * Brings the game module up and down, and keeps the numbers its screens show current. GAME_Startup
 * takes the difficulty table, key receivers, sounds, player record and panels in turn, then starts
 * a paused level and the board; a failure on the way gives back what was taken. The panels' number
 * boxes are wired to fields of m_flow, which GAME_RefreshDisplay fills from the game state and
 * GAME_SaveSettings reads back for the configuration. GAME_Shutdown acts only after a start that
 * finished.
 */
#include "flow/Game.h"

#include "board/BI_Main.h"
#include "board/BoardHooks.h"
#include "core/Log.h"
#include "core/Result.h"
#include "files/FS_DataFile.h"
#include "files/FS_Entry.h"
#include "flow/FlowState.h"
#include "flow/HighScoreScreen.h"
#include "game/GameState.h"
#include "graphics/GS_Effects.h"
#include "graphics/GS_Main.h"
#include "input/Input.h"
#include "persist/Config.h"
#include "persist/HighScore.h"
#include "persist/Player.h"
#include "platform/PL_Cursor.h"
#include "platform/PL_System.h"
#include "sound/Sound.h"
#include "ui/UI_Control.h"
#include "ui/UI_Main.h"

namespace {
// The named values index both PANEL_FILES and m_panels, so reordering the files means changing
// them too.
enum { PANEL_COUNT = 11, WELCOME_PANEL = 0, START_PANEL = 2, TABLE_PANEL = 6 };
const char* const CANCEL_BUTTON = "MainPanel->CancelMoveButton";
const char* const PANEL_FILES[PANEL_COUNT] = {
    "WelcomePanel.pnl", "MainPanel.pnl",           "StartPanel.pnl",          "ExitPanel.pnl",
    "OptionsPanel.pnl", "HighScoreInboxPanel.pnl", "HighScoreTablePanel.pnl", "LogoPanel.pnl",
    "CreditsPanel.pnl", "HelpPanel.pnl",           "LevelStatsPanel.pnl",
};

FlowState m_flow;
ControlHandle m_panels[PANEL_COUNT];
// Held open from start-up to shutdown: the mapped table handed to GM_SetDifficultyTable belongs to
// this handle and is valid only until it closes.
DataFileHandle m_diffTable = nullptr;
// 0 marks a slot without a receiver.
int32_t m_receiverIds[5];
bool m_started = false;
void (*m_quit)() = nullptr;

bool m_gameFullScreenKey(const InputEvent* event) {
    if (event->kind != INPUT_PRESS || event->code != 'F' || !IN_IsKeyDown(CTRL)) return false;
    if (GS_IsWindowed()) {
        GS_SetWindowed(0);
        UI_Check("OptionsPanel->FullScreenCheckbox");
    } else {
        GS_SetWindowed(1);
        UI_Uncheck("OptionsPanel->FullScreenCheckbox");
    }
    // The new window mode is saved at once rather than waiting for shutdown.
    m_gameSaveNow();
    return false;
}

bool m_gameReloadKey(const InputEvent* event) {
    if (event->kind == INPUT_PRESS && event->code == 'R' && IN_IsKeyDown(CTRL)) UI_ReloadPositions();
    return false;
}

bool m_gameBrightnessKey(const InputEvent* event) {
    // B must be held while plus or minus is pressed; each press moves the brightness by 15.
    if (event->kind != INPUT_PRESS || !IN_IsKeyDown('B')) return false;
    if (event->code == PLUS) GS_ChangeBrightness(15);
    else if (event->code == MINUS) GS_ChangeBrightness(-15);
    return false;
}

// Zeroing each id makes a second call harmless.
void m_gameRemoveReceivers() {
    for (int32_t& id : m_receiverIds) {
        if (id) IN_RemoveReceiver(id);
        id = 0;
    }
}

void m_gameReleaseSounds() {
    SS_ReleaseSound(&m_flow.typingSound);
    SS_ReleaseSound(&m_flow.confirmSound);
}

// The cancel-move button is pressable in a Strategy game whenever a move of the
// level can be undone and the board takes input; otherwise it shows inactive.
// Read from the control itself, since showing its panel makes it active again.
void m_gameUpdateCancelButton() {
    Control* button = UI_ControlOf(UI_FindControl(CANCEL_BUTTON));
    if (!button || !(button->flags & CF_VISIBLE)) return;
    // Moves made in this level: with 20 allowed and 17 left, 3 were made. Undoing needs at least
    // one, and no more than GM_HISTORY_SIZE.
    int32_t made = GM_GetMovesAllowed() - GM_GetMovesLeft();
    bool cancellable = GM_GetMode() == MODE_STRATEGY && GM_IsClockRunning() && !GM_IsPaused() && !GM_IsLevelComplete() &&
                       (BI_GetBoardFlags() & BOARD_INPUT) && made >= 1 && made <= GM_HISTORY_SIZE;
    bool active = button->flags & CF_ACTIVE;
    if (cancellable && !active) UI_ShowControl(CANCEL_BUTTON);
    // Showing it inactive keeps the active bit; only Deactivate takes it away.
    else if (!cancellable && active) button->Deactivate();
}
}  // namespace

FlowState& m_gameState() { return m_flow; }

// The current values go into the configuration first; otherwise CFG_SaveNow would run without
// them.
void m_gameSaveNow() {
    GAME_SaveSettings();
    CFG_SaveNow();
}

void GAME_SetQuitAction(void (*quit)()) { m_quit = quit; }

bool GAME_IsStartPanelVisible() { return UI_IsPanelVisible(m_panels[START_PANEL]); }

int32_t GAME_Startup() {
    if (m_started) return RESULT_OK;
    // Cleared before the sounds load, since their handles live in this structure.
    m_flow = FlowState{};
    uint8_t* table = nullptr;
    // The empty way means FD_OpenFile and always mapping, so on success table holds the entry's
    // bytes.
    if (FD_ReadEntry("Data\\Diff.dat", &m_diffTable, &table, {}, "diff file") != RESULT_OK) return RESULT_FAILED;
    if (GM_SetDifficultyTable(table, FD_GetFileSize(m_diffTable)) != RESULT_OK) {
        FD_CloseFile(m_diffTable);
        return RESULT_FAILED;
    }

    m_receiverIds[0] = IN_AddReceiver(HS_NameEntryReceiver, true);
    m_receiverIds[1] = IN_AddReceiver(m_gameFullScreenKey, true);
    m_receiverIds[2] = IN_AddReceiver(m_gameReloadKey, true);
    m_receiverIds[3] = IN_AddReceiver(m_gameBrightnessKey, true);
    m_receiverIds[4] = IN_AddReceiver(m_gameScreenKeys, true);
    SS_LoadSound("Type.wav", &m_flow.typingSound);
    SS_LoadSound("Activated.wav", &m_flow.confirmSound);

    // Comes before the panels, because GAME_LoadPanels asks PLR_IsFirstRun whether to load and
    // show the welcome panel.
    PLR_Load();

    if (GAME_LoadPanels() != RESULT_OK) {
        FD_CloseFile(m_diffTable);
        m_gameRemoveReceivers();
        m_gameReleaseSounds();
        return RESULT_FAILED;
    }

    // A game that is already running is kept; otherwise a Strategy game is started for the level
    // below to belong to.
    if (!GM_IsRunning()) {
        GM_SetMode(MODE_STRATEGY);
        GM_StartGame();
    }
    GM_StartLevel(100);
    // Paused straight away, since the start or welcome panel is what shows first.
    GM_Pause();

    BI_SetHooks(m_gameBoardHooks());
    BI_Startup();
    BI_Create();

    PL_SetArrowCursor();
    if (!GS_IsWindowed()) UI_Check("OptionsPanel->FullScreenCheckbox");
    // Set only once everything has succeeded, so after a failed start GAME_Shutdown does nothing
    // and GAME_Startup can be tried again.
    m_started = true;
    SS_SetVolume(CFG_GetVolume());
    return RESULT_OK;
}

// Stops at the first panel that fails to load. The handles are cleared beforehand, so one that is
// skipped or not reached stays null.
int32_t GAME_LoadPanels() {
    for (ControlHandle& panel : m_panels) panel = nullptr;
    for (int32_t i = 0; i < PANEL_COUNT; ++i) {
        if (i == WELCOME_PANEL && !PLR_IsFirstRun()) continue;
        if (UI_LoadNamingBadVersion(PANEL_FILES[i], &m_panels[i], UI_IgnoreNotice, nullptr) != RESULT_OK)
            return RESULT_FAILED;
    }
    // The controls are given addresses, not numbers; m_flow lasts as long as the program, so the
    // pointers stay good while its fields change.
    DisplayValues& v = m_flow.values;
    UI_SetNumberSource("MainPanel->LevelOutbox", &v.levelShown);
    UI_SetNumberSource("MainPanel->ScoreOutbox", &v.score);
    UI_SetNumberSource("MainPanel->TimeOutbox", &v.timeLeft);
    UI_SetNumberSource("MainPanel->MovesOutbox", &v.movesLeft);
    UI_SetNumberSource("StartPanel->DifficultyOutbox", &v.difficulty);
    UI_SetNumberSource("OptionsPanel->SoundVolumeOutbox", &v.volume);
    UI_SetNumberSource("LevelStatsPanel->LevelStatsOutbox1", &v.levelScore);
    UI_SetNumberSource("LevelStatsPanel->LevelStatsOutbox2", &v.levelBonus);
    UI_SetMaximum("StartPanel->DifficultySlider", 99);
    UI_SetMaximum("OptionsPanel->SoundVolumeSlider", 100);

    m_gameSetUpPanels();

    UI_AllowClicks("MainPanel");
    UI_BlockClicks("MainPanel->PauseCheckbox");
    UI_AllowClicks("LogoPanel");
    UI_ShowControl(PLR_IsFirstRun() ? "WelcomePanel" : "StartPanel");
    // The greeting's own button comes before the title's Credits above it.
    if (PLR_IsFirstRun()) UI_SetFirstFocus("WelcomePanel->CloseButtonSmall");
    return RESULT_OK;
}

// Which numbers follow the game depends on its state. During play all of them do; once the level
// is complete only the moves are still copied, so score and time stand still until
// GAME_RefreshValues is called. When the game is over, time and moves are copied but the score and
// level keep their last values.
void GAME_RefreshDisplay() {
    DisplayValues& v = m_flow.values;
    bool over = GM_IsGameOver(), complete = GM_IsLevelComplete();
    if (GM_IsRunning() && !over && !complete) {
        v.levelShown = GM_GetLevelsPlayed();
        GAME_RefreshValues();
    }
    if (over) {
        v.timeLeft = GM_GetTimeLeft();
        v.movesLeft = GM_GetMovesLeft();
    }
    if (complete) v.movesLeft = GM_GetMovesLeft();
    m_gameUpdateCancelButton();
    // The table is drawn anew on every call while its panel is visible.
    if (UI_IsPanelVisible(m_panels[TABLE_PANEL])) HS_DrawTable();
    m_gameHoldNextScreenAhead();
}

void GAME_RefreshValues() {
    DisplayValues& v = m_flow.values;
    v.score = GM_GetScore();
    v.timeLeft = GM_GetTimeLeft();
    v.movesLeft = GM_GetMovesLeft();
}

void GAME_Quit() {
    if (m_quit) m_quit();
    PL_Sleep(500);
}

// Hands the values to the configuration without asking for a write to disk; m_gameSaveNow adds
// that step.
void GAME_SaveSettings() {
    CFG_SetMode(m_flow.selectedMode);
    CFG_SetDifficulty(m_flow.values.difficulty);
    CFG_SetVolume(m_flow.values.volume);
    CFG_SetWindowed(GS_IsWindowed());
}

void GAME_Shutdown() {
    if (!m_started) return;
    // Cleared first, so a second call returns at once.
    m_started = false;
    m_gameLetGoNextScreen();
    GAME_SaveSettings();
    GM_ClearBoard();
    m_gameRemoveReceivers();
    m_gameReleaseSounds();
    HS_ReleaseTableFont();
    BI_Destroy();
    BI_Shutdown();
    // Closed last, after the board is gone, because closing ends the life of the mapped difficulty
    // table.
    FD_CloseFile(m_diffTable);
}
