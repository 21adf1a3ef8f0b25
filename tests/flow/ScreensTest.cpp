/*
 * Plays the program as a user would, through simulated clicks, keys, frames and clock ticks, and
 * checks which panels show, which controls can be pressed and what state the game is in. Most
 * tests reach the start screen through the fixture's first helper and enter a game through its
 * second, which needs the start panel on view. Actions go in through controls named
 * "Panel->Control"; results are read back from the interface, the board and the game state, so a
 * test can catch these drifting apart. The order of steps matters, because a screen that opens
 * over a game pauses it and must later restore what it found.
 */
#include <cstring>
#include <filesystem>

#include "board/BI_Main.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "flow/Game.h"
#include "game/GameState.h"
#include "graphics/GS_Effects.h"
#include "graphics/GS_Main.h"
#include "persist/Config.h"
#include "platform/PL_Messages.h"
#include "sound/Sound.h"
#include "tests/flow/FlowWorld.h"
#include "ui/UI_Button.h"
#include "ui/UI_Main.h"
#include "ui/UI_Outbox.h"
#include "ui/UI_Record.h"
#include "ui/UI_Slider.h"

namespace {
const char* const kPause = "MainPanel->PauseCheckbox";
const char* const kExit = "MainPanel->MainExitButton";
const char* const kCancelMove = "MainPanel->CancelMoveButton";

// Reads the number the outbox points at, not any drawn text. A missing control or an outbox
// without a source gives -1, which differs from the values expected here (1 to 100), so the
// comparison fails instead of crashing. The cast is unchecked: the name must be that of an outbox.
int32_t Shown(const char* outbox) {
    Control* c = FlowTest::Find(outbox);
    int32_t* source = c ? static_cast<Outbox*>(c)->numberSource : nullptr;
    return source ? *source : -1;
}

// The start panel must be loaded, since the control found is used without a null test.
bool StartButtonSounds() { return static_cast<Button*>(FlowTest::Find("StartPanel->StartButton"))->soundSwitch == 1; }

// The focus-loss pause of the message pump, as it leaves a Timetrial game.
void PauseAsWhenAway() {
    // Game, board and checkbox are each set directly, without a click on the box. The difference
    // matters: after a click on the box Exit is blocked, while after these three calls Exit can
    // still be pressed, which the exit-and-cancel test depends on.
    GM_Pause();
    BI_ShowPaused();
    UI_Check(kPause);
}

class Screens : public FlowTest {
protected:
    // A windowed run on the start screen (the welcome screen was seen on an earlier run).
    void StartOnStartScreen() {
        // The file must be in place before Start. Tests built on this helper count on a windowed
        // start, Timetrial checked and difficulty 10.
        dir.write("Mervane.cfg", RecordInts({1, 10, 1, 60, 60}));
        Start();
        // A first run opens on the welcome panel, so it is closed here; on a later run there is
        // nothing to close.
        if (Visible("WelcomePanel")) Click("WelcomePanel->CloseButtonSmall");
    }
    // Call it with the start panel showing. A mode other than MODE_STRATEGY selects Timetrial.
    // Clicking the box that is already checked does no harm, as it stays checked.
    void StartGame(int32_t mode) {
        Click(mode == MODE_STRATEGY ? "StartPanel->StrategyCheckbox" : "StartPanel->TimetrialCheckbox");
        Click("StartPanel->StartButton");
        Frame();
    }
};
}  // namespace

