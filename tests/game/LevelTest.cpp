/*
 * Checks how a level is built from its difficulty record: limits, block counts, layout, scramble
 * and the conditions under which a new level may start. Most tests install a table, set up a level
 * with SetUpLevel and read the result from the global game state. The ticks passed there seed the
 * random numbers, so a test can repeat a level exactly or loop over several seeds to cover
 * different layouts. The scramble test on a locked board skips the table and places its cells by
 * hand.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/Clock.h"
#include "core/Random.h"
#include "core/Result.h"
#include "tests/game/GameFixture.h"

namespace {
// Only the kinds from KIND_COLOUR1 to KIND_STOPER pass, so an empty or stray value left in one
// cell is enough to return false.
bool OnlyBlockKinds() {
    for (int32_t cell : GM_GetState().cells.cell)
        if (cell < KIND_COLOUR1 || cell > KIND_STOPER) return false;
    return true;
}

// Level n gets a time of 1000 + n and n moves, so a record read from the wrong place shows up at
// once: level 37 must give 1037 and 37, and a neighbour would give 1036 or 1038.
TEST(LevelTest, EachLevelReadsItsOwnRecord) {
    std::vector<std::pair<int, DiffRecord>> changes;
    for (int level = 1; level <= 100; level++) {
        DiffRecord r = PlainRecord();
        r.time = 1000 + level;
        r.moves = level;
        changes.push_back({level, r});
    }
    InstallTable(PlainRecord(), changes);
    for (int level : {1, 2, 37, 99, 100}) {
        SetUpLevel(MODE_TIMETRIAL, level);
        EXPECT_EQ(GM_GetState().timeLimit, 1000 + level) << level;
        EXPECT_EQ(GM_GetState().movesAllowed, level) << level;
        EXPECT_EQ(GM_GetLevel(), level);
    }
    // Levels below 1 take the first record.
    SetUpLevel(MODE_TIMETRIAL, -3);
    EXPECT_EQ(GM_GetState().timeLimit, 1001);

    // A short table is refused and the one in place stays.
    std::vector<uint8_t> shortTable(3999, 0);
    // 3999 bytes is one short of a full table, and the null pointer comes with the full size, so
    // each call has a single reason to fail. Level 37 still giving 1037 afterwards shows that
    // neither call touched the table in place.
    EXPECT_EQ(GM_SetDifficultyTable(shortTable.data(), shortTable.size()), RESULT_FAILED);
    EXPECT_EQ(GM_SetDifficultyTable(nullptr, 4000), RESULT_FAILED);
    SetUpLevel(MODE_TIMETRIAL, 37);
    EXPECT_EQ(GM_GetState().timeLimit, 1037);
}

// Beyond level 100 the last record is used, less 10 seconds and 50 moves for each level above it.
// Level 103 gets 90 - 30 = 60 seconds and 400 - 150 = 250 moves, in both modes.
TEST(LevelTest, RecordsAboveTheTableShrink) {
    DiffRecord last = PlainRecord();
    last.time = 90;
    last.moves = 400;
    InstallTable(PlainRecord(), {{100, last}});
    struct Case {
        int32_t level, mode, time, moves;
    } cases[] = {
        {100, MODE_TIMETRIAL, 90, 400},
        {101, MODE_TIMETRIAL, 80, 350},
        {103, MODE_TIMETRIAL, 60, 250},
        {103, MODE_STRATEGY, 60, 250},
    };
    for (const Case& c : cases) {
        SetUpLevel(c.mode, c.level);
        EXPECT_EQ(GM_GetState().timeLimit, c.time) << c.level;
        EXPECT_EQ(GM_GetMovesAllowed(), c.moves) << c.level;
        EXPECT_EQ(GM_GetMovesLeft(), c.moves) << c.level;
    }
}

TEST(LevelTest, ColoursAreLaidOutInTheOrderDrawn) {
    // A seed whose first four draws are colours 3, 1, 4, 2.
    uint32_t seed = 0;
    // Searches for the seed rather than fixing one. The draws here use the same generator as the
    // level, and the seed found is handed over as the ticks, so the level's first four draws
    // repeat these. A draw of 2 means colour 3, because draws count from 0 and colours from 1.
    for (;; seed++) {
        RAND_Seed(seed);
        int a = RAND_Next() % 4, b = RAND_Next() % 4, c = RAND_Next() % 4, d = RAND_Next() % 4;
        if (a == 2 && b == 0 && c == 3 && d == 1) break;
    }
    // No budget: the level keeps its solved layout, only turned.
    DiffRecord r = Record(25, 25, 25, 25, 0, 0, 0, 0, 120, 0);
    InstallTable(r);
    SetUpLevel(MODE_STRATEGY, 5, seed);
    CellGrid expected{};
    const int32_t order[4] = {3, 1, 4, 2};
    // Cells 0 to 24 get colour 3, 25 to 49 colour 1, and so on. The board is turned by an unknown
    // number of quarter turns, so it is compared through IsTurnOf.
    for (int i = 0; i < 100; i++) expected.cell[i] = order[i / 25];
    EXPECT_TRUE(IsTurnOf(expected));

    // A colour without cells uses its draw and adds nothing.
    InstallTable(Record(0, 50, 25, 25, 0, 0, 0, 0, 120, 0));
    // Twenty seeds put the empty colour at different places in the drawing order; the colours
    // present must keep their counts and stay in one piece each.
    for (uint32_t ticks = 1; ticks <= 20; ticks++) {
        SetUpLevel(MODE_STRATEGY, 5, ticks);
        EXPECT_EQ(CountKind(KIND_COLOUR1), 0);
        EXPECT_EQ(CountKind(KIND_COLOUR2), 50);
        EXPECT_EQ(CountKind(KIND_COLOUR4), 25);
        EXPECT_TRUE(BoardIsSolved());
    }
}

// The same 20 Blockers are laid at levels 95 and 96. At 95 one on the border fails the test, while
// at 96 at least one must turn up there over the 20 seeds, which shows that the limit really ends.
TEST(LevelTest, BlockersLeaveTheBorderFreeUpToLevel95) {
    InstallTable(Record(25, 25, 25, 25, 20, 0, 0, 0, 120, 40));
    int borderBlockersAt96 = 0;
    for (uint32_t ticks = 1; ticks <= 20; ticks++) {
        for (int level : {95, 96}) {
            SetUpLevel(MODE_TIMETRIAL, level, ticks * 7919);
            EXPECT_EQ(CountKind(KIND_BLOCKER), 20);
            for (int i = 0; i < 10; i++) {
                // Corners are read twice, which does no harm because the count only has to be
                // above zero.
                int border[4] = {GM_GetCell(0, i), GM_GetCell(9, i), GM_GetCell(i, 0), GM_GetCell(i, 9)};
                for (int kind : border) {
                    if (kind != KIND_BLOCKER) continue;
                    EXPECT_EQ(level, 96) << "Blocker on the border at level 95";
                    borderBlockersAt96++;
                }
            }
        }
    }
    EXPECT_GT(borderBlockersAt96, 0);
}

// The record asks for 3 Rotors and 4 Tinters, which appear in time trial only; Blockers and
// Stopers are laid in both modes. The cells are counted as well as the counters read, so the two
// cannot drift apart unnoticed.
TEST(LevelTest, SpecialBlocksFollowTheMode) {
    InstallTable(Record(25, 25, 25, 25, 5, 2, 3, 4, 120, 60));
    struct Case {
        int32_t mode, rotors, tinters;
    } cases[] = {{MODE_TIMETRIAL, 3, 4}, {MODE_STRATEGY, 0, 0}};
    for (const Case& c : cases) {
        for (uint32_t ticks = 1; ticks <= 10; ticks++) {
            SetUpLevel(c.mode, 50, ticks * 104729);
            EXPECT_EQ(CountKind(KIND_ROTOR), c.rotors);
            EXPECT_EQ(CountKind(KIND_TINTER), c.tinters);
            EXPECT_EQ(CountKind(KIND_BLOCKER), 5);
            EXPECT_EQ(CountKind(KIND_STOPER), 2);
            EXPECT_EQ(GM_GetState().rotorCount, c.rotors);
            EXPECT_EQ(GM_GetState().tinterCount, c.tinters);
            EXPECT_EQ(GM_GetBlockerCount(), 5);
        }
    }
}

TEST(LevelTest, NewLevelIsReadyToPlay) {
    InstallTable(Record(30, 20, 25, 25, 6, 3, 2, 2, 100, 45));
    for (int32_t mode : {MODE_TIMETRIAL, MODE_STRATEGY}) {
        for (int level : {1, 50, 96, 100}) {
            for (uint32_t ticks = 1; ticks <= 8; ticks++) {
                SetUpLevel(mode, level, ticks * 31337);
                const GameState& s = GM_GetState();
                EXPECT_EQ(s.movesLeft, s.movesAllowed);
                EXPECT_FALSE(GM_IsRotorPending());
                EXPECT_FALSE(GM_IsTintActive());
                EXPECT_TRUE(OnlyBlockKinds());
                // The scratch grid must start as an exact copy of the board.
                EXPECT_EQ(std::memcmp(s.scratch.cell, s.cells.cell, sizeof(s.cells.cell)), 0);
                EXPECT_FALSE(BoardIsSolved()) << "mode " << mode << " level " << level << " seed " << ticks;
            }
        }
    }
}

// In strategy the scramble budget is the record's move count, while time trial uses 200 whatever
// the record says, so 30 moves there still give 200.
TEST(LevelTest, ScrambleStaysWithinItsBudget) {
    struct Case {
        int32_t mode;
        int64_t moves;
        int32_t scramble;
    } cases[] = {{MODE_STRATEGY, 30, 30}, {MODE_STRATEGY, 120, 120}, {MODE_TIMETRIAL, 30, 200}};
    for (const Case& c : cases) {
        InstallTable(Record(25, 25, 25, 25, 4, 2, 0, 0, 120, c.moves));
        for (uint32_t ticks = 1; ticks <= 10; ticks++) {
            SetUpLevel(c.mode, 40, ticks * 65537);
            int32_t shifts = GM_GetState().shiftsMade;
            // A pass ends when the next draw (at most 4) would pass the budget.
            EXPECT_LE(shifts, c.scramble) << c.scramble << " seed " << ticks;
            // With a budget of 30, a total of 26 can still take a draw of 4, but 27 cannot. A pass
            // can therefore end at 27 at the earliest, which is the budget less 3.
            EXPECT_GE(shifts, c.scramble - 3) << c.scramble << " seed " << ticks;
        }
    }
}

TEST(LevelTest, LockedBoardStillDrawsUntilTheBudgetIsPassed) {
    // A Blocker in every row and column: nothing moves, but with a budget below
    // the largest draw the passes go on until a draw passes it.
    CellGrid locked = Board({"5121212121", "1521212121", "2152121212", "1215212121", "2121521212", "1212152121",
                             "2121215212", "1212121521", "2121212152", "1212121215"});
    for (uint32_t seed : {1u, 77u, 4096u}) {
        int32_t budget = 2;
        RAND_Seed(seed);
        // Replays the draws of the scramble without a board. A draw runs from -5 to 4, so with a
        // budget of 2 only a 3 or a 4 passes it. When a column draw passes it the rows are still
        // drawn before the loop ends, hence the separate stop flag. The budget never shrinks, as
        // no line can move.
        for (bool done = false; !done;) {
            bool stop = false;
            for (int c = 0; c < 10 && !stop; c++) stop = RAND_Next() % 10 - 5 > budget;
            for (int r = 0; r < 10 && !done; r++) done = RAND_Next() % 10 - 5 > budget;
            done = done || stop;
        }
        // The number that follows the replayed draws. One draw more or fewer in GM_Scramble would
        // shift the sequence and give a different number.
        int expectedNext = RAND_Next();

        GM_Reset();
        GM_SetCells(locked);
        // Seeded again right before the scramble so that it starts at the same point as the replay
        // above.
        RAND_Seed(seed);
        GM_Scramble(budget);
        EXPECT_EQ(RAND_Next(), expectedNext) << "seed " << seed;
        EXPECT_EQ(std::memcmp(locked.cell, GM_GetState().cells.cell, sizeof(locked.cell)), 0);
    }
}

TEST(LevelTest, SameSeedSameLevel) {
    InstallTable(Record(25, 25, 25, 25, 4, 2, 2, 2, 120, 40));
    SetUpLevel(MODE_TIMETRIAL, 60, 4242);
    // A copy, so building the second level cannot change what it is compared with.
    CellGrid first = GM_GetState().cells;
    SetUpLevel(MODE_TIMETRIAL, 60, 4242);
    EXPECT_EQ(std::memcmp(first.cell, GM_GetState().cells.cell, sizeof(first.cell)), 0);
    SetUpLevel(MODE_TIMETRIAL, 60, 4243);
    EXPECT_NE(std::memcmp(first.cell, GM_GetState().cells.cell, sizeof(first.cell)), 0);
}

TEST(LevelTest, StartLevelOnlyBetweenLevelsOfARunningGame) {
    InstallTable(PlainRecord());
    SetUpLevel(MODE_STRATEGY, 20);
    GM_StartLevelClock();
    // One shift takes the 40 moves to 39. Had the refused GM_StartLevel done anything, the level,
    // the moves or the cells would differ below.
    GM_ShiftRowRight(3);
    CellGrid before = GM_GetState().cells;
    GM_StartLevel(21);
    EXPECT_EQ(GM_GetLevel(), 20);
    EXPECT_EQ(GM_GetMovesLeft(), 39);
    EXPECT_EQ(std::memcmp(before.cell, GM_GetState().cells.cell, sizeof(before.cell)), 0);

    GM_EndGame();
    // An ended game refuses a new level too, so the level number stays at 20.
    GM_StartLevel(21);
    EXPECT_EQ(GM_GetLevel(), 20);
}

// A record outside the normal limits, and whether the game is over at the first end check after
// the clock starts.
struct BrokenCase {
    const char* name;
    int32_t mode;
    int32_t level;
    DiffRecord record;
    bool overAtOnce;
};

// No record may break level set-up, however odd: the board must hold valid kinds and the counters
// must agree with it. At level 110 a budget of 300 loses 10 * 50 = 500 moves, so nothing is left
// and the game ends at once, as it does with a budget of zero or less.
TEST(LevelTest, RecordsBreakingTheLimitsStillGiveALevel) {
    const BrokenCase cases[] = {
        {"no budget", MODE_STRATEGY, 5, Record(25, 25, 25, 25, 0, 0, 0, 0, 120, 0), true},
        {"negative budget", MODE_STRATEGY, 5, Record(25, 25, 25, 25, 2, 2, 0, 0, 120, -7), true},
        {"budget gone above the table", MODE_STRATEGY, 110, Record(25, 25, 25, 25, 0, 0, 0, 0, 120, 300), true},
        {"budget of one", MODE_STRATEGY, 5, Record(25, 25, 25, 25, 0, 0, 0, 0, 120, 1), false},
        {"one colour only", MODE_TIMETRIAL, 5, Record(100, 0, 0, 0, 3, 3, 3, 3, 120, 40), false},
        {"colours add up to 240", MODE_TIMETRIAL, 5, Record(60, 60, 60, 60, 0, 0, 0, 0, 120, 40), false},
        {"colours add up to 40", MODE_STRATEGY, 5, Record(10, 10, 10, 10, 0, 0, 0, 0, 120, 40), false},
        {"negative colours", MODE_STRATEGY, 5, Record(-50, 150, -1, 0, -4, -4, 0, 0, 120, 40), false},
        {"all zero", MODE_TIMETRIAL, 5, Record(0, 0, 0, 0, 0, 0, 0, 0, 0, 0), true},
        {"more inner Blockers than inner cells", MODE_TIMETRIAL, 50, Record(25, 25, 25, 25, 90, 0, 0, 0, 120, 40), false},
        {"more specials than cells", MODE_TIMETRIAL, 98, Record(25, 25, 25, 25, 60, 60, 60, 60, 120, 40), false},
        {"every cell a Stoper", MODE_STRATEGY, 5, Record(25, 25, 25, 25, 0, 100, 0, 0, 120, 300), false},
        {"Stopers lock every line", MODE_STRATEGY, 5, Record(25, 25, 25, 25, 0, 40, 0, 0, 120, 340), false},
        {"huge level", MODE_TIMETRIAL, 2000000000, Record(25, 25, 25, 25, 0, 0, 0, 0, 120, 40), true},
    };
    for (const BrokenCase& c : cases) {
        InstallTable(c.record);
        for (uint32_t ticks = 1; ticks <= 3; ticks++) {
            SetUpLevel(c.mode, c.level, ticks * 977);
            EXPECT_TRUE(OnlyBlockKinds()) << c.name;
            const GameState& s = GM_GetState();
            int32_t specials = s.blockerCount + s.stoperCount + s.rotorCount + s.tinterCount;
            // Kinds 1 to 4 are the colours, so the remaining cells must be the specials. The
            // counters have to tell what was really laid, not what the record asked for: 240
            // specials cannot fit on 100 cells.
            EXPECT_EQ(specials, 100 - CountKind(1) - CountKind(2) - CountKind(3) - CountKind(4)) << c.name;
            EXPECT_EQ(s.movesLeft, s.movesAllowed) << c.name;
            GM_StartLevelClock();
            GM_CheckEnd();
            EXPECT_EQ(GM_IsGameOver(), c.overAtOnce) << c.name;
        }
    }
}
}  // namespace
