// Drawing the board and the level-change flight and fade.
#include <cmath>

#include "core/Random.h"
#include "graphics/GS_Main.h"
#include "tests/board/BoardWorld.h"

class BoardDraw : public BoardTest {
protected:
    // The first frame of a level change after a completed level.
    void StartLevelChange() {
        StartGame(NearlySolvedGrid());
        CompleteLevelByDrag();
        RunStatistics();
        ASSERT_TRUE(BI_IsAnimating());
    }
};

// At 60 frames a second a speed of 120 moves the block 2 pixels a frame, and x = 540 is the last
// place where a 60-pixel block still fits on the 600-pixel board.
TEST_F(BoardDraw, FlightBouncesOffTheRightEdge) {
    // The offscreen device has no refresh rate of its own: the animation takes 60.
    int32_t rate = GS_GetRefreshRate();
    ASSERT_TRUE(rate == 60 || rate == 0) << rate;
    StartLevelChange();
    Block* block = BI_GetBlock(8);
    block->SetPosition(480.0f, 0.0f);
    block->vx = 120.0f;
    block->vy = -600.0f;
    block->gravity = 400.0f / 60.0f;
    block->spin = 0.5f;
    block->angle = 0.0f;

    BI_UpdateBlocks();
    EXPECT_FLOAT_EQ(block->x, 482.0f);
    // Gravity is added before the block moves: (-600 + 6.6667) / 60 = -9.8889. Moving first would
    // give -10.
    EXPECT_NEAR(block->y, -9.8889f, 0.001f);
    for (int frame = 2; frame <= 30; frame++) BI_UpdateBlocks();
    EXPECT_NEAR(block->x, 540.0f, 0.001f);
    BI_UpdateBlocks();
    EXPECT_NEAR(block->x, 542.0f, 0.001f);
    EXPECT_EQ(block->vx, 120.0f);
    BI_UpdateBlocks();  // put back to 540 first, then moves left
    EXPECT_EQ(block->vx, -120.0f);
    EXPECT_EQ(block->spin, -0.5f);
    EXPECT_NEAR(block->x, 538.0f, 0.001f);
    // The spin turns round before the angle advances: 31 frames at +0.5 and one at -0.5 make 15.
    EXPECT_NEAR(block->angle, 32 * 0.5f - 2 * 0.5f, 0.001f);
}

TEST_F(BoardDraw, LaunchNeverLeavesABlockStill) {
    StartGame(ScatteredGrid());
    // A seed whose first draw is 175, the one that would give vx = 0.
    uint32_t seed = 0;
    // The search has no limit; it stops at the first seed whose draw leaves the remainder 175.
    for (;; seed++) {
        RAND_Seed(seed);
        if (RAND_Next() % 350 == 175) break;
    }
    RAND_Seed(seed);
    RAND_Next();
    RAND_Next();  // drawn once more and not used
    int vy = -(RAND_Next() % 900);
    // Seeded again so that the launch meets the same draws as the prediction above. This holds
    // only while slot 0 is launched first and nothing draws before it.
    RAND_Seed(seed);

    BI_StartLevelChange();

    EXPECT_EQ(BI_GetBlock(0)->vx, 175.0f);
    EXPECT_EQ(BI_GetBlock(0)->vy, static_cast<float>(vy));
    for (int slot = 0; slot < 100; slot++) {
        Block* block = BI_GetBlock(slot);
        EXPECT_NE(block->vx, 0.0f);
        EXPECT_EQ(block->flying, 1);
        EXPECT_LE(block->vy, 0.0f);
        EXPECT_GT(block->vy, -900.0f);
        EXPECT_FLOAT_EQ(block->gravity, 400.0f / 60.0f);
        EXPECT_FLOAT_EQ(block->spin, 1.9f / 60.0f);
    }
    EXPECT_EQ(Plays("LevelCompleteAnim.wav"), 1);
}

