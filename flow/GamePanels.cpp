// What every control of the game's screens does, and how each panel is set up.
#include "board/BI_Main.h"
#include "core/Result.h"
#include "flow/FlowState.h"
#include "flow/Game.h"
#include "flow/HighScoreScreen.h"
#include "game/GameState.h"
#include "graphics/GS_Main.h"
#include "graphics/GS_Sprite.h"
#include "persist/Config.h"
#include "persist/HighScore.h"
#include "persist/Player.h"
#include "sound/Sound.h"
#include "ui/UI_Button.h"
#include "ui/UI_Control.h"
#include "ui/UI_Main.h"

namespace {
const char* const PAUSE_BOX = "MainPanel->PauseCheckbox";

// The flow state is one object shared with the board hooks and the high-score screen, so a flag
// set here, such as tableFromEntry, is also seen and changed there.
FlowState& S() { return m_gameState(); }

// Works only when the path leads to a real button: the type is tested before the cast, and a
// missing control leaves everything as it was. Help and Credits switch the sound off when they
// cover the start screen, and the pointer entering the Start button switches it on again.
void m_gameSetStartButtonSound(bool on) {
    Control* c = UI_ControlOf(UI_FindControl("StartPanel->StartButton"));
    if (!c || c->type != CT_BUTTON) return;
    Button* b = static_cast<Button*>(c);
    if (on) b->EnableSound();
    else b->DisableSound();
}

// Null when the help text control does not exist. Both page buttons fetch the sprite afresh, so no
// copy of it is kept between clicks.
Sprite m_gameHelpSprite() {
    Control* c = UI_ControlOf(UI_FindControl("HelpPanel->HelpTextPanel"));
    return c ? c->sprite : nullptr;
}

// The two headers share one place, so one is hidden before the other appears. A mode other than
// MODE_STRATEGY gets the Timetrial header.
void m_gameShowTableHeader(int32_t mode) {
    if (mode == MODE_STRATEGY) {
        UI_HideControl("HighScoreTablePanel->HighScoreTimetrial");
        UI_ShowControl("HighScoreTablePanel->HighScoreStrategy");
    } else {
        UI_HideControl("HighScoreTablePanel->HighScoreStrategy");
        UI_ShowControl("HighScoreTablePanel->HighScoreTimetrial");
    }
}

// ---- main panel ----

bool m_gamePauseBox(ControlNotice* n) {
    // With no level clock running there is nothing to pause, so the check mark is taken back and
    // neither the game nor the board is touched.
    if (!GM_IsClockRunning()) {
        UI_Uncheck(PAUSE_BOX);
        return false;
    }
    if (n->code == NOTICE_CHECKED) {
        GM_Pause();
        BI_ShowPaused();
        // Exit stays blocked for as long as the pause lasts. The handlers that close a panel over
        // a paused level must block it again, because they open the whole main panel first.
        UI_BlockClicks("MainPanel->MainExitButton");
    } else if (n->code == NOTICE_UNCHECKED) {
        GM_Resume();
        BI_HidePaused();
        UI_AllowClicks("MainPanel->MainExitButton");
    }
    return false;
}

// Remembers whether a running Timetrial level was paused already, and shows it paused.
void m_gameNoteAlreadyPaused() {
    // Call this before GM_Pause. Called after it, GM_IsPaused would report the pause the panel
    // itself caused, and closing the panel would leave the level standing still.
    if (GM_IsClockRunning() && GM_GetMode() == MODE_TIMETRIAL) {
        S().alreadyPaused = GM_IsPaused();
        UI_Check(PAUSE_BOX);
    } else {
        // Strategy, or no running level, counts as not paused, so closing the panel takes the
        // resuming branch wherever a level runs.
        S().alreadyPaused = false;
    }
}

bool m_gameOptionsButton(ControlNotice* n) {
    if (n->code != NOTICE_CLICKED) return false;
    // The welcome screen stands in for the start screen and goes the same way, so its
    // button neither shows nor answers under the options and the table.
    const char* under = nullptr;
    // At most one panel is remembered, the start panel before the welcome one. Over a running
    // level neither shows, rememberedPanel stays as it was, and closing the options has nothing to
    // bring back.
    if (UI_IsControlVisible("StartPanel")) under = "StartPanel";
    else if (m_gameWelcomeShows()) under = "WelcomePanel";
    if (under) {
        S().rememberedPanel = under;
        UI_HideControl(under);
    }
    // Notes the earlier pause first, then pauses, then closes the board and main panel to input.
    // m_gameOptionsCloseButton undoes these steps according to the noted flag.
    m_gameNoteAlreadyPaused();
    GM_Pause();
    UI_BlockClicks("MainPanel");
    BI_DisableInput();
    UI_BlockClicks(PAUSE_BOX);
    UI_BlockClicks("LogoPanel->CreditsButton");
    UI_ShowControl("OptionsPanel");
    return false;
}

bool m_gameHelpButton(ControlNotice* n) {
    if (n->code != NOTICE_CLICKED) return false;
    // Has to be asked before the start panel is hidden further down, or the test would fail and
    // the Start button would keep its sound.
    if (UI_IsControlVisible("StartPanel")) m_gameSetStartButtonSound(false);
    // Closing help with no level running leads to the start screen, not back here.
    if (m_gameWelcomeShows()) UI_HideControl("WelcomePanel");
    UI_ShowControl("HelpPanel");
    UI_BlockClicks("MainPanel");
    UI_BlockClicks("LogoPanel");
    UI_HideControl("StartPanel");
    // The same order as for the options: the flag is taken while the level still has the state the
    // player left it in.
    m_gameNoteAlreadyPaused();
    GM_Pause();
    BI_DisableInput();
    UI_BlockClicks("MainPanel");
    return false;
}

bool m_gameMainExitButton(ControlNotice* n) {
    if (n->code != NOTICE_CLICKED) return false;
    if (UI_IsControlVisible("ExitPanel")) return false;
    // With no game in progress there is nothing to lose, so the program ends without the question
    // the exit panel asks.
    if (UI_IsControlVisible("StartPanel") || m_gameWelcomeShows()) {
        GAME_Quit();
        return false;
    }
    m_gameNoteAlreadyPaused();
    // Unlike Options and Help, this pauses only when a level clock runs. Input is blocked either
    // way, and m_gameCancelExitButton gives it back.
    if (GM_IsClockRunning()) GM_Pause();
    BI_DisableInput();
    UI_BlockClicks("MainPanel");
    UI_ShowControl("ExitPanel");
    return false;
}

bool m_gameCancelMoveButton(ControlNotice* n) {
    if (n->code != NOTICE_CLICKED) return false;
    // The game takes the move back first and the board is refreshed after it, so that the refresh
    // works from the restored state.
    GM_CancelMove();
    BI_RefreshBoard();
    return false;
}

// ---- start panel ----

bool m_gameStrategyBox(ControlNotice* n) {
    // The two mode boxes act as a pair of radio buttons. Checking one clears the other and sets
    // selectedMode; clearing the chosen one by hand is undone below, so a mode stays chosen.
    if (n->code == NOTICE_CHECKED) {
        UI_Uncheck("StartPanel->TimetrialCheckbox");
        S().selectedMode = MODE_STRATEGY;
        UI_HideControl("MainPanel->TimeOutbox");
    } else if (n->code == NOTICE_UNCHECKED) {
        UI_Check("StartPanel->StrategyCheckbox");
    }
    return false;
}

bool m_gameTimetrialBox(ControlNotice* n) {
    if (n->code == NOTICE_CHECKED) {
        UI_Uncheck("StartPanel->StrategyCheckbox");
        S().selectedMode = MODE_TIMETRIAL;
    } else if (n->code == NOTICE_UNCHECKED) {
        UI_Check("StartPanel->TimetrialCheckbox");
    }
    return false;
}

bool m_gameDifficultySlider(ControlNotice*) {
    // The slider counts from 0 and the difficulty from 1: position 0 gives difficulty 1, position
    // 4 gives 5. The set-up subtracts the 1 again. The notice's kind is not looked at, since the
    // value is read from the control itself.
    S().values.difficulty = UI_GetValue("StartPanel->DifficultySlider") + 1;
    return false;
}

// Builds a new game from selectedMode and the difficulty, in a fixed order: the old clock stops,
// the game is reset and told its mode, the level starts, the board is rebuilt, and only then does
// the new clock run.
void m_gameStartGame() {
    DisplayValues& v = S().values;
    // Clears the figures left from the last game, so the outboxes shown below do not begin with
    // its score or level.
    v.levelShown = v.score = v.timeLeft = v.movesLeft = 0;
    GM_StopLevelClock();
    GM_Reset();
    GM_SetMode(S().selectedMode);
    GM_StartGame();
    // The chosen difficulty is used as the level to start on, so a difficulty of 3 begins with
    // level 3.
    GM_StartLevel(v.difficulty);
    BI_Destroy();
    BI_Create();
    // Started after the board exists, so that building the board does not take place on the
    // level's time.
    GM_StartLevelClock();
    // Takes input and drops a paused picture an earlier game may have left.
    BI_HidePaused();
    BI_SetGameActive();
    BI_SetAnnounceGameOver();
    UI_HideControl("StartPanel");
    UI_ShowControl("MainPanel->LevelOutbox");
    UI_ShowControl("MainPanel->ScoreOutbox");
    // Timetrial shows the time and may pause. Strategy shows the moves left instead, with the
    // Cancel move button visible but inactive at the start, and its Pause box takes no clicks.
    if (S().selectedMode == MODE_TIMETRIAL) {
        UI_ShowControl("MainPanel->TimeOutbox");
        UI_AllowClicks(PAUSE_BOX);
    } else {
        UI_ShowControl("MainPanel->MovesOutbox");
        UI_ShowControlInactive("MainPanel->CancelMoveButton");
        UI_BlockClicks(PAUSE_BOX);
    }
    UI_Uncheck(PAUSE_BOX);
    UI_HideControl("LogoPanel");
    m_gameSaveNow();
}

bool m_gameStartButton(ControlNotice* n) {
    // Brings back the sound that opening Help or Credits switched off, at the moment the pointer
    // reaches the button.
    if (n->code == NOTICE_ENTERED) m_gameSetStartButtonSound(true);
    else if (n->code == NOTICE_CLICKED) m_gameStartGame();
    return false;
}

// ---- exit panel ----

bool m_gameEndGameButton(ControlNotice* n) {
    if (n->code != NOTICE_CLICKED) return false;
    GM_EndGame();
    UI_HideControl("ExitPanel");
    // The player ended this game on purpose, so the announcement that m_gameStartGame asked for is
    // withdrawn.
    BI_ClearAnnounceGameOver();
    return false;
}

bool m_gameExitProgramButton(ControlNotice* n) {
    if (n->code != NOTICE_CLICKED) return false;
    UI_HideControl("ExitPanel");
    GAME_Quit();
    return false;
}

void m_gameShowRememberedPanel() {
    // Null means that no panel was put away. The pointer is cleared after use, so a later close
    // cannot bring the same panel up a second time.
    if (!S().rememberedPanel) return;
    UI_ShowControl(S().rememberedPanel);
    S().rememberedPanel = nullptr;
}

bool m_gameCancelExitButton(ControlNotice* n) {
    if (n->code != NOTICE_CLICKED) return false;
    UI_HideControl("ExitPanel");
    m_gameShowRememberedPanel();
    UI_AllowClicks("MainPanel");
    // Three ways back. A Timetrial level that was running goes on, with its box cleared; one that
    // was paused stays paused; Strategy goes on, with the Pause box blocked again after the whole
    // panel was opened.
    if (GM_GetMode() == MODE_TIMETRIAL && !S().alreadyPaused) {
        BI_EnableInput();
        UI_Uncheck(PAUSE_BOX);
        GM_Resume();
    } else if (GM_GetMode() == MODE_TIMETRIAL) {
        // The level is still paused, so Exit is blocked just as m_gamePauseBox does it. Board
        // input stays off until the player clears the box.
        UI_BlockClicks("MainPanel->MainExitButton");
    } else {
        BI_EnableInput();
        UI_BlockClicks(PAUSE_BOX);
        GM_Resume();
    }
    return false;
}

// ---- options panel ----

bool m_gameOptionsCloseButton(ControlNotice* n) {
    if (n->code != NOTICE_CLICKED) return false;
    m_gameShowRememberedPanel();
    UI_HideControl("OptionsPanel");
    // A running clock means the options were opened over a level; otherwise they came from the
    // start or welcome screen, and that screen's controls are opened again instead.
    if (GM_IsClockRunning()) {
        UI_AllowClicks("MainPanel");
        // Must follow the call that opens the whole main panel, since it sets the exception for
        // the Pause box in Strategy.
        m_gamePauseBoxClicksForMode();
        if (S().alreadyPaused) {
            UI_BlockClicks("MainPanel->MainExitButton");
        } else {
            BI_EnableInput();
            UI_Uncheck(PAUSE_BOX);
            GM_Resume();
        }
    } else {
        UI_AllowClicks("LogoPanel->CreditsButton");
        UI_AllowClicks("MainPanel");
        UI_BlockClicks(PAUSE_BOX);
    }
    // Writes the settings when the panel closes, so dragging the volume slider does not cause a
    // save at each step.
    m_gameSaveNow();
    return false;
}

bool m_gameVolumeSlider(ControlNotice* n) {
    if (n->code != NOTICE_VALUE_CHANGED) return false;
    // The value is kept in the shared display values and also handed to the sound system, so the
    // change is heard while the slider moves.
    S().values.volume = UI_GetValue("OptionsPanel->SoundVolumeSlider");
    SS_SetVolume(S().values.volume);
    return false;
}

bool m_gameFullScreenBox(ControlNotice* n) {
    // The mode is switched only when the box and the window disagree, so a notice that matches the
    // present mode changes nothing.
    if (n->code == NOTICE_CHECKED && GS_IsWindowed()) {
        GS_SetWindowed(0);
        UI_Check("OptionsPanel->FullScreenCheckbox");
    } else if (n->code == NOTICE_UNCHECKED && !GS_IsWindowed()) {
        GS_SetWindowed(1);
        UI_Uncheck("OptionsPanel->FullScreenCheckbox");
    }
    return false;
}

bool m_gameHighScoreButton(ControlNotice* n) {
    if (n->code != NOTICE_CLICKED) return false;
    UI_HideControl("OptionsPanel");
    // The start screen's title would stand over the table and answer the pointer.
    S().logoUnderTable = UI_IsControlVisible("LogoPanel");
    UI_HideControl("LogoPanel");
    UI_ShowControl("HighScoreTablePanel");
    // Loads the font and lays out the cells that HS_DrawTable needs; without this the panel would
    // open with an empty table.
    HS_PrepareTable();
    m_gameShowTableHeader(HS_GetDisplayedTable());
    return false;
}

// ---- high-score table panel ----

bool m_gameTableHeaderButton(ControlNotice* n) {
    if (n->code != NOTICE_CLICKED) return false;
    // Flips between the two tables. The displayed table is what gets drawn now; the shown table is
    // the stored choice that m_gameSetUpPanels reads back.
    int32_t next = HS_GetDisplayedTable() == MODE_STRATEGY ? MODE_TIMETRIAL : MODE_STRATEGY;
    HS_SetDisplayedTable(next);
    HS_SetShownTable(next);
    m_gameShowTableHeader(next);
    return false;
}

bool m_gameTableResetButton(ControlNotice* n) {
    if (n->code != NOTICE_CLICKED) return false;
    // Clears only the table on view; the other mode's scores are kept.
    HS_Reset(HS_GetDisplayedTable());
    m_gameSaveNow();
    return false;
}

bool m_gameTableCloseButton(ControlNotice* n) {
    if (n->code != NOTICE_CLICKED) return false;
    UI_HideControl("HighScoreTablePanel");
    HS_ReleaseTableFont();
    // The table has two ways in and so two ways out. Opened from the options, it returns there and
    // restores the logo if that was showing; opened after a name entry, it goes to the start
    // screen.
    if (!S().tableFromEntry) {
        if (S().logoUnderTable) UI_ShowControl("LogoPanel");
        S().logoUnderTable = false;
        UI_ShowControl("OptionsPanel");
        return false;
    }
    // Without this reset, the next table opened from the options would also close to the start
    // screen.
    S().tableFromEntry = false;
    m_gameShowStartScreen();
    return false;
}

// ---- help panel ----

bool m_gameHelpPlusButton(ControlNotice* n) {
    if (n->code != NOTICE_CLICKED) return false;
    Sprite pages = m_gameHelpSprite();
    int32_t page = GS_GetSpriteCell(pages);
    // Each page is a cell of the text panel's picture.
    int32_t lastPage = GS_GetSpriteCellCount(pages) - 1;
    // Guards the last page. With 5 cells the last page is 4: a click on page 3 turns to 4 and
    // blocks Plus, and a further click would stop here.
    if (page >= lastPage) return false;
    GS_SetSpriteCell(pages, page + 1);
    if (page + 1 == lastPage) UI_BlockClicks("HelpPanel->PlusButton");
    UI_AllowClicks("HelpPanel->MinusButton");
    return false;
}

bool m_gameHelpMinusButton(ControlNotice* n) {
    if (n->code != NOTICE_CLICKED) return false;
    Sprite pages = m_gameHelpSprite();
    int32_t page = GS_GetSpriteCell(pages);
    if (page <= 0) return false;
    GS_SetSpriteCell(pages, page - 1);
    // The mirror of the Plus button: going from page 1 to page 0 blocks Minus, and Plus is opened
    // because a later page now exists.
    if (page - 1 == 0) UI_BlockClicks("HelpPanel->MinusButton");
    UI_AllowClicks("HelpPanel->PlusButton");
    return false;
}

bool m_gameHelpCloseButton(ControlNotice* n) {
    if (n->code != NOTICE_CLICKED) return false;
    // No level runs, so Help was opened from the start or welcome screen, and both lead to the
    // start panel. The pause flag does not matter on this path.
    if (!GM_IsClockRunning()) {
        UI_ShowControl("StartPanel");
        UI_HideControl("HelpPanel");
        UI_AllowClicks("MainPanel");
        UI_BlockClicks(PAUSE_BOX);
        UI_AllowClicks("LogoPanel");
        return false;
    }
    UI_AllowClicks("MainPanel");
    if (!S().alreadyPaused) {
        UI_Uncheck(PAUSE_BOX);
        GM_Resume();
        BI_EnableInput();
    } else {
        UI_BlockClicks("MainPanel->MainExitButton");
    }
    UI_HideControl("HelpPanel");
    // Runs last because the main panel was opened as a whole above, and in Strategy the Pause box
    // has to be blocked again.
    m_gamePauseBoxClicksForMode();
    return false;
}

// ---- credits, logo and welcome panels ----

bool m_gameCreditsButton(ControlNotice* n) {
    if (n->code != NOTICE_CLICKED) return false;
    UI_ShowControl("CreditsPanel");
    UI_BlockClicks("MainPanel");
    UI_BlockClicks("LogoPanel");
    UI_HideControl("StartPanel");
    // Done without a test, as the Credits button belongs to the start screen's logo. The pointer
    // entering the Start button restores the sound.
    m_gameSetStartButtonSound(false);
    return false;
}

// Closing Credits or Welcome leads to the start screen.
void m_gameBackToStart() {
    UI_AllowClicks("MainPanel");
    UI_BlockClicks(PAUSE_BOX);
    UI_AllowClicks("LogoPanel");
}

bool m_gameCloseCreditsButton(ControlNotice* n) {
    if (n->code != NOTICE_CLICKED) return false;
    m_gameBackToStart();
    UI_HideControl("CreditsPanel");
    UI_ShowControl("StartPanel");
    return false;
}

bool m_gameWelcomeCloseButton(ControlNotice* n) {
    if (n->code != NOTICE_CLICKED) return false;
    UI_HideControl("WelcomePanel");
    UI_ShowControl("StartPanel");
    m_gameBackToStart();
    return false;
}

// Ties a control, named by its path from the panel down, to the handler that gets its notices.
struct Wiring {
    const char* path;
    ControlCallback callback;
};

// Kept apart from the main list because these controls are wired on a first run only.
const Wiring WELCOME_WIRING[] = {
    {"WelcomePanel->CloseButtonSmall", m_gameWelcomeCloseButton},
};

// A control that should do something needs a row here; one that should stay passive belongs in
// IGNORED.
const Wiring WIRING[] = {
    {"MainPanel->PauseCheckbox", m_gamePauseBox},
    {"MainPanel->OptionsButton", m_gameOptionsButton},
    {"MainPanel->HelpButton", m_gameHelpButton},
    {"MainPanel->MainExitButton", m_gameMainExitButton},
    {"MainPanel->CancelMoveButton", m_gameCancelMoveButton},
    {"StartPanel->StrategyCheckbox", m_gameStrategyBox},
    {"StartPanel->TimetrialCheckbox", m_gameTimetrialBox},
    {"StartPanel->DifficultySlider", m_gameDifficultySlider},
    {"StartPanel->StartButton", m_gameStartButton},
    {"ExitPanel->EndGameButton", m_gameEndGameButton},
    {"ExitPanel->ExitProgramButton", m_gameExitProgramButton},
    {"ExitPanel->CancelExitButton", m_gameCancelExitButton},
    {"OptionsPanel->CloseButtonSmall", m_gameOptionsCloseButton},
    {"OptionsPanel->SoundVolumeSlider", m_gameVolumeSlider},
    {"OptionsPanel->FullScreenCheckbox", m_gameFullScreenBox},
    {"OptionsPanel->HighScoreButton", m_gameHighScoreButton},
    {"HighScoreTablePanel->HighScoreHeaderButton", m_gameTableHeaderButton},
    {"HighScoreTablePanel->ResetButton", m_gameTableResetButton},
    {"HighScoreTablePanel->CloseHighscoresButton", m_gameTableCloseButton},
    {"HelpPanel->PlusButton", m_gameHelpPlusButton},
    {"HelpPanel->MinusButton", m_gameHelpMinusButton},
    {"HelpPanel->HelpCloseButton", m_gameHelpCloseButton},
    {"CreditsPanel->CloseCreditsButton", m_gameCloseCreditsButton},
    {"LogoPanel->CreditsButton", m_gameCreditsButton},
};

const char* const IGNORED[] = {
    "MainPanel->LevelOutbox",
    "MainPanel->ScoreOutbox",
    "MainPanel->TimeOutbox",
    "MainPanel->MovesOutbox",
    "StartPanel->GameModePanel",
    "StartPanel->DifficultyPanel",
    "StartPanel->DifficultySlider->SliderHandleButton",
    "OptionsPanel->SoundVolumePanel",
    "OptionsPanel->SoundVolumeOutbox",
    "OptionsPanel->SoundVolumeSlider->SliderHandleButton",
    "OptionsPanel->OptionsHeaderPanel",
    "HighScoreInboxPanel->WellDonePanel",
    "HighScoreInboxPanel->EnterNamePanel",
    "HighScoreInboxPanel->HighScoreInbox",
    "HighScoreTablePanel->SimplyBrownPanel",
    "HighScoreTablePanel->HighScoreTimetrial",
    "HighScoreTablePanel->HighScoreStrategy",
    "HelpPanel->SimplyBrownPanel",
    "HelpPanel->HelpTextPanel",
    "HelpPanel->HelpHeaderPanel",
    "CreditsPanel->SimplyBrownPanel",
    "CreditsPanel->CreditsTextPanel",
    "CreditsPanel->CreditsHeaderPanel",
    "LevelStatsPanel",
    "LevelStatsPanel->LevelStatsOutbox1",
    "LevelStatsPanel->LevelStatsOutbox2",
    "LevelStatsPanel->LevelStatsText1Panel",
    "LevelStatsPanel->LevelStatsText2Panel",
    "LevelStatsPanel->LevelCompletePanel",
};

const char* const WELCOME_IGNORED[] = {"WelcomePanel->WelcomeHeaderPanel", "WelcomePanel->WelcomeTextPanel",
                                       "WelcomePanel->SimplyBrownPanel"};

void m_gameSetUpMainPanel() {
    UI_BlockClicks(PAUSE_BOX);
    UI_HideControl("MainPanel->TimeOutbox");
    UI_HideControl("MainPanel->LevelOutbox");
    UI_HideControl("MainPanel->ScoreOutbox");
    UI_HideControl("MainPanel->MovesOutbox");
    UI_HideControl("MainPanel->CancelMoveButton");
    UI_SetPosition("MainPanel", 600, 0);
    UI_BlockClicks("MainPanel");
}

void m_gameSetUpStartPanel() {
    S().selectedMode = CFG_GetMode();
    UI_Check(S().selectedMode == MODE_STRATEGY ? "StartPanel->StrategyCheckbox" : "StartPanel->TimetrialCheckbox");
    // The reverse of the slider's handler: a stored difficulty of 1 puts the handle at 0.
    UI_SetValue("StartPanel->DifficultySlider", CFG_GetDifficulty() - 1);
    UI_HideControl("StartPanel");
}

void m_gameSetUpOptionsPanel() {
    S().values.volume = CFG_GetVolume();
    SS_SetVolume(S().values.volume);
    UI_SetValue("OptionsPanel->SoundVolumeSlider", S().values.volume);
    // Set from the settings directly, so a game can start at the stored difficulty even if the
    // slider is not touched.
    S().values.difficulty = CFG_GetDifficulty();
    if (!GS_IsWindowed()) UI_Check("OptionsPanel->FullScreenCheckbox");
    UI_MoveControl("OptionsPanel->HighScoreButton", 0, -135);
    UI_MoveControl("OptionsPanel->FullScreenCheckbox", 0, -135);
    UI_MoveControl("OptionsPanel->CloseButtonSmall", 0, -130);
    UI_HideControl("OptionsPanel");
}
}  // namespace