TEST_F(Screens, FirstRunWelcomesAndALaterRunDoesNotLoadTheWelcome) {
    Start();
    EXPECT_TRUE(Visible("WelcomePanel"));
    EXPECT_FALSE(Visible("StartPanel"));
    EXPECT_TRUE(Visible("MainPanel"));
    EXPECT_TRUE(Visible("LogoPanel"));
    for (const char* hidden : {"ExitPanel", "OptionsPanel", "HighScoreInboxPanel", "HighScoreTablePanel",
                               "CreditsPanel", "HelpPanel", "LevelStatsPanel"})
        EXPECT_FALSE(Visible(hidden)) << hidden;
    EXPECT_FALSE(Clickable(kPause));
    EXPECT_FALSE(GAME_IsStartPanelVisible());

    Click("WelcomePanel->CloseButtonSmall");
    EXPECT_FALSE(Visible("WelcomePanel"));
    EXPECT_TRUE(Visible("StartPanel"));
    EXPECT_TRUE(GAME_IsStartPanelVisible());
    EXPECT_TRUE(Clickable("MainPanel->OptionsButton"));
    EXPECT_FALSE(Clickable(kPause));
    EXPECT_TRUE(Clickable("LogoPanel->CreditsButton"));
    // Counted after the panel was closed but before the restart. Closing only hides it, so its
    // controls are still part of this number.
    int32_t withWelcome = UI_GetControlCount();

    Restart();
    // A null result is stronger than a hidden panel: the later run did not load it, which also
    // accounts for the five controls fewer below.
    EXPECT_EQ(Find("WelcomePanel"), nullptr);
    EXPECT_TRUE(Visible("StartPanel"));
    EXPECT_EQ(UI_GetControlCount(), withWelcome - 5);
}

TEST_F(Screens, WelcomeScreenExitEndsTheProgramAndHelpLeadsToTheStartScreen) {
    Start();
    Click("MainPanel->HelpButton");
    EXPECT_FALSE(Visible("WelcomePanel"));
    Click("HelpPanel->HelpCloseButton");
    // Help opened from the welcome screen replaces it for good: closing help goes on to the start
    // screen, not back.
    EXPECT_TRUE(Visible("StartPanel"));
    EXPECT_FALSE(Visible("WelcomePanel"));

    Restart();
    EXPECT_TRUE(Visible("StartPanel"));

    // With no game under the welcome screen, Exit is the start screen's exit.
    ShutDown();
    // Without Player.dat the next start counts as a first run. It is deleted between ShutDown and
    // Start, while no run is active that could write it again.
    std::filesystem::remove(dir.file("Player.dat"));
    Start();
    ASSERT_TRUE(Visible("WelcomePanel"));
    Click(kExit);
    EXPECT_EQ(quitCount, 1);
    EXPECT_FALSE(Visible("ExitPanel"));
    EXPECT_FALSE(BI_GetBoardFlags() & BOARD_INPUT);
}

TEST_F(Screens, TheStartScreenBoardIsAPausedStrategyBoardOfTheHardestLevel) {
    StartOnStartScreen();
    EXPECT_EQ(GM_GetMode(), MODE_STRATEGY);
    // The configured difficulty is 10, so this shows that the board behind the start screen does
    // not follow the player's choice.
    EXPECT_EQ(GM_GetLevel(), 100);
    EXPECT_TRUE(GM_IsPaused());
    EXPECT_FALSE(GM_IsClockRunning());
    EXPECT_FALSE(BI_GetBoardFlags() & BOARD_INPUT);
    for (const char* hidden : {"MainPanel->TimeOutbox", "MainPanel->LevelOutbox", "MainPanel->ScoreOutbox",
                               "MainPanel->MovesOutbox", kCancelMove})
        EXPECT_FALSE(Visible(hidden)) << hidden;
    uint32_t elapsed = GM_GetElapsed();
    // Five seconds at 1000 ticks each: a running clock would show up in the elapsed time.
    CLK_AdvanceTicks(5000);
    Frames(3);
    EXPECT_EQ(GM_GetElapsed(), elapsed);
    EXPECT_EQ(GM_GetLevelsPlayed(), 0);
}

TEST_F(Screens, ModeBoxesOnlyChangeByChoosingTheOtherMode) {
    StartOnStartScreen();
    EXPECT_TRUE(Checked("StartPanel->TimetrialCheckbox"));
    Click("StartPanel->StrategyCheckbox");
    EXPECT_TRUE(Checked("StartPanel->StrategyCheckbox"));
    EXPECT_FALSE(Checked("StartPanel->TimetrialCheckbox"));
    Click("StartPanel->StrategyCheckbox");  // already checked: stays so
    EXPECT_TRUE(Checked("StartPanel->StrategyCheckbox"));
    EXPECT_FALSE(Checked("StartPanel->TimetrialCheckbox"));
    Click("StartPanel->StartButton");
    EXPECT_EQ(GM_GetMode(), MODE_STRATEGY);
}

