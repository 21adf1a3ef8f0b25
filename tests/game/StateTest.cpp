/*
 * Checks the life of a game outside its moves: the level clock and its pauses, starting and ending
 * a game, reset, mode changes and reading cells. Time comes from the hand-set clock, so each test
 * can work out the seconds left exactly. Starting a level and starting its clock are separate
 * steps, and several tests look at what happens between them.
 */
#include <gtest/gtest.h>

#include "core/Clock.h"
#include "tests/game/GameFixture.h"

namespace {
// Installs the plain table before each test, so a level has 120 s and 40 moves.
class StateTest : public ::testing::Test {
protected:
    void SetUp() override { InstallTable(PlainRecord()); }
};

TEST_F(StateTest, PauseKeepsTheTimeLeft) {
    SetUpLevel(MODE_TIMETRIAL, 5, 1000);
    GM_StartLevelClock();
    CLK_AdvanceTicks(30000);
    EXPECT_EQ(GM_GetTimeLeft(), 90);
    GM_Pause();
    CLK_AdvanceTicks(10000);
    EXPECT_EQ(GM_GetTimeLeft(), 90);
    GM_Resume();
    EXPECT_EQ(GM_GetTimeLeft(), 90);
    CLK_AdvanceTicks(5999);
    // 35.999 s have been played, and elapsed time counts whole seconds only: 35 gone, 85 left.
    EXPECT_EQ(GM_GetTimeLeft(), 85);
    EXPECT_EQ(GM_GetElapsed(), 35u);
}

TEST_F(StateTest, PausesBeforeTheClockStartsCostNoTime) {
    // A focus-loss pause during the level change comes before the clock starts.
    SetUpLevel(MODE_TIMETRIAL, 5, 1000);
    GM_Pause();
    CLK_AdvanceTicks(7000);
    GM_Resume();
    GM_StartLevelClock();
    // The pause was over before the clock started, so the full time is there.
    EXPECT_EQ(GM_GetTimeLeft(), 120);
    CLK_AdvanceTicks(1000);
    EXPECT_EQ(GM_GetTimeLeft(), 119);

    // Started while still paused: only the pause after the start counts.
    SetUpLevel(MODE_TIMETRIAL, 5, 1000);
    GM_Pause();
    CLK_AdvanceTicks(7000);
    GM_StartLevelClock();
    CLK_AdvanceTicks(3000);
    GM_Resume();
    CLK_AdvanceTicks(2000);
    // 3 s of pause and 2 s of play followed the start, and only the play is taken off: 120 - 2.
    EXPECT_EQ(GM_GetTimeLeft(), 118);
}

TEST_F(StateTest, TimeLeftIsZeroWithoutARunningGame) {
    SetUpLevel(MODE_TIMETRIAL, 5);
    GM_StartLevelClock();
    EXPECT_EQ(GM_GetTimeLeft(), 120);
    GM_EndGame();
    EXPECT_EQ(GM_GetTimeLeft(), 0);
    EXPECT_TRUE(GM_IsGameOver());
    EXPECT_FALSE(GM_IsRunning());
    EXPECT_FALSE(GM_IsClockRunning());
}

TEST_F(StateTest, LevelsPlayedCountsEachLevelOnce) {
    SetUpLevel(MODE_STRATEGY, 40);
    GM_StartLevelClock();
    // A second start of the same level must not count it again.
    GM_StartLevelClock();
    EXPECT_EQ(GM_GetLevel(), 40);
    EXPECT_EQ(GM_GetLevelsPlayed(), 1);
    // Needed before the next level: GM_StartLevel does nothing while the clock runs.
    GM_StopLevelClock();
    GM_StartLevel(41);
    GM_StartLevelClock();
    EXPECT_EQ(GM_GetLevel(), 41);
    EXPECT_EQ(GM_GetLevelsPlayed(), 2);
}

TEST_F(StateTest, StartingTheClockClearsCompletionAndEffects) {
    SetUpLevel(MODE_TIMETRIAL, 5);
    GM_SetCells(Filled(KIND_COLOUR1));
    // Completion and both effects are set before the clock starts, as leftovers that
    // GM_StartLevelClock has to clear.
    GM_CheckLevelComplete();
    GM_TriggerWrap(KIND_ROTOR);
    GM_TriggerWrap(KIND_TINTER);
    ASSERT_TRUE(GM_IsLevelComplete());
    GM_StartLevelClock();
    EXPECT_FALSE(GM_IsLevelComplete());
    EXPECT_FALSE(GM_IsRotorPending());
    EXPECT_FALSE(GM_IsTintActive());
}

TEST_F(StateTest, ResetEndsThePauseAndClearsTheGame) {
    SetUpLevel(MODE_STRATEGY, 12);
    GM_StartLevelClock();
    GM_ShiftRowRight(0);
    GM_Pause();
    GM_StopLevelClock();
    // Called with the game still paused, to show that the reset ends the pause as well.
    GM_Reset();
    EXPECT_FALSE(GM_IsPaused());
    EXPECT_FALSE(GM_IsRunning());
    EXPECT_EQ(GM_GetLevel(), 0);
    EXPECT_EQ(GM_GetMode(), 0);
    EXPECT_EQ(GM_GetState().shiftsMade, 0);
    EXPECT_EQ(GM_GetMovesLeft(), 0);
    EXPECT_EQ(GM_GetCell(0, 0), 0);
}

TEST_F(StateTest, ModeIsFixedWhileAGameRuns) {
    SetUpLevel(MODE_TIMETRIAL, 5);
    // Ignored while the game runs; the same call takes effect after GM_EndGame.
    GM_SetMode(MODE_STRATEGY);
    EXPECT_EQ(GM_GetMode(), MODE_TIMETRIAL);
    GM_EndGame();
    GM_SetMode(MODE_STRATEGY);
    EXPECT_EQ(GM_GetMode(), MODE_STRATEGY);
    GM_StartGame();
    EXPECT_FALSE(GM_IsGameOver());
}

TEST_F(StateTest, CellQueriesAndCategories) {
    SetUpLevel(MODE_TIMETRIAL, 5);
    GM_SetCells(Board({"1234567890", "0000000000", "0000000000", "0000000000", "0000000000", "0000000000", "0000000000",
                       "0000000000", "0000000000", "0000000009"}));
    // Follows the digits of row 0: 1 to 4 are colours, 5 to 8 specials, and 9 and 0 belong to no
    // category.
    const BlockCategory expected[10] = {CATEGORY_NORMAL,  CATEGORY_NORMAL,  CATEGORY_NORMAL,  CATEGORY_NORMAL,
                                        CATEGORY_SPECIAL, CATEGORY_SPECIAL, CATEGORY_SPECIAL, CATEGORY_SPECIAL,
                                        CATEGORY_NONE,    CATEGORY_NONE};
    for (int c = 0; c < 10; c++) EXPECT_EQ(GM_GetCellCategory(0, c), expected[c]) << c;
    // An unknown kind is handed back as it is; only its category is none. Positions off the board
    // read as 0.
    EXPECT_EQ(GM_GetCell(9, 9), 9);
    EXPECT_EQ(GM_GetCell(10, 0), 0);
    EXPECT_EQ(GM_GetCell(0, -1), 0);
    EXPECT_EQ(GM_GetCellCategory(-1, 3), CATEGORY_NONE);
}
}  // namespace
