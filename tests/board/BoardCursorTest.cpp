// The keyboard's cursor: where arrows take it, Shift + arrows against the same drag
// made with the pointer, the slide, the held highlights and when it shows.
#include "board/BI_MainAccess.h"
#include "core/Random.h"
#include "input/Input.h"
#include "platform/PL_Messages.h"
#include "tests/board/BoardWorld.h"

namespace {

void Tap(PL_WParam key) {
    IN_HandleMessage(WM_KEYDOWN, key, 0);
    IN_HandleMessage(WM_KEYUP, key, 0);
}

void ShiftTap(PL_WParam key) {
    IN_HandleMessage(WM_KEYDOWN, VK_SHIFT, 0);
    Tap(key);
    IN_HandleMessage(WM_KEYUP, VK_SHIFT, 0);
}

void CursorTo(int row, int column) {
    while (BI_GetCursorRow() != row) Tap(VK_DOWN);
    while (BI_GetCursorColumn() != column) Tap(VK_RIGHT);
}

// Everything a shift leaves behind that the player can see or hear.
struct Outcome {
    CellGrid cells;
    int32_t movesLeft;
    int plays[5];
    bool complete;
    bool blocksMatchCells;
};

Outcome Observe() {
    Outcome o{};
    o.cells = GM_GetState().cells;
    o.movesLeft = GM_GetMovesLeft();
    const char* sounds[5] = {"Move.wav", "MoveFrame2.wav", "MoveFrame3.wav", "MoveFrame4.wav", "RotorActivated.wav"};
    for (int i = 0; i < 5; ++i) o.plays[i] = BI_GetPlayCount(sounds[i]);
    o.complete = GM_IsLevelComplete();
    o.blocksMatchCells = true;
    for (int32_t slot = 0; slot < 100; slot++) {
        Block* b = BI_GetBlock(slot);
        o.blocksMatchCells = o.blocksMatchCells && b && b->kind == GM_GetCell(slot / 10, slot % 10) &&
                             b->x == slot % 10 * 60.0f && b->y == slot / 10 * 60.0f;
    }
    return o;
}

}  // namespace

TEST_F(BoardTest, ArrowsMoveTheCursorACellAndWrapAtTheEdges) {
    StartGame(ScatteredGrid());
    EXPECT_EQ(BI_GetCursorRow(), 0);
    EXPECT_EQ(BI_GetCursorColumn(), 0);
    struct Case {
        PL_WParam key;
        int row, column;
    } steps[] = {{VK_LEFT, 0, 9}, {VK_UP, 9, 9},    {VK_RIGHT, 9, 0}, {VK_DOWN, 0, 0},
                 {VK_DOWN, 1, 0}, {VK_RIGHT, 1, 1}, {VK_UP, 0, 1},    {VK_LEFT, 0, 0}};
    for (const Case& c : steps) {
        Tap(c.key);
        EXPECT_EQ(BI_GetCursorRow(), c.row) << c.key;
        EXPECT_EQ(BI_GetCursorColumn(), c.column) << c.key;
    }
    // Moving the cursor changes nothing on the board.
    EXPECT_EQ(GM_GetMovesLeft(), kMoves);
    EXPECT_EQ(BI_GetPlayCount("MoveFrame4.wav"), 0);

    // A new level starts it at the first cell again.
    CursorTo(4, 6);
    StartGame(ScatteredGrid());
    EXPECT_EQ(BI_GetCursorRow() * 10 + BI_GetCursorColumn(), 0);
}