TEST_F(Screens, DifficultyOutboxRunsFromOneToAHundred) {
    StartOnStartScreen();
    EXPECT_EQ(Shown("StartPanel->DifficultyOutbox"), 10);
    Control* slider = Find("StartPanel->DifficultySlider");
    // A track click beside the handle steps by one; the slider stops at its ends.
    auto trackClick = [&](int x) {
        MoveTo(int(slider->position.x) + x, int(slider->position.y) + 5);
        LeftDown();
        LeftUp();
    };
    // Starting one step from the end makes the two clicks test different things: the first moves 1
    // to 0, the second must leave it at 0. The outbox shows the slider value plus one, hence 1.
    UI_SetValue("StartPanel->DifficultySlider", 1);
    trackClick(-5);
    trackClick(-5);
    EXPECT_EQ(UI_GetValue("StartPanel->DifficultySlider"), 0);
    EXPECT_EQ(Shown("StartPanel->DifficultyOutbox"), 1);
    // The same at the high end: 98 goes to 99 and stays there, shown as 100 and used as level 100
    // when the game starts.
    UI_SetValue("StartPanel->DifficultySlider", 98);
    trackClick(105);
    trackClick(105);
    EXPECT_EQ(UI_GetValue("StartPanel->DifficultySlider"), 99);
    EXPECT_EQ(Shown("StartPanel->DifficultyOutbox"), 100);
    Click("StartPanel->StartButton");
    EXPECT_EQ(GM_GetLevel(), 100);
}

TEST_F(Screens, StartingAGameShowsTheStripOfItsMode) {
    StartOnStartScreen();
    StartGame(MODE_TIMETRIAL);
    EXPECT_FALSE(Visible("StartPanel"));
    EXPECT_FALSE(Visible("LogoPanel"));
    EXPECT_TRUE(Visible("MainPanel->TimeOutbox"));
    EXPECT_FALSE(Visible("MainPanel->MovesOutbox"));
    EXPECT_FALSE(Visible(kCancelMove));
    EXPECT_TRUE(Clickable(kPause));
    EXPECT_TRUE(GM_IsClockRunning());
    EXPECT_FALSE(GM_IsPaused());
    EXPECT_EQ(GM_GetLevel(), 10);
    EXPECT_EQ(Shown("MainPanel->TimeOutbox"), 100);
    // 4000 ticks are four seconds, so the time left falls from 100 to 96.
    CLK_AdvanceTicks(4000);
    Frame();
    EXPECT_EQ(Shown("MainPanel->TimeOutbox"), 96);
    // The strip counts levels within this game from 1, whereas GM_GetLevel gave the chosen
    // difficulty, 10.
    EXPECT_EQ(Shown("MainPanel->LevelOutbox"), 1);

    // The running game has to be ended first, because StartGame presses controls of the start
    // panel.
    Click(kExit);
    Click("ExitPanel->EndGameButton");
    Frame();
    StartGame(MODE_STRATEGY);
    EXPECT_TRUE(Visible("MainPanel->MovesOutbox"));
    EXPECT_FALSE(Visible("MainPanel->TimeOutbox"));
    EXPECT_TRUE(Visible(kCancelMove));
    // Visible but not active: no move has been made yet that could be taken back.
    EXPECT_FALSE(Active(kCancelMove));
    EXPECT_FALSE(Clickable(kPause));
    EXPECT_EQ(Shown("MainPanel->MovesOutbox"), 100);
}

