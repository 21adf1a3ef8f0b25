// The visual board built and patched from the logical cells.
#include "core/Mem.h"
#include "graphics/GS_Sprite.h"
#include "tests/board/BoardWorld.h"

namespace {

// Every kind once in row 0, the scattered colours elsewhere; kind 4 at cell 23.
CellGrid MixedGrid() {
    CellGrid grid = ScatteredGrid();
    // Kind k goes to cell k - 1, so the eight kinds fill columns 0 to 7 and columns 8 and 9 keep
    // their scattered colours. The tests below find a kind by this rule.
    for (int32_t kind = 1; kind <= 8; kind++) grid.cell[kind - 1] = kind;
    grid.cell[23] = KIND_COLOUR4;
    return grid;
}

// Slots run row by row: slot 23 is row 2, column 3, at home at x 180, y 120. A missing block ends
// this helper but not the test that called it, since ASSERT_NE returns only from the function it
// stands in.
void ExpectBoardMatchesCells() {
    for (int32_t slot = 0; slot < 100; slot++) {
        Block* block = BI_GetBlock(slot);
        ASSERT_NE(block, nullptr) << slot;
        EXPECT_EQ(block->kind, GM_GetCell(slot / 10, slot % 10)) << slot;
        EXPECT_EQ(block->x, slot % 10 * 60.0f) << slot;
        EXPECT_EQ(block->y, slot / 10 * 60.0f) << slot;
    }
}

}  // namespace

TEST_F(BoardTest, CreateGivesEveryCellItsBlockAtHome) {
    StartGame(MixedGrid());
    EXPECT_TRUE(BI_GetBoardFlags() & BOARD_READY);
    ExpectBoardMatchesCells();
    Block* block = BI_GetBlock(23);
    EXPECT_EQ(block->kind, KIND_COLOUR4);
    EXPECT_EQ(block->x, 180.0f);
    EXPECT_EQ(block->y, 120.0f);
    for (int32_t kind = 1; kind <= 8; kind++) {
        Block* b = BI_GetBlock(kind - 1);
        EXPECT_EQ(b->category, kind <= 4 ? CATEGORY_NORMAL : CATEGORY_SPECIAL) << kind;
        EXPECT_TRUE(GS_IsSpriteLoaded(b->sprite)) << kind;
        EXPECT_EQ(b->flying, 0);
        EXPECT_EQ(b->fade, 0.0f);
        EXPECT_EQ(b->angle, 0.0f);
    }
}

TEST_F(BoardTest, EachKindShowsItsPicture) {
    StartGame(MixedGrid());
    Frame();
    // Kinds 2 and 3 show the second and third pictures the other way round.
    const uint32_t expected[9] = {0,
                                  kBlockFileColour[1],
                                  kBlockFileColour[3],
                                  kBlockFileColour[2],
                                  kBlockFileColour[4],
                                  kBlockFileColour[5],
                                  kBlockFileColour[6],
                                  kBlockFileColour[7],
                                  kBlockFileColour[8]};
    // Samples the middle of each cell: kind 3 is in column 2, so its pixel is at x 150, y 30, and
    // must have the colour of the second picture.
    for (int32_t kind = 1; kind <= 8; kind++) EXPECT_EQ(Pixel((kind - 1) * 60 + 30, 30), expected[kind]) << kind;
    EXPECT_STREQ(BI_GetSpriteName(KIND_COLOUR2), "NormalBlock3.spr");
    EXPECT_STREQ(BI_GetSpriteName(KIND_COLOUR3), "NormalBlock2.spr");
    EXPECT_EQ(BI_GetSpriteName(0), nullptr);
    EXPECT_EQ(BI_GetSpriteName(9), nullptr);
}

