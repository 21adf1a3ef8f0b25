// The frame step: level completion with its statistics and level change, the
// game-over sequence, the tint switch and the time warnings.
#include "core/Clock.h"
#include "tests/board/BoardWorld.h"

// Plays scripted games through the fixture and checks what one board frame does next: statistics,
// level change, time warnings, game over and pause. Time moves only when a test advances the clock
// by hand, while the level change advances by frames, so the tests switch between CLK_AdvanceTicks
// and Frame. A state change shows only after the Frame that follows the clock step. Results are
// read from the board's and the game's getters, from the calls logged in g_hooks and from sound
// play counts.
class BoardSequence : public BoardTest {
protected:
    // Frames until the level change is over; false if it never ends.
    bool RunLevelChange() {
        // The 1200-frame cap turns a level change that never ends into a failed assertion instead
        // of a hang. The clock stands still meanwhile, since the change counts frames.
        for (int i = 0; i < 60 * 20 && BI_IsAnimating(); i++) Frame();
        return !BI_IsAnimating();
    }
};

TEST_F(BoardSequence, CompletedLevelShowsStatisticsThenChangesLevel) {
    StartGame(NearlySolvedGrid());
    CompleteLevelByDrag();
    EXPECT_TRUE(GM_IsLevelComplete());
    // Completing the level ends the drag although the button is still down, so the next Move must
    // not shift the column again. The block in row 4 rests at 4 * 60 = 240.
    EXPECT_EQ(BI_GetDragFlags(), 0u);
    Move(30, 250);  // still held: nothing follows
    EXPECT_EQ(At(4, 0)->y, 240.0f);

    Frame();
    EXPECT_TRUE(BI_IsLevelStatsShown());
    EXPECT_FALSE(BI_GetBoardFlags() & BOARD_INPUT);
    EXPECT_TRUE(g_hooks.statsShown);
    EXPECT_EQ(g_hooks.statsScore, GM_GetLevelScore());
    EXPECT_EQ(g_hooks.statsBonus, GM_GetLevelBonus());
    EXPECT_FALSE(GM_IsClockRunning());
    EXPECT_EQ(Plays("LevelCompleteBong.wav"), 1);
    // The held button goes up first so that the following press starts a new gesture; it must be
    // refused because the statistics took input away.
    Release(MOUSE_LEFT);
    DragRow(130, 150, 95);
    EXPECT_EQ(BI_GetDragFlags(), 0u);

    // The limit is exclusive: at exactly 3000 ticks the statistics still stand, at 3001 the next
    // frame closes them and starts the level change.
    CLK_AdvanceTicks(3000);
    Frame();
    EXPECT_TRUE(BI_IsLevelStatsShown());
    CLK_AdvanceTicks(1);
    Frame();
    EXPECT_FALSE(BI_IsLevelStatsShown());
    EXPECT_FALSE(g_hooks.statsShown);
    EXPECT_TRUE(BI_IsAnimating());
    EXPECT_EQ(GM_GetLevel(), 2);
    EXPECT_EQ(GM_GetScore(), 100);
    EXPECT_EQ(Plays("LevelCompleteAnim.wav"), 1);
    EXPECT_EQ(g_hooks.refreshValues, 1);

    EXPECT_EQ(g_hooks.levelChangesEnded, 0);
    ASSERT_TRUE(RunLevelChange());
    EXPECT_EQ(g_hooks.levelChangesEnded, 1);
    EXPECT_TRUE(BI_GetBoardFlags() & BOARD_INPUT);
    EXPECT_TRUE(GM_IsClockRunning());
    EXPECT_FALSE(GM_IsLevelComplete());
    // After the change the blocks must match the new level's cells and rest on the 60-pixel grid:
    // slot 37 is row 3, column 7, so x = 420 and y = 180.
    for (int slot = 0; slot < 100; slot++) {
        Block* block = BI_GetBlock(slot);
        ASSERT_NE(block, nullptr) << slot;
        EXPECT_EQ(block->kind, GM_GetCell(slot / 10, slot % 10)) << slot;
        EXPECT_EQ(block->flying, 0);
        EXPECT_EQ(block->fade, 0.0f);
        EXPECT_EQ(block->x, slot % 10 * 60.0f);
        EXPECT_EQ(block->y, slot / 10 * 60.0f);
        EXPECT_EQ(Alpha(block->sprite), 0);
    }
    EXPECT_GT(g_hooks.refreshDisplay, 0);
}