TEST_F(Screens, PauseBoxPausesOnlyARunningLevelAndBlocksTheExitButton) {
    StartOnStartScreen();
    // No level clock on the start screen: a click leaves the box unchecked.
    UI_AllowClicks(kPause);
    Click(kPause);
    EXPECT_FALSE(Checked(kPause));
    EXPECT_FALSE(BI_IsPausedShown());

    StartGame(MODE_TIMETRIAL);
    Click(kPause);
    EXPECT_TRUE(Checked(kPause));
    EXPECT_TRUE(GM_IsPaused());
    EXPECT_TRUE(BI_IsPausedShown());
    EXPECT_FALSE(Clickable(kExit));
    // Ten seconds pass during the pause, yet the outbox must still show the full 100.
    CLK_AdvanceTicks(10000);
    Frame();
    EXPECT_EQ(Shown("MainPanel->TimeOutbox"), 100);
    Click(kExit);
    EXPECT_FALSE(Visible("ExitPanel"));

    Click(kPause);
    EXPECT_FALSE(GM_IsPaused());
    EXPECT_FALSE(BI_IsPausedShown());
    EXPECT_TRUE(BI_GetBoardFlags() & BOARD_INPUT);
    EXPECT_TRUE(Clickable(kExit));
}

TEST_F(Screens, PauseBoxStaysBlockedInStrategyAfterALevelChange) {
    StartOnStartScreen();
    StartGame(MODE_STRATEGY);
    // Column 0 is the fourth colour, the rest three bands; row 4 stands one cell left.
    CellGrid grid{};
    // Outside column 0, rows 0 to 2 get kind 1, rows 3 to 5 kind 2 and rows 6 to 9 kind 3; for row
    // 7 the sum is 1 + 1 + 1.
    for (int32_t r = 0; r < 10; r++)
        for (int32_t c = 0; c < 10; c++) grid.cell[r * 10 + c] = c == 0 ? KIND_COLOUR4 : 1 + (r >= 3) + (r >= 6);
    // The fourth colour sits in the last cell of row 4. One drag to the right wraps it round to
    // column 0 and moves the others into their band, which completes the level.
    for (int32_t c = 0; c < 10; c++) grid.cell[40 + c] = c == 9 ? KIND_COLOUR4 : KIND_COLOUR2;
    GM_SetCells(grid);
    // The cells were replaced behind the board's back, so it has to be refreshed before the drag.
    BI_RefreshBoard();
    DragRowRight(4);
    ASSERT_TRUE(GM_IsLevelComplete());
    Frame();
    CLK_AdvanceTicks(3001);
    // Runs frames until the level stats are gone and the animation has ended. The limit of 1200
    // frames keeps a stuck screen from hanging the test; the assertions after it then fail.
    for (int i = 0; i < 60 * 20 && (BI_IsLevelStatsShown() || BI_IsAnimating()); i++) Frame();
    ASSERT_EQ(GM_GetLevelsPlayed(), 2);
    ASSERT_TRUE(BI_GetBoardFlags() & BOARD_INPUT);

    EXPECT_FALSE(Clickable(kPause));
    EXPECT_TRUE(Clickable(kExit));
    // The keys reach the pause by another way than the checkbox, so a blocked box alone does not
    // prove that they are refused.
    for (uint32_t key : {uint32_t('P'), uint32_t(VK_PAUSE)}) {
        Key(key);
        EXPECT_FALSE(GM_IsPaused()) << key;
    }
    Click(kPause);
    EXPECT_FALSE(GM_IsPaused());
    EXPECT_FALSE(BI_IsPausedShown());
}