TEST_F(BoardTest, CreateTwiceAndDestroyLeaveNothingBehind) {
    // Both counts are taken before any board exists, so that later differences come from the board
    // alone.
    int32_t live = MEM_GetLiveCount(), sprites = GS_GetSpriteCount();
    BI_Destroy();  // no board yet: nothing happens
    EXPECT_EQ(MEM_GetLiveCount(), live);

    StartGame(MixedGrid());
    int32_t liveWithBoard = MEM_GetLiveCount(), spritesWithBoard = GS_GetSpriteCount();
    EXPECT_EQ(spritesWithBoard, sprites + 100);
    // Creating over a standing board has to release the earlier blocks. If it kept them, the
    // sprites would stand at 200 above the start instead of 100.
    BI_Create();
    EXPECT_EQ(MEM_GetLiveCount(), liveWithBoard);
    EXPECT_EQ(GS_GetSpriteCount(), spritesWithBoard);
    ExpectBoardMatchesCells();

    BI_Destroy();
    EXPECT_FALSE(BI_GetBoardFlags() & BOARD_READY);
    EXPECT_EQ(BI_GetBlock(0), nullptr);
    EXPECT_EQ(GS_GetSpriteCount(), sprites);
    BI_Destroy();
}

TEST_F(BoardTest, RefreshReplacesOnlyTheChangedCells) {
    CellGrid grid = MixedGrid();
    StartGame(grid);
    // Off home by one pixel: a block left alone keeps it, a new one stands at home.
    for (int32_t slot = 0; slot < 100; slot++) BI_GetBlock(slot)->MoveBy(1.0f, 0.0f);
    int32_t live = MEM_GetLiveCount();

    grid.cell[45] = KIND_BLOCKER;
    // Gives a kind that differs from the old one whatever that was: 1 becomes 2, and 4 becomes 1.
    // An unchanged kind would leave the old block in place and fail the check below.
    grid.cell[99] = grid.cell[99] % 4 + 1;
    GM_SetCells(grid);
    BI_RefreshBoard();

    for (int32_t slot = 0; slot < 100; slot++) {
        bool changed = slot == 45 || slot == 99;
        // Slot 44 keeps its pixel and stands at 241, while the new block in slot 45 stands at 300.
        EXPECT_EQ(BI_GetBlock(slot)->x, slot % 10 * 60.0f + (changed ? 0.0f : 1.0f)) << slot;
        EXPECT_EQ(BI_GetBlock(slot)->kind, grid.cell[slot]) << slot;
    }
    EXPECT_EQ(BI_GetBlock(45)->category, CATEGORY_SPECIAL);
    EXPECT_EQ(MEM_GetLiveCount(), live);
}

TEST_F(BoardTest, ReplacedBlockWaitsInvisibleAtHome) {
    CellGrid grid = MixedGrid();
    StartGame(grid);
    Block* old = BI_GetBlock(37);
    // The old block is marked as flying and put far from home, so a new block that took over its
    // state or place would show up below.
    old->flying = 1;
    old->SetPosition(500.0f, 700.0f);
    grid.cell[37] = KIND_STOPER;
    GM_SetCells(grid);

    // The arguments are column, slot and row, and they must agree: 3 * 10 + 7 is 37. The old
    // pointer is not used after this call.
    BI_ReplaceBlock(7, 37, 3);

    Block* block = BI_GetBlock(37);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->kind, KIND_STOPER);
    EXPECT_EQ(block->x, 420.0f);
    EXPECT_EQ(block->y, 180.0f);
    EXPECT_EQ(block->flying, 0);
    // On this scale 255 is invisible and 0 fully shown, as the freshly created blocks have it.
    EXPECT_EQ(block->fade, 255.0f);
    EXPECT_EQ(Alpha(block->sprite), 255);
}

TEST_F(BoardTest, RotateTurnsBlocksWithTheCells) {
    StartGame(MixedGrid());
    Block* corner = BI_GetBlock(0);
    Block* topRight = BI_GetBlock(9);

    BI_Rotate(ROTATE_ANTICLOCKWISE);

    // A quarter turn takes (row, column) to (9 - column, row), so (0, 0) goes to (9, 0) and (0, 9)
    // to (0, 0). Comparing pointers proves that the same blocks were carried along, not built
    // anew.
    EXPECT_EQ(At(9, 0), corner);
    EXPECT_EQ(At(0, 0), topRight);
    for (int32_t slot = 0; slot < 100; slot++)
        EXPECT_EQ(BI_GetBlock(slot)->kind, GM_GetCell(slot / 10, slot % 10)) << slot;
}