TEST_F(BoardSequence, NoWarningDuringStatisticsAndLevelChange) {
    StartGame(NearlySolvedGrid(), MODE_TIMETRIAL, kShortLevel - 1);
    // 39 seconds pass, leaving 61 of 100, one second before the first warning. The 3001 ticks of
    // statistics would cross it if the clock still ran.
    CLK_AdvanceTicks((kTimeLimit - 61) * 1000);
    ASSERT_EQ(GM_GetTimeLeft(), 61);
    CompleteLevelByDrag();
    RunStatistics();
    EXPECT_EQ(Plays("LittleTime.wav"), 0);
    for (int i = 0; i < 60 * 20 && BI_IsAnimating(); i++) {
        Frame();
        // The frame that ends the change also starts the new clock and sounds the warning, so the
        // count is checked only while the change is still running.
        if (BI_IsAnimating()) {
            EXPECT_EQ(Plays("LittleTime.wav"), 0) << "frame " << i;
        }
    }
    // The new level has 60 seconds; its clock runs from the frame the change ended.
    EXPECT_TRUE(GM_IsClockRunning());
    EXPECT_EQ(GM_GetTimeLeft(), 60);
    EXPECT_EQ(Plays("LittleTime.wav"), 1);
}

TEST_F(BoardSequence, WarningsAtThirtyAndEveryFiveSecondsOnce) {
    StartGame(ScatteredGrid());
    CLK_AdvanceTicks((kTimeLimit - 60) * 1000);
    Frame();
    Frame();
    EXPECT_EQ(Plays("LittleTime.wav"), 2);  // every frame of the sixtieth second
    // At 30 seconds left two frames add one play, unlike the sixtieth second, where both frames
    // counted.
    CLK_AdvanceTicks(30 * 1000);
    Frame();
    Frame();
    EXPECT_EQ(Plays("LittleTime.wav"), 3);
    // 25 seconds are left, a warning moment, but a paused game stays silent. The warning is not
    // lost: the first frame after the resume sounds it.
    CLK_AdvanceTicks(5 * 1000);
    GM_Pause();
    Frame();
    EXPECT_EQ(Plays("LittleTime.wav"), 3);
    GM_Resume();
    Frame();
    EXPECT_EQ(Plays("LittleTime.wav"), 4);
    // Strategy has no time warnings.
    StartGame(ScatteredGrid(), MODE_STRATEGY);
    CLK_AdvanceTicks((kTimeLimit - 30) * 1000);
    Frame();
    // Play counts carry over from one StartGame to the next, so silence here means the total stays
    // at 4.
    EXPECT_EQ(Plays("LittleTime.wav"), 4);
}

TEST_F(BoardSequence, AnnouncedGameOverWaitsThenShowsTheStartScreen) {
    StartGame(ScatteredGrid());
    // The drag is left open so that the game over has a gesture to cancel.
    DragRow(130, 150, 40);
    int32_t score = GM_GetScore();
    // One tick beyond the 100 seconds, 100001 in all, ends the game on the next frame.
    CLK_AdvanceTicks(kTimeLimit * 1000 + 1);
    Frame();
    EXPECT_TRUE(BI_GetBoardFlags() & BOARD_GAME_OVER);
    EXPECT_FALSE(BI_GetBoardFlags() & BOARD_INPUT);
    EXPECT_FALSE(BI_IsGameActive());
    EXPECT_EQ(BI_GetDragFlags(), 0u);
    EXPECT_FALSE(GM_IsRunning());
    EXPECT_EQ(BI_GetFinalScore(), score);
    EXPECT_EQ(BI_GetFinalMode(), MODE_TIMETRIAL);
    EXPECT_EQ(g_hooks.recordedMode, MODE_TIMETRIAL);
    EXPECT_EQ(g_hooks.recordedLevel, 1);
    EXPECT_EQ(Plays("GameOver.wav"), 1);
    EXPECT_EQ(g_hooks.gamesEnded, 1);

    CLK_AdvanceTicks(3000);
    Frame();
    EXPECT_TRUE(BI_GetBoardFlags() & BOARD_GAME_OVER);
    EXPECT_EQ(g_hooks.startScreens, 0);
    CLK_AdvanceTicks(1);
    Frame();
    EXPECT_FALSE(BI_GetBoardFlags() & BOARD_GAME_OVER);
    EXPECT_EQ(g_hooks.startScreens, 1);
    EXPECT_EQ(g_hooks.nameEntries, 0);
    EXPECT_EQ(g_hooks.gamesEnded, 1);
    EXPECT_EQ(Plays("HighScore.wav"), 0);
}