TEST_F(Screens, ExitCancelledWhileATimetrialGameIsPausedKeepsItPaused) {
    StartOnStartScreen();
    StartGame(MODE_TIMETRIAL);
    PauseAsWhenAway();
    // Opening the exit panel pauses a game by itself, so cancelling has to tell a pause that was
    // there before from its own.
    Click(kExit);
    ASSERT_TRUE(Visible("ExitPanel"));
    EXPECT_FALSE(Clickable("MainPanel->OptionsButton"));
    Click("ExitPanel->CancelExitButton");
    EXPECT_FALSE(Visible("ExitPanel"));
    EXPECT_TRUE(GM_IsPaused());
    EXPECT_TRUE(Checked(kPause));
    EXPECT_TRUE(Clickable(kPause));
    // After cancelling, the game is in the ordinary paused state with Exit blocked, although Exit
    // could be pressed a moment earlier.
    EXPECT_FALSE(Clickable(kExit));
    EXPECT_FALSE(BI_GetBoardFlags() & BOARD_INPUT);

    Click(kPause);
    EXPECT_FALSE(GM_IsPaused());
    EXPECT_TRUE(Clickable(kExit));
    EXPECT_TRUE(BI_GetBoardFlags() & BOARD_INPUT);

    // Not paused before: cancelling resumes.
    Click(kExit);
    EXPECT_TRUE(GM_IsPaused());
    EXPECT_TRUE(Checked(kPause));
    Click("ExitPanel->CancelExitButton");
    EXPECT_FALSE(GM_IsPaused());
    EXPECT_FALSE(Checked(kPause));
    EXPECT_TRUE(Clickable(kExit));
}

TEST_F(Screens, OptionsDuringAStrategyGameAfterAPausedTimetrialGameLetsItGoOn) {
    StartOnStartScreen();
    StartGame(MODE_TIMETRIAL);
    Click(kPause);
    // Options can be opened during a pause, unlike Exit. This first round has the options screen
    // come back to a paused game, a state that must not carry over into the Strategy game below.
    Click("MainPanel->OptionsButton");
    Click("OptionsPanel->CloseButtonSmall");
    EXPECT_TRUE(GM_IsPaused());
    EXPECT_FALSE(Clickable(kExit));
    // The pause has to be lifted first, or the click on Exit would do nothing.
    Click(kPause);
    Click(kExit);
    Click("ExitPanel->EndGameButton");
    Frame();
    ASSERT_TRUE(Visible("StartPanel"));

    StartGame(MODE_STRATEGY);
    Click("MainPanel->OptionsButton");
    EXPECT_TRUE(GM_IsPaused());
    EXPECT_FALSE(BI_GetBoardFlags() & BOARD_INPUT);
    Click("OptionsPanel->CloseButtonSmall");
    EXPECT_FALSE(GM_IsPaused());
    EXPECT_TRUE(BI_GetBoardFlags() & BOARD_INPUT);
    EXPECT_TRUE(Clickable(kExit));
    EXPECT_FALSE(Clickable(kPause));
    uint32_t before = GM_GetElapsed();
    CLK_AdvanceTicks(3000);
    // Elapsed time is in whole seconds: 3000 ticks add 3. No frame is run between the two
    // readings, so the value follows the clock directly.
    EXPECT_EQ(GM_GetElapsed(), before + 3);
}

TEST_F(Screens, OptionsFromTheStartScreenComeBackToIt) {
    StartOnStartScreen();
    Click("MainPanel->OptionsButton");
    EXPECT_TRUE(Visible("OptionsPanel"));
    EXPECT_FALSE(Visible("StartPanel"));
    EXPECT_FALSE(Clickable("MainPanel->HelpButton"));
    EXPECT_FALSE(Clickable("LogoPanel->CreditsButton"));
    Click("OptionsPanel->CloseButtonSmall");
    EXPECT_FALSE(Visible("OptionsPanel"));
    EXPECT_TRUE(Visible("StartPanel"));
    EXPECT_TRUE(Clickable("MainPanel->HelpButton"));
    EXPECT_TRUE(Clickable("LogoPanel->CreditsButton"));
    EXPECT_FALSE(Clickable(kPause));
    // Closing options resumes a game in play, but the board behind the start screen must stay
    // paused.
    EXPECT_TRUE(GM_IsPaused());
}