TEST_F(BoardTest, ShiftArrowIsTheOneCellDragOfTheCursorsLine) {
    struct Case {
        const char* name;
        CellGrid grid;
        int row, column;
        PL_WParam key;
        bool rowLine;
        int d;  // the pointer's pull along the line
    };
    CellGrid stoper = ScatteredGrid(), blocker = ScatteredGrid(), rotor = ScatteredGrid();
    stoper.cell[3 * 10 + 9] = KIND_STOPER;    // row 3 cannot go right
    blocker.cell[7 * 10 + 5] = KIND_BLOCKER;  // column 5 is locked
    rotor.cell[4 * 10 + 9] = KIND_ROTOR;      // row 4 right wraps a Rotor
    const Case cases[] = {
        {"row right", ScatteredGrid(), 2, 3, VK_RIGHT, true, 60},
        {"row left", ScatteredGrid(), 9, 4, VK_LEFT, true, -60},
        {"column down", ScatteredGrid(), 5, 9, VK_DOWN, false, 60},
        {"column up completes", NearlySolvedGrid(), 5, 0, VK_UP, false, -60},
        {"Stoper refuses", stoper, 3, 4, VK_RIGHT, true, 60},
        {"Blocker locks", blocker, 2, 5, VK_UP, false, -60},
        {"Rotor turns", rotor, 4, 2, VK_RIGHT, true, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartGame(c.grid);
        RAND_Seed(5);
        const int x = c.column * 60 + 30, y = c.row * 60 + 30;
        if (c.rowLine) DragRow(x, y, c.d);
        else DragColumn(x, y, c.d);
        Release(MOUSE_LEFT);
        const Outcome byPointer = Observe();
        BI_Shutdown();
        BI_Startup();

        StartGame(c.grid);
        CursorTo(c.row, c.column);
        Block* held = At(c.row, c.column);
        RAND_Seed(5);
        ShiftTap(c.key);
        Frame();
        for (int i = 0; i < 30 && BI_IsSliding(); ++i) Frame();
        const Outcome byKey = Observe();
        // The cursor stays on the block it was on, wherever the shift or a turn took it.
        EXPECT_EQ(BI_GetBlock(BI_GetCursorRow() * 10 + BI_GetCursorColumn()), held);
        BI_Shutdown();
        BI_Startup();

        for (int32_t slot = 0; slot < 100; slot++)
            EXPECT_EQ(byKey.cells.cell[slot], byPointer.cells.cell[slot]) << slot;
        EXPECT_EQ(byKey.movesLeft, byPointer.movesLeft);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(byKey.plays[i], byPointer.plays[i]) << "sound " << i;
        EXPECT_EQ(byKey.complete, byPointer.complete);
        EXPECT_TRUE(byPointer.blocksMatchCells);
        EXPECT_TRUE(byKey.blocksMatchCells);
    }
}

TEST_F(BoardTest, AShiftedLineSlidesIntoPlaceWithItsBlockOverTheOppositeEdge) {
    StartGame(ScatteredGrid());
    CursorTo(2, 0);
    Block* wrapped = At(2, 9);
    ShiftTap(VK_RIGHT);
    EXPECT_EQ(At(2, 0), wrapped);
    EXPECT_EQ(BI_GetCursorColumn(), 1);
    Frame();
    ASSERT_TRUE(BI_IsSliding());
    // Still on its way from the right edge: part of it shows at each edge.
    EXPECT_LT(wrapped->x, 0.0f);
    EXPECT_GT(At(2, 5)->x, 240.0f);
    EXPECT_LT(At(2, 5)->x, 300.0f);
    EXPECT_EQ(BI_GetGhostSlot(), 20);
    EXPECT_EQ(Pixel(595, 150), KindColour(wrapped->kind));
    EXPECT_EQ(At(3, 5)->x, 300.0f);
    int frames = 1;
    while (BI_IsSliding() && frames < 60) Frame(), frames++;
    EXPECT_GT(frames, 2);
    EXPECT_LT(frames, 60);
    EXPECT_EQ(wrapped->x, 0.0f);
    EXPECT_EQ(BI_GetGhostSlot(), -1);

    // A drag with the pointer takes over from a line still sliding.
    ShiftTap(VK_RIGHT);
    Frame();
    DragRow(130, 390, 20);
    Frame();
    EXPECT_FALSE(BI_IsSliding());
    EXPECT_EQ(At(2, 3)->x, 180.0f);
}

TEST_F(BoardTest, HAndLHeldLightWhatTheButtonsHeldOnTheBoardLight) {
    CellGrid grid = ScatteredGrid();
    grid.cell[6 * 10 + 6] = KIND_BLOCKER;
    grid.cell[1 * 10 + 3] = KIND_BLOCKER;
    struct Case {
        PL_WParam key;
        int pressRow, pressColumn, button;
    } cases[] = {{'H', 4, 7, MOUSE_RIGHT},
                 {'H', 1, 3, MOUSE_RIGHT},
                 {VK_GAMEPAD_X, 4, 7, MOUSE_RIGHT},
                 {'L', 1, 3, MOUSE_LEFT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        StartGame(grid);
        PressAt(c.pressColumn * 60 + 30, c.pressRow * 60 + 30, c.button);
        ASSERT_TRUE(BI_IsHighlightActive());
        uint32_t lit[100];
        for (int32_t slot = 0; slot < 100; slot++) lit[slot] = Rgb(BI_GetBlock(slot)->sprite);
        Release(c.button);
        ASSERT_FALSE(BI_IsHighlightActive());

        // L needs no particular cell: the cursor stays where it was.
        if (c.key != 'L') CursorTo(c.pressRow, c.pressColumn);
        IN_HandleMessage(WM_KEYDOWN, c.key, 0);
        IN_HandleMessage(WM_KEYDOWN, c.key, 1u << 30);  // held: the key repeats
        ASSERT_TRUE(BI_IsHighlightActive());
        for (int32_t slot = 0; slot < 100; slot++) EXPECT_EQ(Rgb(BI_GetBlock(slot)->sprite), lit[slot]) << slot;
        IN_HandleMessage(WM_KEYUP, c.key, 0);
        EXPECT_FALSE(BI_IsHighlightActive());
        EXPECT_EQ(Rgb(BI_GetBlock(0)->sprite), 0xFFFFFFu);
    }
}

TEST_F(BoardTest, KeysDoNothingWhileTheBoardTakesNoInput) {
    StartGame(NearlySolvedGrid());
    BI_DisableInput();
    Tap(VK_RIGHT);
    ShiftTap(VK_UP);
    IN_HandleMessage(WM_KEYDOWN, 'H', 0);
    EXPECT_EQ(BI_GetCursorColumn(), 0);
    EXPECT_EQ(GM_GetMovesLeft(), kMoves);
    EXPECT_FALSE(GM_IsLevelComplete());
    EXPECT_FALSE(BI_IsHighlightActive());
    EXPECT_EQ(BI_GetPlayCount("MoveFrame4.wav"), 0);
    IN_HandleMessage(WM_KEYUP, 'H', 0);
}

TEST_F(BoardTest, ThePointerHidesTheCursorUntilTheNextKey) {
    StartGame(ScatteredGrid());
    CursorTo(3, 4);
    Frame();
    const int left = 4 * 60, top = 3 * 60;
    EXPECT_EQ(Pixel(left + 1, top + 1), kCursorColour);
    EXPECT_EQ(Pixel(left + 30, top + 30), KindColour(At(3, 4)->kind));  // open in the middle
    EXPECT_TRUE(BI_IsCursorShown());

    Move(100, 100);
    Frame();
    EXPECT_FALSE(BI_IsCursorShown());
    EXPECT_EQ(Pixel(left + 1, top + 1), KindColour(At(3, 4)->kind));

    // Any key brings it back where it was.
    Tap(VK_SPACE);
    Frame();
    EXPECT_EQ(Pixel(left + 1, top + 1), kCursorColour);

    // Not drawn while the board takes no keys.
    BI_DisableInput();
    Frame();
    EXPECT_EQ(Pixel(left + 1, top + 1), KindColour(At(3, 4)->kind));
}
