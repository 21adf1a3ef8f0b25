// The screens by keyboard and gamepad: Escape's way out of each panel, P and Start for
// the Pause box, and the arrows between the controls while the board takes no keys.
#include <functional>

#include "board/BI_Main.h"
#include "game/GameState.h"
#include "graphics/GS_Sprite.h"
#include "platform/PL_Messages.h"
#include "tests/flow/FlowWorld.h"
#include "ui/UI_Control.h"
#include "ui/UI_Main.h"

namespace {
const char* const kPause = "MainPanel->PauseCheckbox";

std::string Focused() {
    Control* c = UI_ControlOf(UI_GetFocus());
    return c ? c->fullPath : "";
}

class Keys : public FlowTest {
protected:
    void StartOnStartScreen() {
        dir.write("Mervane.cfg", RecordInts({1, 10, 1, 60, 60}));
        Start();
        Key(VK_ESCAPE);  // the welcome screen's way out
        ASSERT_TRUE(Visible("StartPanel"));
    }
    void StartGame(int32_t mode) {
        Click(mode == MODE_STRATEGY ? "StartPanel->StrategyCheckbox" : "StartPanel->TimetrialCheckbox");
        Click("StartPanel->StartButton");
        Frame();
    }
};
}  // namespace

TEST_F(Keys, EscapeTakesTheWayOutOfWhateverIsOpen) {
    StartOnStartScreen();
    // Nothing to leave on the start screen: Escape never ends the program.
    Key(VK_ESCAPE);
    EXPECT_EQ(quitCount, 0);
    EXPECT_TRUE(Visible("StartPanel"));

    struct Case {
        const char* opener;
        const char* panel;
        const char* backTo;
    } cases[] = {
        {"MainPanel->OptionsButton", "OptionsPanel", "StartPanel"},
        {"MainPanel->HelpButton", "HelpPanel", "StartPanel"},
        {"LogoPanel->CreditsButton", "CreditsPanel", "StartPanel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        Click(c.opener);
        ASSERT_TRUE(Visible(c.panel));
        Key(VK_ESCAPE);
        EXPECT_FALSE(Visible(c.panel));
        EXPECT_TRUE(Visible(c.backTo));
    }
    // The high scores close back onto the options they came from.
    Click("MainPanel->OptionsButton");
    Click("OptionsPanel->HighScoreButton");
    Key(VK_ESCAPE);
    EXPECT_FALSE(Visible("HighScoreTablePanel"));
    EXPECT_TRUE(Visible("OptionsPanel"));
    Key(VK_ESCAPE);

    // In a game Escape asks, as the Exit button does, and asked again it goes back to the game.
    StartGame(MODE_STRATEGY);
    Key(VK_ESCAPE);
    EXPECT_TRUE(Visible("ExitPanel"));
    EXPECT_TRUE(GM_IsPaused());
    EXPECT_FALSE(BI_GetBoardFlags() & BOARD_INPUT);
    Key(VK_GAMEPAD_B);
    EXPECT_FALSE(Visible("ExitPanel"));
    EXPECT_FALSE(GM_IsPaused());
    EXPECT_TRUE(BI_GetBoardFlags() & BOARD_INPUT);
    EXPECT_EQ(quitCount, 0);
    EXPECT_TRUE(GM_IsRunning());
}

TEST_F(Keys, PAndStartTickPauseOnlyWhileTheBoxCanBeClicked) {
    StartOnStartScreen();
    Key('P');
    EXPECT_FALSE(Checked(kPause));
    StartGame(MODE_TIMETRIAL);
    for (uint32_t key : {uint32_t('P'), uint32_t(VK_PAUSE), uint32_t(VK_GAMEPAD_MENU)}) {
        SCOPED_TRACE(key);
        Key(key);
        EXPECT_TRUE(Checked(kPause));
        EXPECT_TRUE(GM_IsPaused());
        EXPECT_TRUE(BI_IsPausedShown());
        // The Exit button is blocked while paused, so Escape leaves the pause alone.
        Key(VK_ESCAPE);
        EXPECT_FALSE(Visible("ExitPanel"));
        Key(key);
        EXPECT_FALSE(Checked(kPause));
        EXPECT_FALSE(GM_IsPaused());
    }
    // Ctrl + P is not P.
    KeyDown(VK_CONTROL);
    Key('P');
    KeyUp(VK_CONTROL);
    EXPECT_FALSE(Checked(kPause));
    // Strategy has no pause.
    Key(VK_ESCAPE);
    Click("ExitPanel->EndGameButton");
    Frames(2);
    if (Visible("HighScoreInboxPanel")) Key(VK_RETURN);
    if (Visible("HighScoreTablePanel")) Key(VK_ESCAPE);
    ASSERT_TRUE(Visible("StartPanel"));
    StartGame(MODE_STRATEGY);
    Key('P');
    EXPECT_FALSE(Checked(kPause));
    EXPECT_FALSE(GM_IsPaused());
}

TEST_F(Keys, BackspaceAndCtrlZCancelOneMoveAPressWhileTheButtonCouldBePressed) {
    StartOnStartScreen();
    StartGame(MODE_STRATEGY);
    Frame();
    const int32_t score = GM_GetScore();
    // Before the first move there is nothing to cancel.
    Key(VK_BACK);
    KeyDown(VK_CONTROL);
    Key('Z');
    KeyUp(VK_CONTROL);
    EXPECT_EQ(GM_GetMovesLeft(), 100);
    EXPECT_EQ(GM_GetScore(), score);

    struct Case {
        const char* name;
        bool ctrl;
        uint32_t key;
    } cases[] = {{"Backspace", false, VK_BACK}, {"Ctrl+Z", true, 'Z'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t before = GM_GetScore();
        DragRowRight(4);
        DragRowRight(5);
        ASSERT_EQ(GM_GetMovesLeft(), 98);
        Frame();
        if (c.ctrl) KeyDown(VK_CONTROL);
        KeyDown(c.key);
        KeyDown(c.key);  // held: the repeat cancels nothing more
        KeyDown(c.key);
        KeyUp(c.key);
        if (c.ctrl) KeyUp(VK_CONTROL);
        EXPECT_EQ(GM_GetMovesLeft(), 99);
        EXPECT_EQ(GM_GetScore(), before - 20);
        Key(VK_BACK);
        EXPECT_EQ(GM_GetMovesLeft(), 100);
        Frame();
    }
    // Z alone and Ctrl+Backspace are not the key.
    DragRowRight(4);
    Frame();
    Key('Z');
    KeyDown(VK_CONTROL);
    Key(VK_BACK);
    KeyUp(VK_CONTROL);
    EXPECT_EQ(GM_GetMovesLeft(), 99);
    // Nor while Options, Help or Exit is open over the game.
    for (const char* opener : {"MainPanel->OptionsButton", "MainPanel->HelpButton", "MainPanel->MainExitButton"}) {
        SCOPED_TRACE(opener);
        Click(opener);
        Key(VK_BACK);
        EXPECT_EQ(GM_GetMovesLeft(), 99);
        Key(VK_ESCAPE);
        Frame();
    }
    Key(VK_BACK);
    EXPECT_EQ(GM_GetMovesLeft(), 100);
}

TEST_F(Keys, ArrowsWalkTheControlsOnlyWhileTheBoardTakesNoKeys) {
    StartOnStartScreen();
    Key(VK_DOWN);
    const std::string first = Focused();
    EXPECT_NE(first, "");
    Key(VK_RIGHT);
    EXPECT_NE(Focused(), first);
    Key(VK_UP);
    EXPECT_EQ(Focused(), first);

    // The whole start by keys.
    for (int i = 0; i < 20 && Focused() != "StartPanel->StartButton"; ++i) Key(VK_DOWN);
    ASSERT_EQ(Focused(), "StartPanel->StartButton");
    Key(VK_RETURN);
    Frame();
    ASSERT_TRUE(GM_IsRunning());
    EXPECT_FALSE(Visible("StartPanel"));

    // In play the arrows belong to the board's cursor, which takes the keyboard from the ring.
    Key(VK_TAB);
    EXPECT_NE(Focused(), "");
    Key(VK_DOWN);
    EXPECT_EQ(Focused(), "");
    EXPECT_EQ(BI_GetCursorRow(), 1);
}

TEST_F(Keys, OneKeyboardFocusAtATime) {
    auto helpPage = [] { return GS_GetSpriteCell(UI_ControlOf(UI_FindControl("HelpPanel->HelpTextPanel"))->sprite); };
    struct Case {
        const char* name;
        std::function<void()> keys;
        const char* ring;  // the focused control, "" for none
    };
    const Case cases[] = {
        {"welcome screen, Tab", [&] { Key(VK_TAB); }, "WelcomePanel->CloseButtonSmall"},
        {"paused, Tab to Options, P, an arrow",
         [&] {
             Key(VK_ESCAPE);
             StartGame(MODE_TIMETRIAL);
             Key('P');
             for (int i = 0; i < 30 && Focused() != "MainPanel->OptionsButton"; ++i) Key(VK_TAB);
             Key('P');
             Key(VK_RIGHT);
             EXPECT_EQ(BI_GetCursorColumn(), 1);
         },
         ""},
        {"in play, Tab, then the board's cursor",
         [&] {
             Key(VK_ESCAPE);
             StartGame(MODE_TIMETRIAL);
             Key(VK_TAB);
             ASSERT_NE(Focused(), "");
             Key(VK_DOWN);
         },
         ""},
        {"a game ends from the Exit box",
         [&] {
             Key(VK_ESCAPE);
             StartGame(MODE_STRATEGY);
             Key(VK_ESCAPE);
             for (int i = 0; i < 30 && Focused() != "ExitPanel->EndGameButton"; ++i) Key(VK_TAB);
             Key(VK_RETURN);
             Frames(2);
             if (Visible("HighScoreInboxPanel")) Key(VK_RETURN);
             if (Visible("HighScoreTablePanel")) Key(VK_ESCAPE);
             ASSERT_TRUE(Visible("StartPanel"));
             EXPECT_EQ(Focused(), "");
         },
         ""},
        {"Options closed by Escape",
         [&] {
             Key(VK_ESCAPE);
             Click("MainPanel->OptionsButton");
             Key(VK_TAB);
             ASSERT_NE(Focused(), "");
             Key(VK_ESCAPE);
         },
         ""},
        {"Help: the arrows turn the pages",
         [&] {
             Key(VK_ESCAPE);
             Click("MainPanel->HelpButton");
             Key(VK_TAB);
             const std::string ring = Focused();
             Key(VK_LEFT);  // the first page: nothing before it
             EXPECT_EQ(helpPage(), 0);
             Key(VK_RIGHT);
             Key(VK_RIGHT);
             EXPECT_EQ(helpPage(), 2);
             Key(VK_LEFT);
             EXPECT_EQ(helpPage(), 1);
             EXPECT_EQ(Focused(), ring);
             Key(VK_ESCAPE);
             Click("MainPanel->HelpButton");
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("Mervane.cfg", RecordInts({1, 10, 1, 60, 60}));
        Start();
        c.keys();
        EXPECT_EQ(Focused(), c.ring);
        ShutDown();
    }
}