TEST_F(Screens, StartButtonIsSilentAfterCreditsOrHelpUntilThePointerEntersIt) {
    StartOnStartScreen();
    const struct {
        const char* open;
        const char* close;
    } screens[] = {{"LogoPanel->CreditsButton", "CreditsPanel->CloseCreditsButton"},
                   {"MainPanel->HelpButton", "HelpPanel->HelpCloseButton"}};
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.open);
        Click(screen.open);
        EXPECT_FALSE(Visible("StartPanel"));
        EXPECT_FALSE(Clickable("MainPanel->OptionsButton"));
        Click(screen.close);
        EXPECT_TRUE(Visible("StartPanel"));
        EXPECT_TRUE(Clickable("MainPanel->OptionsButton"));
        EXPECT_FALSE(StartButtonSounds());
        // The pointer goes to a far corner first, so that the next move really enters the button
        // and turns its sound back on.
        MoveTo(599, 599);
        MoveTo("StartPanel->StartButton");
        EXPECT_TRUE(StartButtonSounds());
        // Leaves the button again, so the second screen's pass does not begin with the pointer on
        // it.
        MoveTo(599, 599);
    }
}

TEST_F(Screens, HelpHasFivePagesAndKeepsThePageItWasLeftAt) {
    StartOnStartScreen();
    Click("MainPanel->HelpButton");
    EXPECT_EQ(HelpPage(), 0);
    EXPECT_FALSE(Clickable("HelpPanel->MinusButton"));
    Click("HelpPanel->MinusButton");
    EXPECT_EQ(HelpPage(), 0);
    // Pages count from 0, so four presses lead to the last page, 4, where PlusButton becomes
    // blocked.
    for (int page = 1; page <= 4; ++page) {
        Click("HelpPanel->PlusButton");
        EXPECT_EQ(HelpPage(), page);
        EXPECT_TRUE(Clickable("HelpPanel->MinusButton"));
    }
    EXPECT_FALSE(Clickable("HelpPanel->PlusButton"));
    Click("HelpPanel->PlusButton");
    EXPECT_EQ(HelpPage(), 4);
    Click("HelpPanel->MinusButton");
    EXPECT_EQ(HelpPage(), 3);
    EXPECT_TRUE(Clickable("HelpPanel->PlusButton"));
    Click("HelpPanel->HelpCloseButton");
    Click("MainPanel->HelpButton");
    // Help was closed on page 3 and reopens there, not on page 0.
    EXPECT_EQ(HelpPage(), 3);
    Click("HelpPanel->HelpCloseButton");

    // During a Timetrial game help pauses it, and closing help resumes it.
    StartGame(MODE_TIMETRIAL);
    Click("MainPanel->HelpButton");
    EXPECT_TRUE(GM_IsPaused());
    EXPECT_TRUE(Checked(kPause));
    Click("HelpPanel->HelpCloseButton");
    EXPECT_FALSE(GM_IsPaused());
    EXPECT_FALSE(Checked(kPause));
    EXPECT_TRUE(Clickable(kPause));
    EXPECT_TRUE(BI_GetBoardFlags() & BOARD_INPUT);
}

TEST_F(Screens, ExitEndsTheProgramOnTheStartScreenAndAsksDuringAGame) {
    StartOnStartScreen();
    StartGame(MODE_TIMETRIAL);
    Click(kExit);
    EXPECT_EQ(quitCount, 0);
    ASSERT_TRUE(Visible("ExitPanel"));
    Click(kExit);  // a second press while the panel shows does nothing
    Click("ExitPanel->ExitProgramButton");
    EXPECT_EQ(quitCount, 1);
    EXPECT_FALSE(Visible("ExitPanel"));

    Restart();
    Click(kExit);
    // The count goes on across Restart: one quit from the exit panel, and one from the start
    // screen, where no question is asked.
    EXPECT_EQ(quitCount, 2);
}