TEST_F(BoardDraw, FadeInTakes39FramesAndThenTheLevelChangeEnds) {
    StartLevelChange();
    for (int slot = 0; slot < 100; slot++) {
        Block* block = BI_GetBlock(slot);
        // Just below the 600-pixel board and with no upward speed, each block is gone after a
        // single update.
        block->SetPosition(block->x, 601.0f);
        block->vy = 0.0f;
    }
    BI_UpdateBlocks();  // every block falls out and is replaced
    // Fetched only after the update, because the block that held this slot before has been
    // replaced.
    Block* block = BI_GetBlock(0);
    EXPECT_EQ(block->fade, 255.0f);
    EXPECT_EQ(block->flying, 0);
    for (int frame = 1; frame <= 38; frame++) BI_UpdateBlocks();
    EXPECT_GT(block->fade, 0.0f);
    EXPECT_EQ(Alpha(block->sprite), 1);
    BI_UpdateBlocks();
    EXPECT_EQ(block->fade, 0.0f);
    EXPECT_EQ(Alpha(block->sprite), 0);
    // The frame that brings the fade to 0 does not end the change; the next update does, and gives
    // the input back.
    EXPECT_TRUE(BI_IsAnimating());
    BI_UpdateBlocks();
    EXPECT_FALSE(BI_IsAnimating());
    EXPECT_TRUE(BI_GetBoardFlags() & BOARD_INPUT);
}

TEST_F(BoardDraw, PausedBoardShowsOnlyThePicture) {
    StartGame(ScatteredGrid());
    GM_Pause();
    BI_ShowPaused();
    Frame();
    EXPECT_EQ(Pixel(30, 30), kBackgroundColour);
    // The background picture is 300 by 300, so this pixel shows that it reaches the far corner of
    // the board too.
    EXPECT_EQ(Pixel(570, 570), kBackgroundColour);
    EXPECT_EQ(Pixel(92, 250), kPausedColour);
    EXPECT_EQ(Pixel(191, 299), kPausedColour);
    EXPECT_EQ(Pixel(91, 250), kBackgroundColour);
    BI_HidePaused();
    GM_Resume();
    Frame();
    EXPECT_EQ(Pixel(30, 30), KindColour(GM_GetCell(0, 0)));
}

// The first 10 pixels only start the drag, so the row stands 20 to the right. Its last block
// covers x = 560 onwards and again -40 to 19, and the first block begins at 20. A shift by the
// whole 30 pixels of travel would put the last block at x = 25.
TEST_F(BoardDraw, DraggedRowShowsItsLastBlockAtBothEdges) {
    StartGame(ScatteredGrid());
    DragRow(130, 150, 20);
    Frame();
    uint32_t last = KindColour(GM_GetCell(2, 9)), first = KindColour(GM_GetCell(2, 0));
    EXPECT_EQ(Pixel(575, 150), last);
    EXPECT_EQ(Pixel(5, 150), last);
    EXPECT_EQ(Pixel(25, 150), first);
    EXPECT_EQ(Pixel(5, 90), KindColour(GM_GetCell(1, 0)));
}

TEST_F(BoardDraw, GameOverPictureOnlyWhenAnnounced) {
    for (bool announced : {true, false}) {
        SCOPED_TRACE(announced);
        StartGame(ScatteredGrid());
        // Pixel (142, 275) lies in row 4, column 2, under the picture.
        uint32_t under = KindColour(GM_GetCell(4, 2));
        if (announced) {
            CLK_AdvanceTicks(kTimeLimit * 1000 + 1);
        } else {
            GM_EndGame();
            BI_ClearAnnounceGameOver();
        }
        Frame();
        EXPECT_EQ(Pixel(142, 275), announced ? kGameOverColour : under);
        // Lets the announcement run out, so that the second pass starts with no picture left over.
        CLK_AdvanceTicks(3001);
        Frame();
    }
}
