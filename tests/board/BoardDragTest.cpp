// The drag gesture: direction, the line following the pointer, commits past
// half a cell, the ghost, the band, and the Rotor's turn at the end.
#include "core/Random.h"
#include "input/Input.h"
#include "platform/PL_Messages.h"
#include "tests/board/BoardWorld.h"

namespace {

// Row r of a grid shifted right by n cells.
CellGrid ShiftedRight(CellGrid grid, int32_t r, int32_t n) {
    for (int32_t k = 0; k < n; k++) {
        int32_t wrapped = grid.cell[r * 10 + 9];
        // Runs from the right end down, so that each cell is read before it is overwritten. The
        // last cell is saved first because this loop replaces it at once. The grid is a copy, and
        // the caller's stays as it was.
        for (int32_t c = 9; c > 0; c--) grid.cell[r * 10 + c] = grid.cell[r * 10 + c - 1];
        grid.cell[r * 10] = wrapped;
    }
    return grid;
}

void ExpectCells(const CellGrid& expected) {
    // Looks at the logical cells only; the blocks on the visual board need checks of their own.
    for (int32_t slot = 0; slot < 100; slot++) EXPECT_EQ(GM_GetCell(slot / 10, slot % 10), expected.cell[slot]) << slot;
}

}  // namespace

TEST_F(BoardTest, DragOf95CommitsTwiceAndShowsTheRest) {
    CellGrid grid = ScatteredGrid();
    StartGame(grid);
    Block* column0 = At(2, 0);
    Block* column8 = At(2, 8);

    // The press is in row 2. A pull of 95 is past 30, so one cell is committed and 35 is left;
    // that is past 30 too, so a second is committed and -25 is left. The row then stands 25 pixels
    // left of home.
    DragRow(130, 150, 95);

    EXPECT_EQ(Plays("MoveFrame4.wav"), 1);
    EXPECT_EQ(Plays("Move.wav"), 2);
    EXPECT_EQ(GM_GetMovesLeft(), kMoves - 2);
    ExpectCells(ShiftedRight(grid, 2, 2));
    // Column 8 moved two cells on runs over the right edge and comes in at column 0.
    EXPECT_EQ(At(2, 0), column8);
    EXPECT_EQ(At(2, 2), column0);
    for (int32_t c = 0; c < 10; c++) EXPECT_EQ(At(2, c)->x, c * 60 - 25.0f) << c;
    EXPECT_EQ(At(3, 0)->x, 0.0f);
    // Slot 20 is the block at the left end. It stands at x -25, so the 25 pixels cut off there are
    // shown again from 575 to 600, which is where the pixel at 580 is read.
    EXPECT_EQ(BI_GetGhostSlot(), 20);
    EXPECT_EQ(BI_GetDragFlags(), DRAG_PRESSED | DRAG_MOVING | DRAG_ROW);
    Frame();
    EXPECT_EQ(Pixel(580, 150), KindColour(column8->kind));  // the ghost enters at the right edge

    // Released 25 pixels short of the rest position: the row springs back to it.
    Release(MOUSE_LEFT);
    EXPECT_EQ(Plays("MoveFrame2.wav"), 1);
    EXPECT_EQ(BI_GetDragFlags(), 0u);
    EXPECT_EQ(BI_GetGhostSlot(), -1);
    for (int32_t c = 0; c < 10; c++) EXPECT_EQ(At(2, c)->x, c * 60.0f) << c;
}

TEST_F(BoardTest, NoGhostIsLeftOnceTheRowIsAtRest) {
    for (bool rightPress : {false, true}) {
        SCOPED_TRACE(rightPress ? "right press during the drag" : "back to exactly the start");
        StartGame(ScatteredGrid());
        const int32_t first = At(2, 0)->kind, last = At(2, 9)->kind;
        // With equal colours at both ends the pixel checks could not tell the ghost from the row's
        // own first block.
        ASSERT_NE(KindColour(first), KindColour(last));
        // Pulled 20 to the right, the last block sticks out over the right edge and its ghost
        // covers x -40 to 20, so the pixel at 10 belongs to it.
        DragRow(130, 150, 20);
        Frame();
        EXPECT_EQ(Pixel(10, 150), KindColour(last));  // the wrapped block enters at the left edge
        if (rightPress) Press(MOUSE_RIGHT);
        else Move(140, 150);
        EXPECT_EQ(At(2, 0)->x, 0.0f);
        EXPECT_EQ(BI_GetGhostSlot(), -1);
        Frame();
        EXPECT_EQ(Pixel(10, 150), KindColour(first));
        if (rightPress) Release(MOUSE_RIGHT);
        Release(MOUSE_LEFT);
        BI_Shutdown();
        BI_Startup();
    }
}

