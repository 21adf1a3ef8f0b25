/*
 * Plays through the high score screens, the settings and the player file in the running game,
 * checking both what is shown and the bytes on disk. A typical test seeds the two files with
 * StartWith, ends a game at once with PlayAndEnd and confirms a name if the score enters the
 * table. PlayerFile decides that outcome through the scores it puts in each table. Restart and
 * ShutDown save the files, so checks on saving at once have to read them before either call.
 */
#include <cstring>
#include <vector>

#include "board/BI_Main.h"
#include "board/BI_MainAccess.h"
#include "core/Clock.h"
#include "flow/HighScoreScreen.h"
#include "flow/HighScoreScreenAccess.h"
#include "game/GameState.h"
#include "graphics/GS_Main.h"
#include "persist/HighScore.h"
#include "persist/Player.h"
#include "persist/RecordBytes.h"
#include "platform/PL_Device.h"
#include "platform/PL_Messages.h"
#include "sound/Sound.h"
#include "tests/flow/FlowWorld.h"
#include "ui/UI_Control.h"
#include "ui/UI_Main.h"

namespace {
const char* const kNameBox = "HighScoreInboxPanel->HighScoreInbox";

int32_t IntAt(const std::string& bytes, size_t at) {
    return REC_ReadInt(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
}

// A player file whose tables any finished game beats: scores −1 … −10 (or the
// defaults for a mode that keeps them), shown table 1.
std::string PlayerFile(bool lowTimetrial, bool lowStrategy) {
    // A 37-byte head is followed by two tables of ten 21-byte rows: Strategy at 37 and Timetrial
    // at 247 (37 + 210), ending at 457. A row is a 17-byte name, terminator included, and a 4-byte
    // score. The head holds the highest levels at 0 and 4, the last name at 8 and the shown table
    // at 25.
    std::string b(457, '\0');
    auto put = [&](size_t at, int32_t v) { REC_WriteInt(reinterpret_cast<uint8_t*>(&b[at]), v); };
    put(0, 10);
    put(4, 10);
    std::memcpy(&b[8], "Mervane", 7);
    put(25, 1);
    const int32_t defaults[10] = {500000, 400000, 300000, 200000, 100000, 50000, 40000, 30000, 20000, 10000};
    for (int table = 0; table < 2; ++table) {
        bool low = table == 0 ? lowStrategy : lowTimetrial;
        for (int r = 0; r < 10; ++r) {
            size_t row = (table == 0 ? 37 : 247) + size_t(r) * 21;
            std::memcpy(&b[row], "Mervane", 7);
            // A game ended at once scores 0: that beats the -1 at the top of a low table but not
            // the 10000 at the bottom of a default one.
            put(row + 17, low ? -1 - r : defaults[r]);
        }
    }
    return b;
}

std::string NameAt(int32_t mode, int32_t index) {
    HighScoreEntry e{};
    HS_GetEntry(mode, index, &e);
    return e.name;
}

class HighScores : public FlowTest {
protected:
    // Both files must be in the folder before Start, which loads them. The settings begin with
    // Timetrial, difficulty 10, windowed and volume 60.
    void StartWith(const std::string& player) {
        dir.write("Mervane.cfg", RecordInts({1, 10, 1, 60, 60}));
        dir.write("Player.dat", player);
        Start();
    }
    // A game of the mode ended at once with End Game; one frame runs the end of it.
    void PlayAndEnd(int32_t mode) {
        Click(mode == MODE_STRATEGY ? "StartPanel->StrategyCheckbox" : "StartPanel->TimetrialCheckbox");
        Click("StartPanel->StartButton");
        Frame();
        Click("MainPanel->MainExitButton");
        Click("ExitPanel->EndGameButton");
        Frame();
    }
    void ConfirmName(const std::string& name) {
        // Sixteen is the longest name the player file holds, so this empties the box whatever it
        // was filled with; extra backspaces do nothing. The letters arrive without Shift, so "Ada"
        // is entered as "ada".
        for (size_t i = 0; i < 16; ++i) Key(VK_BACK);
        Type(name);
        Key(VK_SPACE);
    }
    void OpenTableFromOptions() {
        Click("MainPanel->OptionsButton");
        Click("OptionsPanel->HighScoreButton");
    }
};
}  // namespace

TEST_F(HighScores, EndGameGoesStraightToTheStartScreenWithoutAHighScore) {
    // Both tables hold the defaults, so a score of 0 skips the name box. End Game also plays no
    // game-over sound, unlike running out of time.
    StartWith(PlayerFile(false, false));
    PlayAndEnd(MODE_TIMETRIAL);
    EXPECT_TRUE(Visible("StartPanel"));
    EXPECT_TRUE(Visible("LogoPanel"));
    EXPECT_FALSE(Visible("HighScoreInboxPanel"));
    EXPECT_FALSE(Visible("MainPanel->TimeOutbox"));
    EXPECT_FALSE(BI_IsGameActive());
    EXPECT_EQ(BI_GetPlayCount("GameOver.wav"), 0);
    EXPECT_TRUE(Clickable("MainPanel->OptionsButton"));
}

TEST_F(HighScores, NameEntryClicksOncePerChangeAndReturnConfirmsAsSpaceDoes) {
    StartWith(PlayerFile(true, false));
    PlayAndEnd(MODE_TIMETRIAL);
    ASSERT_TRUE(Visible("HighScoreInboxPanel"));
    EXPECT_FALSE(Visible("StartPanel"));
    EXPECT_STREQ(UI_GetText(kNameBox), "Mervane");

    // The counts are taken relative to this value: 7 for the letters of "Mervane", 10 more for the
    // letters that fit make 17, and the last backspace makes 18.
    int32_t clicks = HS_GetTypingRequests();
    for (int i = 0; i < 8; ++i) Key(VK_BACK);  // seven changes, then one at the empty end
    EXPECT_STREQ(UI_GetText(kNameBox), "");
    EXPECT_EQ(HS_GetTypingRequests() - clicks, 7);
    Type("ABCDEFGHIJK");  // the eleventh stays out and stays silent
    EXPECT_STREQ(UI_GetText(kNameBox), "abcdefghij");
    EXPECT_EQ(HS_GetTypingRequests() - clicks, 17);
    Key(VK_BACK);
    EXPECT_EQ(HS_GetTypingRequests() - clicks, 18);

    int32_t confirms = HS_GetConfirmRequests();
    Key(VK_RETURN);
    EXPECT_EQ(HS_GetConfirmRequests(), confirms + 1);
    EXPECT_FALSE(Visible("HighScoreInboxPanel"));
    EXPECT_TRUE(Visible("HighScoreTablePanel"));
    EXPECT_TRUE(Visible("HighScoreTablePanel->HighScoreTimetrial"));
    EXPECT_FALSE(Visible("HighScoreTablePanel->HighScoreStrategy"));
    EXPECT_EQ(NameAt(MODE_TIMETRIAL, 0), "abcdefghi");
    EXPECT_EQ(HS_GetLastRank(MODE_TIMETRIAL), 1);
    EXPECT_STREQ(HS_GetLastName(), "abcdefghi");
    Frame();  // the table draws without trouble

    // Closing a table opened by the name entry leads to the start screen.
    Click("HighScoreTablePanel->CloseHighscoresButton");
    EXPECT_FALSE(Visible("HighScoreTablePanel"));
    EXPECT_TRUE(Visible("StartPanel"));
    EXPECT_FALSE(Visible("OptionsPanel"));
    EXPECT_TRUE(Clickable("MainPanel->OptionsButton"));
    // Opened from the options, it goes back there.
    OpenTableFromOptions();
    Click("HighScoreTablePanel->CloseHighscoresButton");
    EXPECT_TRUE(Visible("OptionsPanel"));
    EXPECT_FALSE(Visible("StartPanel"));
}

TEST_F(HighScores, AnEmptyNameInsertsNothingAndStillShowsTheTable) {
    // Score 0 would go above the -1 at the top, yet an empty name leaves the table, the rank of 0
    // and the last name from the player file as they were.
    StartWith(PlayerFile(true, true));
    PlayAndEnd(MODE_STRATEGY);
    ASSERT_TRUE(Visible("HighScoreInboxPanel"));
    ConfirmName("");
    EXPECT_TRUE(Visible("HighScoreTablePanel"));
    EXPECT_EQ(HS_GetLastRank(MODE_STRATEGY), 0);
    HighScoreEntry top{};
    HS_GetEntry(MODE_STRATEGY, 0, &top);
    EXPECT_EQ(top.score, -1);
    EXPECT_STREQ(HS_GetLastName(), "Mervane");
}

TEST_F(HighScores, ShownTableIsRememberedOnlyFromTheHeaderButton) {
    StartWith(PlayerFile(true, true));
    PlayAndEnd(MODE_STRATEGY);
    ConfirmName("Ada");
    EXPECT_TRUE(Visible("HighScoreTablePanel->HighScoreStrategy"));
    // Name entry shows the table of the mode just played without changing the stored choice, which
    // PlayerFile set to Timetrial.
    EXPECT_EQ(HS_GetShownTable(), MODE_TIMETRIAL);
    Click("HighScoreTablePanel->CloseHighscoresButton");

    Restart();
    OpenTableFromOptions();
    EXPECT_TRUE(Visible("HighScoreTablePanel->HighScoreTimetrial"));
    EXPECT_FALSE(Visible("HighScoreTablePanel->HighScoreStrategy"));
    Click("HighScoreTablePanel->HighScoreHeaderButton");
    EXPECT_TRUE(Visible("HighScoreTablePanel->HighScoreStrategy"));
    EXPECT_FALSE(Visible("HighScoreTablePanel->HighScoreTimetrial"));

    Restart();
    OpenTableFromOptions();
    EXPECT_TRUE(Visible("HighScoreTablePanel->HighScoreStrategy"));
    EXPECT_EQ(IntAt(dir.read("Player.dat"), 25), MODE_STRATEGY);
}

TEST_F(HighScores, ResetClearsOnlyTheShownTableAndItsMark) {
    StartWith(PlayerFile(true, true));
    PlayAndEnd(MODE_STRATEGY);
    ConfirmName("Ada");
    Click("HighScoreTablePanel->CloseHighscoresButton");
    PlayAndEnd(MODE_TIMETRIAL);
    ConfirmName("Bob");
    Click("HighScoreTablePanel->CloseHighscoresButton");
    ASSERT_EQ(HS_GetLastRank(MODE_STRATEGY), 1);
    ASSERT_EQ(HS_GetLastRank(MODE_TIMETRIAL), 1);

    OpenTableFromOptions();  // the stored shown table: Timetrial
    Click("HighScoreTablePanel->ResetButton");
    EXPECT_EQ(HS_GetLastRank(MODE_TIMETRIAL), 0);
    HighScoreEntry e{};
    HS_GetEntry(MODE_TIMETRIAL, 0, &e);
    EXPECT_EQ(e.score, 500000);
    EXPECT_STREQ(e.name, "Mervane");
    EXPECT_EQ(HS_GetLastRank(MODE_STRATEGY), 1);
    EXPECT_EQ(NameAt(MODE_STRATEGY, 0), "ada");
}

TEST_F(HighScores, ANormalExitWritesTheChosenSettingsAndScores) {
    Start();  // no files: full screen, Timetrial, difficulty 10, volume 60
    EXPECT_EQ(GS_IsWindowed(), 0);
    EXPECT_TRUE(Checked("OptionsPanel->FullScreenCheckbox"));
    EXPECT_EQ(SS_GetVolume(), 60);
    // With no player file the welcome panel comes up first and must be closed; the tests that
    // write Player.dat skip this click.
    Click("WelcomePanel->CloseButtonSmall");
    EXPECT_TRUE(Checked("StartPanel->TimetrialCheckbox"));
    Click("StartPanel->StrategyCheckbox");
    // The slider counts from 0 and difficulty from 1: 41 plus one step is 42, saved as difficulty
    // 43. A press 105 pixels right of a slider's position steps it up; one 5 pixels left of it, as
    // for the volume below, steps it down.
    UI_SetValue("StartPanel->DifficultySlider", 41);
    Control* slider = Find("StartPanel->DifficultySlider");
    MoveTo(int(slider->position.x) + 105, int(slider->position.y) + 5);
    LeftDown();
    LeftUp();  // one step right: 43
    Click("MainPanel->OptionsButton");
    UI_SetValue("OptionsPanel->SoundVolumeSlider", 30);
    Control* volume = Find("OptionsPanel->SoundVolumeSlider");
    MoveTo(int(volume->position.x) - 5, int(volume->position.y) + 5);
    LeftDown();
    LeftUp();  // one step left: 29
    EXPECT_EQ(SS_GetVolume(), 29);
    Click("OptionsPanel->FullScreenCheckbox");
    EXPECT_EQ(GS_IsWindowed(), 1);
    Click("OptionsPanel->CloseButtonSmall");
    ShutDown();
    // In order: Strategy, difficulty 43, windowed after the full-screen click, volume 29, and a
    // fifth value this test does not touch.
    EXPECT_EQ(dir.read("Mervane.cfg"), RecordInts({2, 43, 1, 29, 60}));
    EXPECT_EQ(dir.read("Player.dat").size(), 457u);
    std::string log = dir.read("Mervane.log");
    EXPECT_NE(log.find("configuration file \"Mervane.cfg\" not found, creating..."), std::string::npos);
    EXPECT_NE(log.find("player file \"Player.dat\" not found, creating..."), std::string::npos);
}

TEST_F(HighScores, DamagedFilesStartTheGameOnDefaultsAndAreWrittenBackSane) {
    // Whole files, but with impossible values and no text terminators.
    dir.write("Mervane.cfg", RecordInts({9, 0, 1, 400, 7}));
    // Every number in the file reads as 0x7f7f7f7f, and no name ends in a zero byte.
    std::string player(457, '\x7f');
    dir.write("Player.dat", player);
    Start();
    EXPECT_TRUE(Checked("StartPanel->TimetrialCheckbox"));
    // The difficulty has fallen back to 10, which the slider shows as 9.
    EXPECT_EQ(UI_GetValue("StartPanel->DifficultySlider"), 9);
    EXPECT_EQ(UI_GetValue("OptionsPanel->SoundVolumeSlider"), 60);
    EXPECT_EQ(SS_GetVolume(), 60);
    // The name field is 17 bytes; its last byte becomes the terminator, leaving 16 characters.
    EXPECT_EQ(std::strlen(HS_GetLastName()), 16u);
    // A score of 0 beats nothing in a table of 0x7f7f7f7f.
    Click("StartPanel->StartButton");
    Frame();
    Click("MainPanel->MainExitButton");
    Click("ExitPanel->EndGameButton");
    Frame();
    EXPECT_TRUE(Visible("StartPanel"));
    OpenTableFromOptions();
    EXPECT_TRUE(Visible("HighScoreTablePanel->HighScoreTimetrial"));
    Frame();
    Click("HighScoreTablePanel->CloseHighscoresButton");
    Click("OptionsPanel->CloseButtonSmall");
    ShutDown();
    // Each impossible value went back to its default: mode 9 to 1, difficulty 0 to 10, volume 400
    // to 60, and the final 7 to 60. The valid window flag kept its 1.
    EXPECT_EQ(dir.read("Mervane.cfg"), RecordInts({1, 10, 1, 60, 60}));
    std::string saved = dir.read("Player.dat");
    ASSERT_EQ(saved.size(), 457u);
    EXPECT_EQ(saved[8 + 16], '\0');
    EXPECT_EQ(IntAt(saved, 25), 1);
    EXPECT_EQ(IntAt(saved, 29), 0);
}

TEST_F(HighScores, TheTableStarsTheLatestRowUntilItsReset) {
    StartWith(PlayerFile(true, false));
    PlayAndEnd(MODE_TIMETRIAL);
    ConfirmName("Ada");
    // The table is drawn by the frame step onto the finished frame, before it is shown.
    auto lit = [&](int x, int y) {
        Frame();
        // Frame clears the picture after its own step, which wipes the table, so a second step
        // draws it again before the read.
        BI_FrameStep();
        std::vector<uint8_t> rgba(800 * 600 * 4);
        EXPECT_TRUE(PL_ReadBackBuffer(rgba.data(), uint32_t(rgba.size())));
        // Four bytes a pixel in rows of 800: point (134, 159) starts at byte (159 × 800 + 134) × 4
        // = 509336.
        const uint8_t* p = &rgba[(size_t(y) * 800 + size_t(x)) * 4];
        return p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF;
    };
    // Row 1: "ada" covers x 229 … 293 in its 16-pixel glyphs; "*ada*" reaches out to 213.
    EXPECT_TRUE(lit(134, 159));  // the rank label
    EXPECT_TRUE(lit(261, 159));
    EXPECT_TRUE(lit(217, 159));
    // A star would begin one 16-pixel glyph further left, at 181, and so would cover x 184.
    EXPECT_FALSE(lit(184, 188));  // row 2's "Mervane" is not marked: it begins at 197
    Click("HighScoreTablePanel->ResetButton");
    EXPECT_FALSE(lit(184, 159));
    EXPECT_TRUE(lit(261, 159));
}

TEST_F(HighScores, AGameOutOfTimeAnnouncesItsEndAndRecordsTheLevelReached) {
    StartWith(PlayerFile(false, false));
    // Slider 40 plus one step is 41, which is level 42.
    UI_SetValue("StartPanel->DifficultySlider", 40);
    Control* slider = Find("StartPanel->DifficultySlider");
    MoveTo(int(slider->position.x) + 105, int(slider->position.y) + 5);
    LeftDown();
    LeftUp();
    Click("StartPanel->StartButton");
    Frame();
    int32_t announced = BI_GetPlayCount("GameOver.wav");
    CLK_AdvanceTicks(101000);
    Frame();
    EXPECT_EQ(BI_GetPlayCount("GameOver.wav"), announced + 1);
    EXPECT_EQ(PLR_GetHighestLevel(MODE_TIMETRIAL), 42);
    EXPECT_EQ(PLR_GetHighestLevel(MODE_STRATEGY), 10);
    EXPECT_FALSE(Visible("StartPanel"));
    EXPECT_FALSE(Clickable("MainPanel->OptionsButton"));
    // The ended game is held on screen for a while: after 2990 ticks the start screen is still
    // hidden, after 3010 it is there.
    CLK_AdvanceTicks(2990);
    Frame();
    EXPECT_FALSE(Visible("StartPanel"));
    CLK_AdvanceTicks(20);
    Frame();
    EXPECT_TRUE(Visible("StartPanel"));
    EXPECT_FALSE(Visible("HighScoreInboxPanel"));
    ShutDown();
    // Offset 4 holds Timetrial's highest level, which PlayerFile had set to 10.
    EXPECT_EQ(IntAt(dir.read("Player.dat"), 4), 42);
}

TEST_F(HighScores, WhatMattersIsOnDiskAtOnceNotOnlyAtExit) {
    StartWith(PlayerFile(true, false));
    const std::string player = dir.read("Player.dat");

    // Starting a game keeps its mode and difficulty.
    Click("StartPanel->StrategyCheckbox");
    // Ticking the mode changes nothing on disk; the Start button writes it.
    EXPECT_EQ(IntAt(dir.read("Mervane.cfg"), 0), MODE_TIMETRIAL);
    Click("StartPanel->StartButton");
    EXPECT_EQ(IntAt(dir.read("Mervane.cfg"), 0), MODE_STRATEGY);
    Frame();
    // The Strategy table holds the defaults here, so this game ends on the start screen, with
    // Options within reach.
    Click("MainPanel->MainExitButton");
    Click("ExitPanel->EndGameButton");
    Frame();

    // The volume slider changes nothing on disk step by step; closing Options keeps the value.
    Click("MainPanel->OptionsButton");
    UI_SetValue("OptionsPanel->SoundVolumeSlider", 30);
    Control* volume = Find("OptionsPanel->SoundVolumeSlider");
    for (int step = 0; step < 2; ++step) {
        MoveTo(int(volume->position.x) - 5, int(volume->position.y) + 5);
        LeftDown();
        LeftUp();
    }
    EXPECT_EQ(SS_GetVolume(), 28);
    // Offset 12 is the volume, still 60 while two steps have taken the slider from 30 to 28.
    EXPECT_EQ(IntAt(dir.read("Mervane.cfg"), 12), 60);
    Click("OptionsPanel->CloseButtonSmall");
    EXPECT_EQ(IntAt(dir.read("Mervane.cfg"), 12), 28);

    // Ctrl+F keeps the window mode at once.
    KeyDown(VK_CONTROL);
    Key('F');
    KeyUp(VK_CONTROL);
    // Offset 8 is the windowed flag: StartWith wrote 1, full screen stores 0.
    EXPECT_EQ(IntAt(dir.read("Mervane.cfg"), 8), 0);

    // A confirmed name is in the file before the game ends; the file it replaced is the backup.
    PlayAndEnd(MODE_TIMETRIAL);
    ASSERT_TRUE(Visible("HighScoreInboxPanel"));
    ConfirmName("Kept");
    std::string saved = dir.read("Player.dat");
    ASSERT_EQ(saved.size(), 457u);
    EXPECT_STREQ(saved.c_str() + 247, "kept");
    // The backup is one write old: first the file the test began with, then, after the reset, the
    // one with "kept" in it.
    EXPECT_EQ(dir.read("Player.dat.bak"), player);

    // So is a reset table.
    Click("HighScoreTablePanel->ResetButton");
    EXPECT_STREQ(dir.read("Player.dat").c_str() + 247, "Mervane");
    EXPECT_EQ(dir.read("Player.dat.bak"), saved);
}
