/*
 * Checks when a level counts as solved, when a game ends and how the score is worked out, calling
 * the game rules directly without screens. A test installs a difficulty record, sets up a level
 * from it, replaces the cells with a drawn board and then asks the rules for their verdict. The
 * clock moves only by the ticks a test adds, which makes time limits exact to the millisecond.
 * Level, marks and score are shared game state, so each test sets up its own level first.
 */
#include <gtest/gtest.h>

#include "core/Clock.h"
#include "tests/game/GameFixture.h"

namespace {
// The table goes in first because the level takes its time and moves from it. The level clock is
// still stopped afterwards; tests that depend on it start it themselves.
void RunningLevel(int32_t mode, int32_t level, const DiffRecord& record) {
    InstallTable(record);
    SetUpLevel(mode, level);
}

// A board of ten rows of ten digits, where 1 to 4 are the colours and 5 is a Blocker, with the
// expected answer for colour 1.
struct JoinCase {
    const char* name;
    const char* rows[10];
    bool joined;
};

TEST(CompletionTest, GroupsJoinAcrossTheEdges) {
    // Cells join along rows and columns, and also over the opposite edge. In "1111122111" columns
    // 0 to 4 and 7 to 9 meet over the side edge, while in "1111121112" column 9 breaks that link.
    // Diagonal contact does not count, not even between corners. A colour without cells counts as
    // joined.
    const JoinCase cases[] = {
        {"row wraps",
         {"1111122111", "2222222222", "2222222222", "2222222222", "2222222222", "2222222222", "2222222222",
          "2222222222", "2222222222", "2222222222"},
         true},
        {"gap at column 5 and 9",
         {"1111121112", "2222222222", "2222222222", "2222222222", "2222222222", "2222222222", "2222222222",
          "2222222222", "2222222222", "2222222222"},
         false},
        {"column wraps",
         {"2221222222", "2222222222", "2222222222", "2222222222", "2222222222", "2222222222", "2222222222",
          "2222222222", "2222222222", "2221222222"},
         true},
        {"diagonal only",
         {"2222222222", "2222222222", "2222222222", "2222222222", "2221222222", "2222122222", "2222222222",
          "2222222222", "2222222222", "2222222222"},
         false},
        {"corner to corner",
         {"1222222222", "2222222222", "2222222222", "2222222222", "2222222222", "2222222222", "2222222222",
          "2222222222", "2222222222", "2222222221"},
         false},
        {"joined round a Blocker by the wrap",
         {"1151111111", "2222252222", "2222252222", "2222252222", "2222252222", "2222252222", "2222252222",
          "2222252222", "2222252222", "2222252222"},
         true},
        {"split by a Stoper and a Rotor",
         {"1181161111", "2222222222", "2222222222", "2222222222", "2222222222", "2222222222", "2222222222",
          "2222222222", "2222222222", "2222222222"},
         false},
        {"no cells",
         {"2222222222", "2222222222", "2222222222", "2222222222", "2222222222", "2222222222", "2222222222",
          "2222222222", "2222222222", "2222222222"},
         true},
    };
    // One set-up serves all cases, since only the cells differ between them.
    RunningLevel(MODE_STRATEGY, 5, PlainRecord());
    for (const JoinCase& c : cases) {
        GM_SetCells(Board(c.rows));
        // Clears what the previous case marked, so it cannot count towards this one.
        GM_ClearMarks();
        EXPECT_EQ(GM_IsKindJoined(KIND_COLOUR1), c.joined) << c.name;
    }
}

TEST(CompletionTest, LevelCompleteNeedsEveryColourJoined) {
    RunningLevel(MODE_STRATEGY, 5, PlainRecord());
    // Colour 4 has no cells; colour 1 joins across the bottom edge, past a Blocker.
    const char* const solved[10] = {"1111111111", "1111111111", "2222222222", "2222222222", "3333333333",
                                    "3333333333", "3333333333", "3333333333", "3333333333", "1111151111"};
    GM_SetCells(Board(solved));
    GM_StartLevelClock();
    GM_CheckLevelComplete();
    EXPECT_TRUE(GM_IsLevelComplete());

    GM_StopLevelClock();
    GM_StartLevelClock();
    const char* const split[10] = {"1111111111", "1111111111", "2222222222", "2222222222", "3333333333",
                                   "4444444444", "3333333333", "1111111111", "2222222222", "3333333333"};
    // Colours 1, 2 and 3 each lie in separate bands here. Row 7 of colour 1, for example, touches
    // neither rows 0 and 1 nor an edge. Colour 4 is whole, but one joined colour is not enough.
    GM_SetCells(Board(split));
    GM_CheckLevelComplete();
    EXPECT_FALSE(GM_IsLevelComplete());

    // No game running: the test does nothing.
    GM_SetCells(Filled(KIND_COLOUR1));
    // The board is a single joined colour, so the ended game is the one thing that keeps the level
    // from completing.
    GM_EndGame();
    GM_CheckLevelComplete();
    EXPECT_FALSE(GM_IsLevelComplete());
}

TEST(CompletionTest, MarkGroupTellsStrayBlocksFromTheGroup) {
    RunningLevel(MODE_STRATEGY, 5, PlainRecord());
    const char* const rows[10] = {"1122222211", "2222222222", "2222222222", "2222222222", "2222122222",
                                  "2222222222", "2222222222", "2222222222", "2222222222", "2222222222"};
    GM_SetCells(Board(rows));
    GM_ClearMarks();
    // The group of (0, 0) includes columns 8 and 9 of the top row by way of the side edge; the
    // block at (4, 4) stands alone.
    EXPECT_TRUE(GM_MarkGroup(0, 0, 0, 9, KIND_COLOUR1));
    EXPECT_TRUE(GM_MarkGroup(0, 0, 0, 8, KIND_COLOUR1));
    EXPECT_FALSE(GM_MarkGroup(0, 0, 4, 4, KIND_COLOUR1));
    // Marks are indexed as row * 10 + column: 1 is (0, 1), which belongs to the group though no
    // call named it, and 44 is the stray block.
    EXPECT_EQ(GM_GetState().markCopy[1], 1);
    EXPECT_EQ(GM_GetState().markCopy[44], 0);
    // Counted from the stray block itself, the group has one cell.
    EXPECT_EQ(GM_CountGroup(KIND_COLOUR1, 4, 4, 0), 1);
    GM_ClearMarks();
    EXPECT_EQ(GM_GetState().markCopy[1], 0);
    EXPECT_EQ(GM_GetState().marks[44], 0);
}

TEST(CompletionTest, StrategyLastMoveThatJoinsCompletesTheLevel) {
    DiffRecord r = PlainRecord();
    r.moves = 1;
    // Colour 2 is a vertical pair at (4, 4), (5, 4) once row 4 moves back left.
    const char* const unsolved[10] = {"1111111111", "1111111111", "1111111111", "1111111111", "1111121111",
                                      "1111211111", "1111111111", "1111111111", "1111111111", "1111111111"};
    // Shifting row 4 left takes its 2 from column 5 to column 4, above the 2 in row 5. Shifting
    // row 0, which is all one colour, changes nothing on the board but still uses up the only
    // move.
    for (bool joining : {true, false}) {
        RunningLevel(MODE_STRATEGY, 12, r);
        GM_SetCells(Board(unsolved));
        GM_StartLevelClock();
        ASSERT_TRUE(joining ? GM_ShiftRowLeft(4) : GM_ShiftRowLeft(0));
        EXPECT_EQ(GM_GetMovesLeft(), 0);
        // Completion is checked before the end, so that a last move which solves the level wins
        // even though no moves are left.
        GM_CheckLevelComplete();
        GM_CheckEnd();
        EXPECT_EQ(GM_IsLevelComplete(), joining);
        EXPECT_EQ(GM_IsGameOver(), !joining);
        EXPECT_EQ(GM_IsRunning(), joining);
    }
}

TEST(CompletionTest, TimetrialEndsWhenTheClockRunsOut) {
    RunningLevel(MODE_TIMETRIAL, 5, PlainRecord());
    GM_SetCells(Filled(KIND_COLOUR1));
    GM_CheckEnd();  // clock not started: no time runs out
    EXPECT_TRUE(GM_IsRunning());
    GM_StartLevelClock();
    // The limit is 120 seconds, or 120000 ticks: one tick short the game still runs, and the next
    // one ends it.
    CLK_AdvanceTicks(119999);
    GM_CheckEnd();
    EXPECT_TRUE(GM_IsRunning());
    CLK_AdvanceTicks(1);
    GM_CheckEnd();
    EXPECT_TRUE(GM_IsGameOver());
    EXPECT_FALSE(GM_IsRunning());
    EXPECT_FALSE(GM_IsClockRunning());
}

// The time limit is in seconds but the time played in milliseconds, which lets a case end within a
// second.
struct ScoreCase {
    const char* name;
    int32_t mode;
    int32_t level;
    int64_t time;
    int64_t moves;
    uint32_t playedMs;
    int32_t levelScore;
    int32_t bonus;
};

TEST(CompletionTest, ScoresAndBonuses) {
    // A level scores 100 times its number. In the cases above level 10 each move or whole second
    // left adds 50: 7 moves give 350, and 120 - 45 = 75 seconds give 3750. Part seconds played are
    // dropped, so 30.9 of 60 leaves 30 and gives 1500.
    const ScoreCase cases[] = {
        {"Strategy 12, 7 moves left", MODE_STRATEGY, 12, 120, 7, 0, 1200, 350},
        {"Strategy 10 earns no bonus", MODE_STRATEGY, 10, 120, 7, 0, 1000, 0},
        {"Timetrial 15 after 45 of 120 s", MODE_TIMETRIAL, 15, 120, 40, 45000, 1500, 3750},
        {"Timetrial 11 after 30.9 s", MODE_TIMETRIAL, 11, 60, 40, 30900, 1100, 1500},
        {"Timetrial 10", MODE_TIMETRIAL, 10, 120, 40, 45000, 1000, 0},
    };
    for (const ScoreCase& c : cases) {
        DiffRecord r = PlainRecord();
        r.time = c.time;
        r.moves = c.moves;
        RunningLevel(c.mode, c.level, r);
        GM_SetCells(Filled(KIND_COLOUR1));
        GM_StartLevelClock();
        // The bonus stays 0 until the level is complete, even with moves and time in hand.
        EXPECT_EQ(GM_GetLevelBonus(), 0) << c.name << ": not complete yet";
        CLK_AdvanceTicks(c.playedMs);
        GM_GetTimeLeft();
        GM_CheckLevelComplete();
        GM_StopLevelClock();
        CLK_AdvanceTicks(3000);  // the statistics screen does not count
        EXPECT_EQ(GM_GetLevelScore(), c.levelScore) << c.name;
        EXPECT_EQ(GM_GetLevelBonus(), c.bonus) << c.name;
        // Level score and bonus go into the total together.
        GM_AddLevelScore();
        EXPECT_EQ(GM_GetScore(), c.levelScore + c.bonus) << c.name;
    }
}

TEST(CompletionTest, CancelMoveCanTakeTheScoreBelowZero) {
    RunningLevel(MODE_STRATEGY, 5, PlainRecord());
    GM_SetCells(Filled(KIND_COLOUR1));
    GM_StartLevelClock();
    GM_ShiftRowLeft(0);
    ASSERT_TRUE(GM_CancelMove());
    // The score starts at 0 and the cancelled move costs 20, with no floor at zero.
    EXPECT_EQ(GM_GetScore(), -20);
}
}  // namespace