TEST_F(BoardTest, HalfACellIsTheCommitMark) {
    struct Case {
        int offset;
        int shifts;
        float cellFiveFiveY;
    } cases[] = {{30, 0, 330.0f}, {31, 1, 271.0f}, {-30, 0, 270.0f}, {-31, 1, 329.0f}, {-95, 2, 325.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        StartGame(ScatteredGrid());
        int32_t movesBefore = GM_GetMovesLeft();
        DragColumn(330, 150, c.offset);  // column 5 from row 2
        EXPECT_EQ(movesBefore - GM_GetMovesLeft(), c.shifts);
        EXPECT_EQ(At(5, 5)->y, c.cellFiveFiveY);
        Release(MOUSE_LEFT);
        EXPECT_EQ(Plays("MoveFrame3.wav"), 1);
        // The sound is expected exactly once in each case, so no plays may carry over from one
        // case to the next.
        BI_Shutdown();
        BI_Startup();
    }
}

TEST_F(BoardTest, DirectionNeedsTenPixelsAndAClearAxis) {
    struct Case {
        int dx, dy;
        uint32_t flags;
    } cases[] = {{6, 4, DRAG_PRESSED | DRAG_MOVING | DRAG_ROW},
                 {4, 6, DRAG_PRESSED | DRAG_MOVING | DRAG_COLUMN},
                 {5, 5, DRAG_PRESSED},
                 {5, 4, DRAG_PRESSED}};
    // The two distances are added: 6 and 4 reach ten and the longer one picks the axis. 5 and 5
    // reach ten but tie, and 5 and 4 stop at nine.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        StartGame(ScatteredGrid());
        PressAt(300, 300);
        Move(300 + c.dx, 300 + c.dy);
        EXPECT_EQ(BI_GetDragFlags(), c.flags);
        EXPECT_EQ(Plays("MoveFrame4.wav"), c.flags & DRAG_MOVING ? 1 : 0);
        Release(MOUSE_LEFT);
        BI_Shutdown();
        BI_Startup();
    }
    // 5 + 5 moved the reference point: five more pixels to the right decide nothing.
    StartGame(ScatteredGrid());
    PressAt(300, 300);
    Move(305, 305);
    // Measured from the press this would be 10 against 5 and would start a row drag. Measured from
    // (305, 305) it is only 5.
    Move(310, 305);
    EXPECT_EQ(BI_GetDragFlags(), DRAG_PRESSED);
}

TEST_F(BoardTest, LeavingTheBandEndsTheGesture) {
    StartGame(ScatteredGrid());
    DragRow(130, 150, 20);
    // Row 2 covers y 120 to 180. At 121 the drag goes on, while 120 already counts as outside.
    Move(150, 121);
    EXPECT_TRUE(BI_GetDragFlags() & DRAG_MOVING);
    Move(150, 120);
    EXPECT_EQ(BI_GetDragFlags(), 0u);
    EXPECT_EQ(Plays("MoveFrame2.wav"), 1);
    EXPECT_EQ(At(2, 9)->x, 540.0f);
}