TEST_F(BoardSequence, EndGameSkipsTheAnnouncementButOffersTheNameEntry) {
    StartGame(ScatteredGrid(), MODE_STRATEGY);
    // IsHighScore returns this flag, which leads the game over to the name entry instead of the
    // start screen.
    g_hooks.highScore = true;
    GM_EndGame();
    // StartGame sets the announcement, so it has to be cleared afterwards. Without it a single
    // frame goes straight to the name entry, with no 3-second wait.
    BI_ClearAnnounceGameOver();
    Frame();
    EXPECT_EQ(Plays("GameOver.wav"), 0);
    EXPECT_FALSE(BI_GetBoardFlags() & BOARD_GAME_OVER);
    EXPECT_EQ(g_hooks.nameEntries, 1);
    EXPECT_EQ(Plays("HighScore.wav"), 1);
    EXPECT_EQ(BI_GetFinalMode(), MODE_STRATEGY);
    EXPECT_EQ(g_hooks.startScreens, 0);
}

TEST_F(BoardSequence, GameEndingDuringHighlightAndTintRestoresTheColours) {
    CellGrid grid = ScatteredGrid();
    grid.cell[99] = KIND_TINTER;
    StartGame(grid);
    // The right button stays down, so the highlight is still on when the tint is added and when
    // the time runs out.
    PressAt(30, 30, MOUSE_RIGHT);
    ASSERT_TRUE(BI_IsHighlightActive());
    GM_TriggerWrap(KIND_TINTER);
    Frame();
    ASSERT_TRUE(BI_IsTintApplied());

    CLK_AdvanceTicks(kTimeLimit * 1000 + 1);
    Frame();
    EXPECT_FALSE(BI_IsHighlightActive());
    EXPECT_FALSE(BI_IsTintApplied());
    // White is the neutral vertex colour: it leaves the picture's own colours unchanged, so
    // anything else would be a leftover of highlight or tint.
    for (int slot = 0; slot < 100; slot++) EXPECT_EQ(Rgb(BI_GetBlock(slot)->sprite), 0xFFFFFFu) << slot;
}

TEST_F(BoardSequence, PauseEndsTheGestureAndTakesInputAway) {
    StartGame(ScatteredGrid());
    // 20 pixels are too few to count as a move. The pause must put the row back, with column 9 at
    // 9 * 60 = 540, and leave the move count alone.
    DragRow(130, 150, 20);
    BI_ShowPaused();
    EXPECT_TRUE(BI_IsPausedShown());
    EXPECT_EQ(BI_GetDragFlags(), 0u);
    EXPECT_EQ(At(2, 9)->x, 540.0f);
    DragRow(130, 150, 95);
    EXPECT_EQ(GM_GetMovesLeft(), kMoves);
    BI_HidePaused();
    EXPECT_FALSE(BI_IsPausedShown());
    // 40 pixels carry the row over to the next cell and cost one move, which proves that input is
    // back.
    DragRow(130, 150, 40);
    EXPECT_EQ(GM_GetMovesLeft(), kMoves - 1);
}