// The first-run test comes first, so on later runs the welcome panel is not looked up at all.
bool m_gameWelcomeShows() { return PLR_IsFirstRun() && UI_IsControlVisible("WelcomePanel"); }

// Wires the controls first and then gives each panel its starting state. Panels begin hidden, and
// clicks on the main and logo panels stay blocked until a screen opens them.
void m_gameSetUpPanels() {
    bool welcome = PLR_IsFirstRun();
    if (welcome) {
        for (const Wiring& w : WELCOME_WIRING) UI_SetCallback(w.path, w.callback);
        for (const char* path : WELCOME_IGNORED) UI_SetCallback(path, UI_IgnoreNotice);
    }
    for (const Wiring& w : WIRING) UI_SetCallback(w.path, w.callback);
    for (const char* path : IGNORED) UI_SetCallback(path, UI_IgnoreNotice);

    if (welcome) UI_HideControl("WelcomePanel");
    m_gameSetUpMainPanel();
    m_gameSetUpStartPanel();
    UI_HideControl("ExitPanel");
    m_gameSetUpOptionsPanel();
    // Must agree with NAME_LENGTH in the high-score screen, which decides from it when the box is
    // full.
    UI_SetMaxLength("HighScoreInboxPanel->HighScoreInbox", 10);
    UI_HideControl("HighScoreInboxPanel");
    HS_SetDisplayedTable(HS_GetShownTable());
    UI_HideControl("HighScoreTablePanel");
    UI_HideControl("HelpPanel");
    // Help begins on its first page, where there is no earlier page to turn to.
    UI_BlockClicks("HelpPanel->MinusButton");
    UI_HideControl("CreditsPanel");
    UI_BlockClicks("LogoPanel");
    UI_HideControl("LevelStatsPanel");
}