TEST_F(Screens, CancelMoveIsPressableWhileAMoveOfTheLevelCanBeUndone) {
    StartOnStartScreen();
    StartGame(MODE_STRATEGY);
    Frame();
    EXPECT_FALSE(Active(kCancelMove));
    // A copy taken before the move, to compare the whole board with once the move is undone.
    CellGrid before = GM_GetState().cells;
    int32_t score = GM_GetScore();
    DragRowRight(4);
    ASSERT_EQ(GM_GetMovesLeft(), 99);
    // The button's state is read after a frame has run since the move, as it is after the other
    // changes in this test.
    Frame();
    EXPECT_TRUE(Active(kCancelMove));

    // Paused under the options screen: not pressable.
    Click("MainPanel->OptionsButton");
    Frame();
    EXPECT_FALSE(Active(kCancelMove));
    Click("OptionsPanel->CloseButtonSmall");
    Frame();
    ASSERT_TRUE(Active(kCancelMove));

    Click(kCancelMove);
    EXPECT_EQ(GM_GetMovesLeft(), 100);
    // Undoing gives the move back but costs 20 points, measured against the score before the move
    // was made.
    EXPECT_EQ(GM_GetScore(), score - 20);
    EXPECT_EQ(std::memcmp(&GM_GetState().cells, &before, sizeof before), 0);
    Frame();
    EXPECT_FALSE(Active(kCancelMove));
}

TEST_F(Screens, CtrlFTogglesFullScreenAndKeepsTheOptionsBoxInStep) {
    StartOnStartScreen();
    ASSERT_EQ(GS_IsWindowed(), 1);
    // The box is the inverse of GS_IsWindowed and can be read even while its panel is hidden.
    EXPECT_FALSE(Checked("OptionsPanel->FullScreenCheckbox"));
    Key('F');
    EXPECT_EQ(GS_IsWindowed(), 1);
    KeyDown(VK_CONTROL);
    Key('F');
    KeyUp(VK_CONTROL);
    EXPECT_EQ(GS_IsWindowed(), 0);
    EXPECT_TRUE(Checked("OptionsPanel->FullScreenCheckbox"));

    // The same keys on the options screen, then the box itself.
    Click("MainPanel->OptionsButton");
    KeyDown(VK_CONTROL);
    Key('F');
    KeyUp(VK_CONTROL);
    EXPECT_EQ(GS_IsWindowed(), 1);
    EXPECT_FALSE(Checked("OptionsPanel->FullScreenCheckbox"));
    Click("OptionsPanel->FullScreenCheckbox");
    EXPECT_EQ(GS_IsWindowed(), 0);
    EXPECT_TRUE(Checked("OptionsPanel->FullScreenCheckbox"));
    Click("OptionsPanel->FullScreenCheckbox");
    EXPECT_EQ(GS_IsWindowed(), 1);
}

TEST_F(Screens, BrightnessStepsOnlyWhileBIsHeld) {
    StartOnStartScreen();
    int32_t start = GS_GetBrightness();
    Key(VK_OEM_MINUS);
    EXPECT_EQ(GS_GetBrightness(), start);
    KeyDown('B');
    Key(VK_OEM_MINUS);
    EXPECT_EQ(GS_GetBrightness(), start - 15);
    Key(VK_OEM_PLUS);
    Key(VK_OEM_PLUS);
    // One step down and two up give start + 15, capped at 255. From 250 the values run 235, 250,
    // 255; from 240 they run 225, 240, 255, where both branches agree.
    EXPECT_EQ(GS_GetBrightness(), start > 240 ? 255 : start + 15);
    // Twenty steps of 15 make 300, more than the whole range of 255, so the end is reached from
    // any starting value and the surplus steps test the limit.
    for (int i = 0; i < 20; ++i) Key(VK_OEM_MINUS);
    EXPECT_EQ(GS_GetBrightness(), 0);
    KeyUp('B');
    Key(VK_OEM_PLUS);
    EXPECT_EQ(GS_GetBrightness(), 0);
    KeyDown('B');
    for (int i = 0; i < 20; ++i) Key(VK_OEM_PLUS);
    KeyUp('B');
    EXPECT_EQ(GS_GetBrightness(), 255);
}