TEST_F(BoardTest, AKeyOrLeavingTheBoardEndsTheGesture) {
    StartGame(ScatteredGrid());
    DragRow(130, 150, 20);
    IN_HandleMessage(WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(BI_GetDragFlags(), 0u);
    EXPECT_EQ(Plays("MoveFrame2.wav"), 1);
    IN_HandleMessage(WM_KEYUP, 'A', 0);

    DragColumn(130, 150, 20);
    // x stays inside the column, so it is the lower edge of the board, at 600, that ends this
    // drag.
    Move(130, 601);
    EXPECT_EQ(BI_GetDragFlags(), 0u);
    EXPECT_EQ(Plays("MoveFrame3.wav"), 1);
}

// The board's own keys (and a gamepad's) end the pointer's drag at their press and then do
// nothing else, held while the pointer moves on: one cell, the cursor where it was.
TEST_F(BoardTest, TheBoardsOwnKeysEndTheDragAtTheirPressAndDoNothingElse) {
    struct Case {
        const char* name;
        PL_WParam key;
        bool shift;
    } cases[] = {{"Right", VK_RIGHT, false},
                 {"Shift+Left", VK_LEFT, true},
                 {"Down", VK_DOWN, false},
                 {"H", 'H', false},
                 {"L", 'L', false},
                 {"gamepad right", VK_GAMEPAD_DPAD_RIGHT, false},
                 {"gamepad hint", VK_GAMEPAD_X, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CellGrid grid = ScatteredGrid();
        StartGame(grid);
        const int32_t row = BI_GetCursorRow(), column = BI_GetCursorColumn();
        if (c.shift) IN_HandleMessage(WM_KEYDOWN, VK_SHIFT, 0);  // held before: a press of its own ends a drag
        // Read after Shift went down and just before the drag, so the one end expected below can
        // only be this drag's.
        const int ends = Plays("MoveFrame2.wav");
        // 90 commits one cell and leaves exactly 30, which is not enough for a second.
        DragRow(130, 150, 90);
        IN_HandleMessage(WM_KEYDOWN, c.key, 0);
        EXPECT_EQ(BI_GetDragFlags(), 0u);
        EXPECT_EQ(Plays("MoveFrame2.wav"), ends + 1);
        // The button is still down here. A drag that lived on would reach a pull of 170 at x 310
        // and commit three cells in all.
        for (int x = 240; x <= 310; x += 10) Move(x, 150);
        IN_HandleMessage(WM_KEYDOWN, c.key, 0);  // the key repeats while held
        Release(MOUSE_LEFT);
        IN_HandleMessage(WM_KEYUP, c.key, 0);
        if (c.shift) IN_HandleMessage(WM_KEYUP, VK_SHIFT, 0);
        ExpectCells(ShiftedRight(grid, 2, 1));
        EXPECT_EQ(GM_GetMovesLeft(), kMoves - 1);
        EXPECT_EQ(BI_GetCursorRow(), row);
        EXPECT_EQ(BI_GetCursorColumn(), column);
        EXPECT_FALSE(BI_IsHighlightActive());
        for (int32_t c = 0; c < 10; c++) EXPECT_EQ(At(2, c)->x, c * 60.0f) << c;
    }
}

TEST_F(BoardTest, LineWithABlockerEndsAsItsDirectionIsDecided) {
    CellGrid grid = ScatteredGrid();
    grid.cell[2 * 10 + 7] = KIND_BLOCKER;
    StartGame(grid);
    // 40 would be enough to commit a cell, and the Blocker is not the block under the pointer: one
    // anywhere in the line locks it.
    DragRow(130, 150, 40);
    EXPECT_EQ(Plays("MoveFrame4.wav"), 1);
    EXPECT_EQ(Plays("Move.wav"), 0);
    EXPECT_EQ(BI_GetDragFlags(), 0u);
    EXPECT_EQ(GM_GetMovesLeft(), kMoves);
    EXPECT_EQ(At(2, 2)->x, 120.0f);
}

TEST_F(BoardTest, RotorTurnsTheBoardWhenTheButtonIsReleased) {
    CellGrid grid = ScatteredGrid();
    grid.cell[4 * 10 + 9] = KIND_ROTOR;
    StartGame(grid);
    Block* rotor = At(4, 9);

    // A full cell takes the Rotor over the edge to column 0, but the turn waits: the drag is still
    // on and no Rotor sound has played.
    DragRow(130, 270, 60);
    EXPECT_EQ(GM_GetCell(4, 0), KIND_ROTOR);
    EXPECT_EQ(At(4, 0), rotor);
    EXPECT_TRUE(BI_GetDragFlags() & DRAG_MOVING);
    EXPECT_EQ(Plays("RotorActivated.wav"), 0);

    // Draws the number of turns in advance, then seeds again so that the release draws the same
    // one. This holds only while the turn count is the first number drawn on release.
    RAND_Seed(77);
    int32_t turns = RAND_Next() % 3 + 1;
    RAND_Seed(77);
    Release(MOUSE_LEFT);

    // (4, 0) after 1, 2 or 3 quarter turns anticlockwise.
    const int32_t rotorSlot[4] = {40, 94, 59, 5};
    EXPECT_EQ(BI_GetBlock(rotorSlot[turns]), rotor);
    EXPECT_EQ(GM_GetCell(rotorSlot[turns] / 10, rotorSlot[turns] % 10), KIND_ROTOR);
    EXPECT_FALSE(GM_IsRotorPending());
    EXPECT_EQ(Plays("RotorActivated.wav"), 1);
    for (int32_t slot = 0; slot < 100; slot++) {
        EXPECT_EQ(BI_GetBlock(slot)->kind, GM_GetCell(slot / 10, slot % 10)) << slot;
        EXPECT_EQ(BI_GetBlock(slot)->x, slot % 10 * 60.0f) << slot;
        EXPECT_EQ(BI_GetBlock(slot)->y, slot / 10 * 60.0f) << slot;
    }
}

TEST_F(BoardTest, TwoCancelMovesUndoATwoCellDrag) {
    CellGrid grid = ScatteredGrid();
    StartGame(grid);
    DragRow(130, 150, 120);
    Release(MOUSE_LEFT);
    ExpectCells(ShiftedRight(grid, 2, 2));

    // Each committed cell is a move of its own, so a pull of 120 needs two cancels. They change
    // the logical cells, and the refresh then brings the blocks into line with them.
    EXPECT_TRUE(GM_CancelMove());
    EXPECT_TRUE(GM_CancelMove());
    BI_RefreshBoard();

    ExpectCells(grid);
    for (int32_t slot = 0; slot < 100; slot++) EXPECT_EQ(BI_GetBlock(slot)->kind, grid.cell[slot]) << slot;
    EXPECT_EQ(GM_GetMovesLeft(), kMoves);
}

TEST_F(BoardTest, NoGestureWhileInputIsOff) {
    StartGame(ScatteredGrid());
    BI_DisableInput();
    // The same pull costs two moves when input is on.
    DragRow(130, 150, 95);
    EXPECT_EQ(BI_GetDragFlags(), 0u);
    EXPECT_EQ(GM_GetMovesLeft(), kMoves);
}
