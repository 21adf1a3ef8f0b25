// Strategy's budget is the scramble's length, so each level of the shipped table must
// start from a solved board and be won by undoing its scramble; Timetrial, with no
// budget, places its specials anywhere.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "core/Result.h"
#include "game/GM_LevelAccess.h"
#include "tests/game/GameFixture.h"

namespace {
std::vector<CellGrid> g_roundStarts;
std::vector<std::pair<int32_t, int32_t>> g_shifts;  // of the last round: direction, line

void RoundStarts(const CellGrid& start) {
    g_roundStarts.push_back(start);
    g_shifts.clear();
}
void Shifted(int32_t direction, int32_t line) { g_shifts.push_back({direction, line}); }

void InstallShippedTable() {
    std::ifstream in(MV_DATA_DIR "/difficulty.txt");
    ASSERT_TRUE(in) << MV_DATA_DIR "/difficulty.txt";
    std::stringstream text;
    text << in.rdbuf();
    std::vector<DiffRecord> records;
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(DT_ParseText(text.str(), records, &error)) << error;
    ASSERT_TRUE(DT_WriteTable(records, bytes, &error)) << error;
    ASSERT_EQ(GM_SetDifficultyTable(bytes.data(), bytes.size()), RESULT_OK);
}

class FairStart : public ::testing::Test {
protected:
    void SetUp() override { GM_SetScrambleWatch({RoundStarts, Shifted}); }
    void TearDown() override {
        GM_SetScrambleWatch({});
        GM_StopLevelClock();
        GM_Reset();
    }
};
}  // namespace

TEST_F(FairStart, EveryStrategyLevelStartsSolvedAndUndoingItsScrambleWins) {
    InstallShippedTable();
    const uint32_t kSeeds = 200;
    for (int32_t level = 1; level <= 110; level++) {
        for (uint32_t seed = 1; seed <= kSeeds; seed++) {
            SCOPED_TRACE(testing::Message() << "level " << level << ", seed " << seed);
            g_roundStarts.clear();
            g_shifts.clear();
            SetUpLevel(MODE_STRATEGY, level, seed * 7919u);
            const CellGrid dealt = GM_GetState().cells;
            const int32_t budget = GM_GetMovesAllowed();
            ASSERT_FALSE(g_roundStarts.empty());
            ASSERT_LE(int32_t(g_shifts.size()), budget < 0 ? 0 : budget);
            // The first round starts from the laid-out board, a later one from the
            // solved board the round before left.
            GM_SetCells(g_roundStarts.front());
            ASSERT_TRUE(BoardIsSolved());
            GM_SetCells(g_roundStarts.back());
            ASSERT_TRUE(BoardIsSolved());

            // The last round's shifts lead to the board dealt, turned.
            for (const auto& shift : g_shifts)
                ASSERT_TRUE(shift.first == SHIFT_COLUMN_DOWN ? GM_ShiftColumnDown(shift.second)
                                                             : GM_ShiftRowRight(shift.second));
            const CellGrid scrambled = GM_GetState().cells;
            GM_SetCells(dealt);
            ASSERT_TRUE(IsTurnOf(scrambled));

            // Played back move for move with the level's own budget.
            SetUpLevel(MODE_STRATEGY, level, seed * 7919u);
            GM_SetCells(scrambled);
            GM_StartLevelClock();
            for (size_t i = g_shifts.size(); i-- > 0 && !GM_IsLevelComplete();) {
                const auto& shift = g_shifts[i];
                ASSERT_TRUE(shift.first == SHIFT_COLUMN_DOWN ? GM_ShiftColumnUp(shift.second)
                                                             : GM_ShiftRowLeft(shift.second));
                GM_CheckLevelComplete();
            }
            if (g_shifts.empty()) GM_CheckLevelComplete();
            EXPECT_TRUE(GM_IsLevelComplete());
            EXPECT_LE(GM_GetMovesAllowed() - GM_GetMovesLeft(), budget < 0 ? 0 : budget);
            GM_StopLevelClock();
            if (HasFailure()) return;
        }
    }
}

TEST(ColourRuns, JoinedOnlyWhenNoOrderSplitsARunAtARowsEnd) {
    struct Case {
        int32_t counts[4];
        bool joined;
    } cases[] = {
        {{85, 7, 5, 3}, false},     // 7 after 85 crosses into the next row
        {{70, 10, 10, 10}, true},   // every run starts at a row's beginning
        {{60, 20, 10, 10}, true},   //
        {{67, 11, 11, 11}, true},   // eleven cells always share a column across the row's end
        {{69, 11, 10, 10}, false},  // 10 after 11 crosses
        {{25, 25, 25, 25}, true},   //
        {{100, 0, 0, 0}, true},     // no cells is no group to split
        {{90, 4, 6, 0}, true},      // the small runs make one row together in any order
        {{88, 6, 6, 0}, false},     // one six after the other crosses
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.counts[0] << " " << c.counts[1] << " " << c.counts[2] << " " << c.counts[3]);
        EXPECT_EQ(GM_AreColourRunsJoined(c.counts), c.joined);
    }
}