TEST_F(Screens, AMissingDifficultyTableOrPanelFailsTheStartAndSavesNothing) {
    GameArchiveOptions noTable;
    noTable.difficultyTable = false;
    EXPECT_FALSE(StartUp(noTable));
    ShutDown();
    EXPECT_NE(dir.read("Mervane.log").find("opening diff file failed"), std::string::npos);

    dir.write("Mervane.cfg", RecordInts({2, 33, 1, 44, 60}));
    GameArchiveOptions noHelp;
    noHelp.missingPanels = {"HelpPanel"};
    EXPECT_FALSE(StartUp(noHelp));
    // Changes the setting in memory, so that a save during ShutDown would alter the file and fail
    // the comparison below.
    CFG_SetDifficulty(77);
    ShutDown();
    EXPECT_EQ(dir.read("Mervane.cfg"), RecordInts({2, 33, 1, 44, 60}));
}

// Every way the game's own data can stop the start leaves its reason in the log.
TEST_F(Screens, DamagedPanelsOrAShortDifficultyTableLogWhatIsWrong) {
    std::vector<FdEntry> entries;
    ASSERT_TRUE(GA_Entries(GameArchiveOptions(), entries));
    // Finds an entry's contents by the end of its stored path. Callers put a backslash in front,
    // so that a longer file name with the same ending does not match. A missing entry is reported
    // with ADD_FAILURE, because the fatal ASSERT macros cannot be used in a function that returns
    // a value.
    auto entryBytes = [&](const std::string& tail) {
        for (const FdEntry& e : entries)
            if (e.storedPath.size() >= tail.size() &&
                e.storedPath.compare(e.storedPath.size() - tail.size(), tail.size(), tail) == 0)
                return std::string(e.bytes.begin(), e.bytes.end());
        ADD_FAILURE() << tail << " is not in the archive";
        return std::string();
    };
    // Four characters replace four, so everything after the version keeps its offset and only the
    // version is wrong.
    auto otherVersion = [&](const std::string& tail) { return entryBytes(tail).replace(PNL_VERSION, 4, "1001"); };
    // Going through c_str() cuts the text at its first zero byte, which leaves just the first name
    // in the panel's list.
    const std::string child = entryBytes("\\MainPanel.pnl").substr(PNL_NAME_LIST).c_str();
    struct Case {
        const char* entry;
        std::string bytes;
        // Null where the expected message contains the child's name and so has to be put together
        // in the loop.
        const char* line;
    };
    // An empty entry, junk and a wrong version must all give the same message. The difficulty
    // table takes 40 bytes a level, 4000 for 100 levels, so the 40 bytes given here cover one
    // level only.
    const Case cases[] = {
        {"MainPanel.pnl", "", "ERROR panel file \"MainPanel.pnl\" is not of version 1000\n"},
        {"MainPanel.pnl", "junk, not a panel", "ERROR panel file \"MainPanel.pnl\" is not of version 1000\n"},
        {"MainPanel.pnl", otherVersion("\\MainPanel.pnl"),
         "ERROR panel file \"MainPanel.pnl\" is not of version 1000\n"},
        {"WelcomePanel.pnl", otherVersion("\\WelcomePanel.pnl"),
         "ERROR panel file \"WelcomePanel.pnl\" is not of version 1000\n"},
        {child.c_str(), "", nullptr},
        {"Diff.dat", std::string(40, '\x01'),
         "ERROR difficulty table of 40 bytes is too short: its 100 levels take 4000 bytes\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        GameArchiveOptions options;
        options.replacedEntries = {{c.entry, c.bytes}};
        std::remove(dir.file("Player.dat").c_str());  // a first run, so the welcome screen loads
        EXPECT_FALSE(StartUp(options));
        ShutDown();
        const std::string log = dir.read("Mervane.log");
        const std::string line = c.line ? c.line : "ERROR panel file \"" + child + "\" is not of version 1000\n";
        EXPECT_NE(log.find(line), std::string::npos) << log;
        // A table that opens but is too short must not be reported as one that could not be
        // opened.
        EXPECT_EQ(log.find("opening diff file failed"), std::string::npos) << "the table did open";
    }
}
