// Highlights while a button is held on a block, and the tint of a Tinter's effect.
#include <functional>

#include "core/Clock.h"
#include "tests/board/BoardWorld.h"

namespace {

const uint32_t kDimmed = 0x696969;  // grey 105
const uint32_t kBright = 0xFFFFFF;

// Each colour is one band of whole rows, so no block lies outside its colour's group.
CellGrid JoinedGrid() {
    return MakeGrid(
        "1111111111 1111111111 1111111111 2222222222 2222222222"
        "2222222222 3333333333 3333333333 4444444444 4444444444");
}

}  // namespace

// A right press lights the cells where one Blocker's row crosses the other's column, here (6, 3)
// and (2, 7); the Blockers themselves stay dimmed. A left press lights the whole rows and columns
// of both.
TEST_F(BoardTest, BlockerPressesLightLockedCellsOrLockedLines) {
    CellGrid grid = ScatteredGrid();
    grid.cell[2 * 10 + 3] = KIND_BLOCKER;
    grid.cell[6 * 10 + 7] = KIND_BLOCKER;
    struct Case {
        int button;
        std::function<bool(int, int)> lit;
    } cases[] = {
        {MOUSE_RIGHT, [](int r, int c) { return (r == 6 && c == 3) || (r == 2 && c == 7); }},
        {MOUSE_LEFT, [](int r, int c) { return r == 2 || r == 6 || c == 3 || c == 7; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.button);
        // The difficulty table gives this level two Blockers, which agrees with the two placed in
        // the grid.
        StartGame(grid, MODE_TIMETRIAL, kBlockerLevel);
        ASSERT_EQ(GM_GetBlockerCount(), 2);
        // Play counts run on from case to case, so each case compares with the count before its
        // own press.
        int highlights = Plays("Highlight.wav");
        PressAt(210, 150, k.button);  // the Blocker at (2, 3)

        EXPECT_TRUE(BI_IsHighlightActive());
        EXPECT_EQ(Plays("Highlight.wav"), highlights + 1);
        EXPECT_EQ(BI_GetDragFlags(), 0u);  // a left press on a Blocker starts no drag
        for (int r = 0; r < 10; r++)
            for (int c = 0; c < 10; c++) EXPECT_EQ(Rgb(At(r, c)->sprite), k.lit(r, c) ? kBright : kDimmed) << r << c;

        Release(k.button);
        EXPECT_FALSE(BI_IsHighlightActive());
        // Letting go must restore every block, the dimmed ones as well as the lit ones.
        for (int slot = 0; slot < 100; slot++) EXPECT_EQ(Rgb(BI_GetBlock(slot)->sprite), kBright) << slot;
    }
}

TEST_F(BoardTest, RightPressOnAColourLightsOnlyItsStrayBlocks) {
    struct Case {
        const char* name;
        CellGrid grid;
        int x, y;    // a kind-1 block
        // ScatteredGrid holds 25 blocks of kind 1, none touching another: the pressed one is its
        // own group and 24 are strays. In JoinedGrid all of them belong to the pressed block's
        // group.
        int strays;  // kind-1 blocks outside its group
    } cases[] = {{"scattered", ScatteredGrid(), 30, 30, 24}, {"joined", JoinedGrid(), 30, 90, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        StartGame(k.grid);
        int highlights = Plays("Highlight.wav");
        // Pointer to slot: (30, 90) is row 1, column 0, so slot 10.
        int pressed = k.y / 60 * 10 + k.x / 60;
        PressAt(k.x, k.y, MOUSE_RIGHT);

        // The sound plays even when there is no stray to light and the whole board goes dim.
        EXPECT_EQ(Plays("Highlight.wav"), highlights + 1);
        int lit = 0;
        for (int slot = 0; slot < 100; slot++) {
            // Leaving out only the pressed slot is enough for the scattered grid, where its group
            // is a single block. The joined grid needs the check on strays, as its other kind-1
            // blocks are in the group.
            bool stray = k.strays > 0 && k.grid.cell[slot] == KIND_COLOUR1 && slot != pressed;
            EXPECT_EQ(Rgb(BI_GetBlock(slot)->sprite), stray ? kBright : kDimmed) << slot;
            lit += stray;
        }
        EXPECT_EQ(lit, k.strays);
        Release(MOUSE_RIGHT);
        EXPECT_EQ(Rgb(BI_GetBlock(pressed)->sprite), kBright);
    }
}

TEST_F(BoardTest, SpecialKindsShowTheirFellowsOnlyOnARightPress) {
    CellGrid grid = ScatteredGrid();
    grid.cell[11] = grid.cell[55] = grid.cell[98] = KIND_STOPER;
    StartGame(grid);
    PressAt(90, 90, MOUSE_LEFT);  // a Stoper: the left press is a drag
    EXPECT_FALSE(BI_IsHighlightActive());
    EXPECT_EQ(BI_GetDragFlags(), DRAG_PRESSED);
    Release(MOUSE_LEFT);

    PressAt(90, 90, MOUSE_RIGHT);
    // Unlike a colour, a special kind lights the pressed block together with its fellows.
    for (int slot = 0; slot < 100; slot++)
        EXPECT_EQ(Rgb(BI_GetBlock(slot)->sprite), grid.cell[slot] == KIND_STOPER ? kBright : kDimmed) << slot;
    Release(MOUSE_RIGHT);
}

TEST_F(BoardTest, MiddleButtonShowsNothing) {
    CellGrid grid = ScatteredGrid();
    grid.cell[0] = KIND_BLOCKER;
    StartGame(grid);
    // x = 30 is the Blocker in slot 0 and x = 90 the coloured block beside it, so both sorts of
    // press are tried.
    for (int x : {30, 90}) {
        PressAt(x, 30, MOUSE_MIDDLE);
        EXPECT_FALSE(BI_IsHighlightActive());
        EXPECT_EQ(BI_GetDragFlags(), 0u);
        Release(MOUSE_MIDDLE);
    }
    EXPECT_EQ(Plays("Highlight.wav"), 0);
    EXPECT_EQ(Rgb(At(0, 1)->sprite), kBright);
}

TEST_F(BoardTest, TintBlocksHighlightsButNotDrags) {
    CellGrid grid = ScatteredGrid();
    grid.cell[0] = KIND_BLOCKER;
    StartGame(grid);
    // No frame runs between this and the presses, so highlights must be refused from the moment of
    // the wrap.
    GM_TriggerWrap(KIND_TINTER);
    for (int x : {30, 90}) {
        PressAt(x, 30, MOUSE_RIGHT);
        Release(MOUSE_RIGHT);
    }
    EXPECT_EQ(Plays("Highlight.wav"), 0);
    EXPECT_FALSE(BI_IsHighlightActive());
    PressAt(90, 30, MOUSE_LEFT);
    EXPECT_EQ(BI_GetDragFlags(), DRAG_PRESSED);
}

TEST_F(BoardTest, TintColoursEverythingButTheTintersUntilItsTimeIsOut) {
    CellGrid grid = ScatteredGrid();
    grid.cell[33] = grid.cell[77] = KIND_TINTER;
    StartGame(grid);
    // The colour can be asked for before any tint is active, and the same one must then appear on
    // the blocks. Any of the three is accepted.
    uint32_t tint = BI_GetTintColour();
    EXPECT_TRUE(tint == 0x6464FF || tint == 0x64FF64 || tint == 0xFF6464) << std::hex << tint;

    GM_TriggerWrap(KIND_TINTER);
    Frame();
    EXPECT_TRUE(BI_IsTintApplied());
    EXPECT_EQ(Plays("TinterActive.wav"), 1);
    for (int slot = 0; slot < 100; slot++)
        EXPECT_EQ(Rgb(BI_GetBlock(slot)->sprite), grid.cell[slot] == KIND_TINTER ? kBright : tint) << slot;
    // A second frame under the same tint must not start the sound again.
    Frame();
    EXPECT_EQ(Plays("TinterActive.wav"), 1);

    // One tick past ten seconds; the colours go back in the next frame, not at the tick itself.
    CLK_AdvanceTicks(10001);
    Frame();
    EXPECT_FALSE(GM_IsTintActive());
    EXPECT_FALSE(BI_IsTintApplied());
    for (int slot = 0; slot < 100; slot++) EXPECT_EQ(Rgb(BI_GetBlock(slot)->sprite), kBright) << slot;
}