TEST_F(BoardSequence, CellsWithoutABlockAreSkippedEverywhere) {
    CellGrid grid = NearlySolvedGrid();
    grid.cell[99] = 0;  // no kind: its slot stays empty
    grid.cell[9] = 9;   // a kind without a picture or category
    StartGame(grid);
    ASSERT_EQ(BI_GetBlock(99), nullptr);
    ASSERT_EQ(BI_GetBlock(9), nullptr);
    Frame();
    DragRow(130, 570, 95);  // row 9 with its hole
    Release(MOUSE_LEFT);
    // The point (570, 30) lies in row 0, column 9, so the press lands on empty slot 9.
    PressAt(570, 30, MOUSE_RIGHT);
    Release(MOUSE_RIGHT);
    BI_Rotate(ROTATE_ANTICLOCKWISE);
    BI_Rotate(ROTATE_CLOCKWISE);
    // The drag of row 9 and the rotations may have rearranged the cells. CompleteLevelByDrag needs
    // the nearly solved layout, so the grid is put back and the blocks are refreshed from it.
    GM_SetCells(grid);
    BI_RefreshBoard();

    CompleteLevelByDrag();
    ASSERT_TRUE(GM_IsLevelComplete());
    RunStatistics();
    ASSERT_TRUE(RunLevelChange());
    // The next level brings its own cells, so the two holes must be filled again.
    for (int slot = 0; slot < 100; slot++) EXPECT_NE(BI_GetBlock(slot), nullptr) << slot;
}

// The loop waits until these moments: each must be the tick at which the frame would change.
TEST_F(BoardSequence, TheBoardAndTheGameTellWhenTheirPictureChangesNext) {
    StartGame(ScatteredGrid(), MODE_TIMETRIAL);
    Frame();
    EXPECT_EQ(BI_GetTicksUntilChange(), CLK_NOTHING_DUE);
    EXPECT_EQ(GM_GetTicksUntilChange(), 1000u);  // the clock's next displayed second
    CLK_AdvanceTicks(400);
    EXPECT_EQ(GM_GetTicksUntilChange(), 600u);
    const int32_t shown = GM_GetTimeLeft();
    // 400 + 599 ticks stop one short of the announced moment; the displayed second may change only
    // with the thousandth.
    CLK_AdvanceTicks(599);
    EXPECT_EQ(GM_GetTimeLeft(), shown);
    CLK_AdvanceTicks(1);
    EXPECT_EQ(GM_GetTimeLeft(), shown - 1);
    GM_Pause();
    EXPECT_EQ(GM_GetTicksUntilChange(), CLK_NOTHING_DUE);
    GM_Resume();
    // The sixtieth second sounds its warning again every frame once it has ended: frames keep coming.
    CLK_AdvanceTicks(uint32_t(GM_GetTimeLeft() - 60) * 1000);
    ASSERT_EQ(GM_GetTimeLeft(), 60);
    EXPECT_EQ(BI_GetTicksUntilChange(), 0u);
    CLK_AdvanceTicks(1000);
    EXPECT_EQ(BI_GetTicksUntilChange(), CLK_NOTHING_DUE);

    StartGame(NearlySolvedGrid(), MODE_STRATEGY);
    Frame();
    EXPECT_EQ(GM_GetTicksUntilChange(), CLK_NOTHING_DUE);  // Strategy shows no clock
    CompleteLevelByDrag();
    Frame();
    ASSERT_TRUE(BI_IsLevelStatsShown());
    const uint32_t left = BI_GetTicksUntilChange();
    ASSERT_NE(left, CLK_NOTHING_DUE);
    // Going to one tick before the announced moment and then one further shows that the wait is
    // exact: a shorter one would wake the loop for nothing, a longer one would close the
    // statistics late.
    CLK_AdvanceTicks(left - 1);
    Frame();
    EXPECT_TRUE(BI_IsLevelStatsShown());
    EXPECT_EQ(BI_GetTicksUntilChange(), 1u);
    CLK_AdvanceTicks(1);
    Frame();
    EXPECT_FALSE(BI_IsLevelStatsShown());
    // The level change counts frames: it never waits while it runs.
    ASSERT_TRUE(BI_IsAnimating());
    EXPECT_EQ(BI_GetTicksUntilChange(), 0u);
    ASSERT_TRUE(RunLevelChange());
    EXPECT_EQ(BI_GetTicksUntilChange(), CLK_NOTHING_DUE);
}
