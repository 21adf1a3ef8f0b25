/*
 * Checks the moves a player can make: shifting rows and columns, undoing, turning the board and
 * setting off Rotors and Tinters. Most tests put a hand-made board into a running Strategy level
 * through PlayOn, make moves and compare cells, moves left and score. Refused moves matter as much
 * as accepted ones, since they must leave the board and the counts alone. Tint times are driven by
 * the hand-set clock.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/Clock.h"
#include "tests/game/GameFixture.h"

namespace {
bool SameCells(const CellGrid& a, const CellGrid& b) { return std::memcmp(a.cell, b.cell, sizeof(a.cell)) == 0; }

// A running Strategy level with a budget of `moves`, the given board and the clock started.
void PlayOn(const CellGrid& board, int64_t moves = 40) {
    DiffRecord r = PlainRecord();
    r.moves = moves;
    InstallTable(r);
    // Level 5 lies inside the table, so the budget arrives as given.
    SetUpLevel(MODE_STRATEGY, 5);
    // Has to follow SetUpLevel, which lays out and scrambles a board of its own.
    GM_SetCells(board);
    GM_StartLevelClock();
}

// Every cell different and none of them a special kind: 11 … 110.
CellGrid Numbered() {
    CellGrid g{};
    // Cell (r, c) holds 10 * r + c + 11, so (1, 3) is 24 and any cell can be traced after a move.
    for (int i = 0; i < 100; i++) g.cell[i] = i + 11;
    return g;
}

const char* const kRow4[10] = {"1111111111", "1111111111", "1111111111", "1111111111", "1234123412",
                               "1111111111", "1111111111", "1111111111", "1111111111", "1111111111"};

TEST(ShiftTest, RowExamples) {
    PlayOn(Board(kRow4));
    ASSERT_TRUE(GM_ShiftRowRight(4));
    // The 2 that leaves at column 9 comes back in at column 0.
    const int32_t right[10] = {2, 1, 2, 3, 4, 1, 2, 3, 4, 1};
    for (int c = 0; c < 10; c++) EXPECT_EQ(GM_GetCell(4, c), right[c]) << c;

    // Starts over so that the left shift works on the original row.
    PlayOn(Board(kRow4));
    ASSERT_TRUE(GM_ShiftRowLeft(4));
    // Now the 1 from column 0 comes back in at column 9.
    const int32_t left[10] = {2, 3, 4, 1, 2, 3, 4, 1, 2, 1};
    for (int c = 0; c < 10; c++) EXPECT_EQ(GM_GetCell(4, c), left[c]) << c;
}

TEST(ShiftTest, ColumnShiftsWrapTheLeavingCell) {
    PlayOn(Numbered());
    ASSERT_TRUE(GM_ShiftColumnUp(3));
    // 24 came up from row 1, and 14, the old top cell, wrapped to the bottom.
    EXPECT_EQ(GM_GetCell(0, 3), 24);
    EXPECT_EQ(GM_GetCell(9, 3), 14);
    ASSERT_TRUE(GM_ShiftColumnDown(3));
    ASSERT_TRUE(GM_ShiftColumnDown(3));
    // The first shift down restored the column; the second brought the bottom cell, 90 + 3 + 11 =
    // 104, to the top.
    EXPECT_EQ(GM_GetCell(0, 3), 104);
    EXPECT_EQ(GM_GetCell(1, 3), 14);
    EXPECT_EQ(GM_GetCell(2, 2), 33);  // neighbours untouched
}

TEST(ShiftTest, ThereAndBackCountsTwoMoves) {
    PlayOn(Board(kRow4));
    CellGrid before = GM_GetState().cells;
    ASSERT_TRUE(GM_ShiftRowRight(4));
    ASSERT_TRUE(GM_ShiftRowLeft(4));
    EXPECT_TRUE(SameCells(GM_GetState().cells, before));
    // Shifting back is a move of its own, not an undo: 40 - 2.
    EXPECT_EQ(GM_GetMovesLeft(), 38);
}

TEST(ShiftTest, BlockerLocksItsRowAndColumn) {
    for (int blockerRow : {0, 5, 9}) {
        CellGrid board = Filled(KIND_COLOUR1);
        board.cell[blockerRow * 10 + 7] = KIND_BLOCKER;
        PlayOn(board);
        const GameState& s = GM_GetState();
        // The scramble at level start has already raised shiftsMade, so the test compares with
        // this value and not with 0.
        int32_t shifts = s.shiftsMade;
        EXPECT_FALSE(GM_ShiftColumnUp(7)) << blockerRow;
        EXPECT_FALSE(GM_ShiftColumnDown(7)) << blockerRow;
        EXPECT_FALSE(GM_ShiftRowLeft(blockerRow)) << blockerRow;
        EXPECT_FALSE(GM_ShiftRowRight(blockerRow)) << blockerRow;
        EXPECT_EQ(s.shiftsMade, shifts);
        EXPECT_EQ(GM_GetMovesLeft(), 40);
        // A refused shift leaves nothing to undo.
        EXPECT_FALSE(GM_CancelMove());
        EXPECT_EQ(GM_GetCell(blockerRow, 7), KIND_BLOCKER);
        // The remainder takes row 9 on to row 0.
        int otherRow = (blockerRow + 1) % 10;
        EXPECT_TRUE(GM_ShiftRowLeft(otherRow));
        EXPECT_TRUE(GM_ShiftRowRight(otherRow));
        EXPECT_TRUE(GM_ShiftColumnUp(6));
        EXPECT_FALSE(GM_LineHasNoBlocker(blockerRow, 0, LINE_ROW));
        EXPECT_FALSE(GM_LineHasNoBlocker(0, 7, LINE_COLUMN));
        // For LINE_ROW only the row counts: column 7 does hold a Blocker, but this row has none.
        EXPECT_TRUE(GM_LineHasNoBlocker(otherRow, 7, LINE_ROW));
    }
}

TEST(ShiftTest, StoperNeverWraps) {
    CellGrid board = Filled(KIND_COLOUR2);
    board.cell[3 * 10 + 9] = KIND_STOPER;
    PlayOn(board);
    // The question names column 0, yet the answer is about column 9, whose cell would leave on a
    // shift to the right.
    EXPECT_FALSE(GM_CanLeave(3, 0, SHIFT_ROW_RIGHT));
    EXPECT_FALSE(GM_ShiftRowRight(3));
    EXPECT_TRUE(GM_ShiftRowLeft(3));
    EXPECT_EQ(GM_GetCell(3, 8), KIND_STOPER);
    // Back to column 9 is allowed, because the Stoper moves there without wrapping.
    EXPECT_TRUE(GM_ShiftRowRight(3));
    EXPECT_TRUE(GM_ShiftRowLeft(3));

    // In a column: top refuses up, bottom refuses down.
    board = Filled(KIND_COLOUR2);
    board.cell[0 * 10 + 2] = KIND_STOPER;
    board.cell[9 * 10 + 5] = KIND_STOPER;
    PlayOn(board);
    EXPECT_FALSE(GM_ShiftColumnUp(2));
    EXPECT_TRUE(GM_ShiftColumnDown(2));
    EXPECT_FALSE(GM_ShiftColumnDown(5));
    EXPECT_TRUE(GM_ShiftColumnUp(5));
    // Two shifts went through and two were refused; only the first two cost a move.
    EXPECT_EQ(GM_GetMovesLeft(), 38);
}

TEST(ShiftTest, OutOfRangeLinesAreRefused) {
    PlayOn(Filled(KIND_COLOUR1));
    // Just below the range, just above it, and far outside.
    for (int i : {-1, 10, 1000}) {
        EXPECT_FALSE(GM_ShiftColumnUp(i));
        EXPECT_FALSE(GM_ShiftColumnDown(i));
        EXPECT_FALSE(GM_ShiftRowLeft(i));
        EXPECT_FALSE(GM_ShiftRowRight(i));
    }
    EXPECT_EQ(GM_GetMovesLeft(), 40);
}

TEST(ShiftTest, MovesLeftNeverGoesBelowZero) {
    DiffRecord r = PlainRecord();
    r.moves = 2;
    InstallTable(r);
    SetUpLevel(MODE_TIMETRIAL, 5);
    GM_SetCells(Board(kRow4));
    GM_StartLevelClock();
    // In Time Trial a used-up budget does not stop the shifts: all five succeed on 2 moves, and
    // the count halts at 0 instead of reaching -3.
    for (int i = 0; i < 5; i++) EXPECT_TRUE(GM_ShiftRowRight(4));
    EXPECT_EQ(GM_GetMovesLeft(), 0);
}

TEST(ShiftTest, CancelMoveUndoesOneShiftAtATime) {
    PlayOn(Numbered());
    CellGrid start = GM_GetState().cells;
    int32_t score = GM_GetScore();
    EXPECT_FALSE(GM_CancelMove());  // nothing to undo
    EXPECT_EQ(GM_GetScore(), score);

    ASSERT_TRUE(GM_ShiftRowRight(2));
    CellGrid afterFirst = GM_GetState().cells;
    ASSERT_TRUE(GM_ShiftColumnUp(5));
    EXPECT_TRUE(GM_CancelMove());
    EXPECT_TRUE(SameCells(GM_GetState().cells, afterFirst));
    EXPECT_TRUE(GM_CancelMove());
    EXPECT_TRUE(SameCells(GM_GetState().cells, start));
    EXPECT_EQ(GM_GetMovesLeft(), 40);
    // The two undos cost 40 points together while giving both moves back. The refused one at the
    // start cost nothing.
    EXPECT_EQ(GM_GetScore(), score - 40);
    EXPECT_FALSE(GM_CancelMove());
}

TEST(ShiftTest, HistoryStaysInsideItsBoardsForLongBudgets) {
    PlayOn(Numbered(), 400);
    for (int i = 0; i < 350; i++) ASSERT_TRUE(GM_ShiftColumnDown(i % 10));
    // The board before shift n is kept at index n - 1, so index 349 belongs to shift 350.
    CellGrid before350 = GM_GetState().history[349];
    ASSERT_TRUE(GM_CancelMove());
    EXPECT_TRUE(SameCells(GM_GetState().cells, before350));

    // 349 shifts remain after the undo; these bring the number to 369.
    for (int i = 0; i < 20; i++) ASSERT_TRUE(GM_ShiftRowLeft(i % 10));
    CellGrid now = GM_GetState().cells;
    EXPECT_FALSE(GM_CancelMove());  // that board was never kept
    EXPECT_TRUE(SameCells(GM_GetState().cells, now));
    // The refused undo gives no move back: 31 are left, not 32.
    EXPECT_EQ(GM_GetMovesLeft(), 400 - 369);
}

TEST(ShiftTest, QuarterTurns) {
    PlayOn(Numbered());
    // A copy, so the board can be put back between the turns.
    const CellGrid start = GM_GetState().cells;
    GM_TriggerWrap(KIND_ROTOR);
    GM_Rotate(ROTATE_ANTICLOCKWISE);
    EXPECT_FALSE(GM_IsRotorPending());
    EXPECT_EQ(GM_GetCell(9, 0), 11);  // old (0, 0)
    EXPECT_EQ(GM_GetCell(0, 0), 20);  // old (0, 9)
    EXPECT_TRUE(SameCells(GM_GetState().scratch, GM_GetState().cells));

    GM_SetCells(start);
    // No Rotor is pending here; GM_Rotate turns the board all the same.
    GM_Rotate(ROTATE_CLOCKWISE);
    EXPECT_EQ(GM_GetCell(0, 9), 11);
    EXPECT_EQ(GM_GetCell(9, 9), 20);

    for (int direction : {ROTATE_ANTICLOCKWISE, ROTATE_CLOCKWISE}) {
        GM_SetCells(start);
        for (int i = 0; i < 4; i++) GM_Rotate(direction);
        EXPECT_TRUE(SameCells(GM_GetState().cells, start)) << direction;
    }

    GM_SetCells(start);
    GM_TriggerWrap(KIND_ROTOR);
    // A direction of 0 turns nothing but still uses up the pending Rotor.
    GM_Rotate(0);
    EXPECT_TRUE(SameCells(GM_GetState().cells, start));
    EXPECT_FALSE(GM_IsRotorPending());
}

TEST(ShiftTest, WrappingRotorAndTinter) {
    CellGrid board = Filled(KIND_COLOUR1);
    board.cell[0 * 10 + 9] = KIND_ROTOR;
    board.cell[1 * 10 + 9] = KIND_TINTER;
    board.cell[2 * 10 + 9] = KIND_TINTER;
    PlayOn(board);
    EXPECT_TRUE(GM_ShiftRowLeft(0));  // the Rotor moves but does not wrap
    EXPECT_FALSE(GM_IsRotorPending());
    // The Rotor stands at column 8 after the first shift. Eight more take it to column 0 and the
    // ninth wraps it.
    for (int i = 0; i < 9; i++) GM_ShiftRowLeft(0);
    EXPECT_TRUE(GM_IsRotorPending());

    CLK_SetTicks(50000);
    ASSERT_TRUE(GM_ShiftRowRight(1));
    EXPECT_TRUE(GM_IsTintActive());
    CLK_AdvanceTicks(5000);
    ASSERT_TRUE(GM_ShiftRowRight(2));  // a second Tinter does not prolong the tint
    CLK_AdvanceTicks(5001);
    // The clock is now 10001 ticks past the first Tinter but only 5001 past the second, so the
    // tint can have ended only if the first one set its end.
    GM_CheckEnd();
    EXPECT_FALSE(GM_IsTintActive());
}

TEST(ShiftTest, TintLastsTenSecondsOfPlay) {
    CellGrid board = Filled(KIND_COLOUR1);
    board.cell[1 * 10 + 9] = KIND_TINTER;
    PlayOn(board);
    CLK_SetTicks(20000);
    ASSERT_TRUE(GM_ShiftRowRight(1));
    CLK_AdvanceTicks(4000);
    GM_Pause();
    CLK_AdvanceTicks(10000);
    GM_CheckEnd();
    EXPECT_TRUE(GM_IsTintActive());
    GM_Resume();
    // 4000 + 5999 = 9999 ticks of play, one short of the limit; the 10000 ticks of the pause do
    // not count. The two ticks added next pass it.
    CLK_AdvanceTicks(5999);
    GM_CheckEnd();
    EXPECT_TRUE(GM_IsTintActive());
    CLK_AdvanceTicks(2);
    GM_CheckEnd();
    EXPECT_FALSE(GM_IsTintActive());
}
}  // namespace
