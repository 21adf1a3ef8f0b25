// What the board draws beyond where its blocks stand: the Rotor's turn shown frame by
// frame, and the flash of a Blocker or Stoper that refused a shift. Both leave the
// rules, the blocks and the sounds exactly as they were.
#include <cmath>
#include <map>
#include <vector>

#include "core/Clock.h"
#include "core/Random.h"
#include "platform/PL_Messages.h"
#include "tests/board/BoardWorld.h"

namespace {

void Tap(PL_WParam key, bool shift = false) {
    if (shift) IN_HandleMessage(WM_KEYDOWN, VK_SHIFT, 0);
    IN_HandleMessage(WM_KEYDOWN, key, 0);
    IN_HandleMessage(WM_KEYUP, key, 0);
    if (shift) IN_HandleMessage(WM_KEYUP, VK_SHIFT, 0);
}

const char* const kSounds[] = {"Move.wav", "MoveFrame2.wav", "MoveFrame3.wav", "MoveFrame4.wav", "RotorActivated.wav"};

// The rules' side of the board: cells, blocks in their slots and at home, score, moves, sounds.
struct Logical {
    CellGrid cells;
    Block* blocks[100];
    bool atHome;
    int32_t score, movesLeft;
    int plays[5];
};

Logical Observe() {
    Logical o{};
    o.cells = GM_GetState().cells;
    o.atHome = true;
    for (int32_t slot = 0; slot < 100; slot++) {
        o.blocks[slot] = BI_GetBlock(slot);
        o.atHome = o.atHome && o.blocks[slot]->x == slot % 10 * 60.0f && o.blocks[slot]->y == slot / 10 * 60.0f;
    }
    o.score = GM_GetScore();
    o.movesLeft = GM_GetMovesLeft();
    for (int i = 0; i < 5; ++i) o.plays[i] = BI_GetPlayCount(kSounds[i]);
    return o;
}

void ExpectSame(const Logical& a, const Logical& b) {
    for (int32_t slot = 0; slot < 100; slot++) {
        EXPECT_EQ(a.cells.cell[slot], b.cells.cell[slot]) << slot;
        EXPECT_EQ(a.blocks[slot], b.blocks[slot]) << slot;
    }
    EXPECT_TRUE(a.atHome);
    EXPECT_TRUE(b.atHome);
    EXPECT_EQ(a.score, b.score);
    EXPECT_EQ(a.movesLeft, b.movesLeft);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(a.plays[i], b.plays[i]) << kSounds[i];
}

}  // namespace

class BoardEffectsTest : public BoardTest {
protected:
    std::vector<uint8_t> Picture() {
        Pixel(0, 0);
        return frame;
    }

    // Today's picture of the board at rest: every cell's block fills its cell, corners included.
    void ExpectSettledPicture() {
        for (int32_t slot = 0; slot < 100; slot++) {
            int x = slot % 10 * 60, y = slot / 10 * 60;
            uint32_t colour = KindColour(BI_GetBlock(slot)->kind);
            EXPECT_EQ(Pixel(x + 30, y + 30), colour) << slot;
            EXPECT_EQ(Pixel(x + 1, y + 1), colour) << slot;
            EXPECT_EQ(Pixel(x + 58, y + 58), colour) << slot;
        }
    }

    // Row 4 pulled right by a cell wraps its Rotor; the board turns when the button is let go.
    void RotorGesture() {
        CellGrid grid = ScatteredGrid();
        grid.cell[4 * 10 + 9] = KIND_ROTOR;
        StartGame(grid);
        DragRow(130, 270, 60);
        Frame();
        before = Picture();
        RAND_Seed(77);
        Release(MOUSE_LEFT);
    }

    std::vector<uint8_t> before;
};

TEST_F(BoardEffectsTest, RotorTurnIsDrawnFrameByFrameAndEndsOnTheSettledPicture) {
    RotorGesture();
    const Logical atRelease = Observe();
    ASSERT_TRUE(BI_IsTurning());
    EXPECT_TRUE(BI_IsPictureMoving());
    // The main loop keeps frames coming while it turns, and may wait once it has settled.
    EXPECT_EQ(BI_GetTicksUntilChange(), 0u);
    // A drawing only: no flag of the board changes while it turns.
    EXPECT_EQ(BI_GetBoardFlags(), BOARD_READY | BOARD_INPUT);

    std::vector<std::vector<uint8_t>> frames;
    while (BI_IsTurning() && frames.size() < 200) {
        Frame();
        frames.push_back(Picture());
        ExpectSame(Observe(), atRelease);
    }
    EXPECT_FALSE(BI_IsTurning());
    EXPECT_FALSE(BI_IsPictureMoving());
    EXPECT_EQ(BI_GetTicksUntilChange(), CLK_NOTHING_DUE);
    const std::vector<uint8_t> settled = frames.back();
    ASSERT_GE(frames.size(), 3u);
    for (size_t i = 0; i + 1 < frames.size(); i++) {
        EXPECT_NE(frames[i], before) << "frame " << i;
        EXPECT_NE(frames[i], settled) << "frame " << i;
    }
    ExpectSettledPicture();
    Frame();
    EXPECT_EQ(Picture(), settled);
    ExpectSame(Observe(), atRelease);
}

namespace {
// Where each block's picture was drawn last: its centre and the way its top edge points.
struct Drawn {
    float x, y, direction;
};

std::map<const Block*, Drawn> DrawnBlocks() {
    std::map<const Block*, Drawn> drawn;
    for (int32_t slot = 0; slot < 100; slot++) {
        const Block* block = BI_GetBlock(slot);
        ScreenVertex q[4];
        GS_GetSpriteQuad(block->sprite, q);
        drawn[block] = {(q[0].x + q[3].x) / 2, (q[0].y + q[3].y) / 2, std::atan2(q[1].y - q[0].y, q[1].x - q[0].x)};
    }
    return drawn;
}

// From one frame to the next no block's picture moves more than ten pixels or turns more than six degrees.
void ExpectNoJump(const std::map<const Block*, Drawn>& from, const std::map<const Block*, Drawn>& to) {
    for (const auto& [block, a] : from) {
        const Drawn& b = to.at(block);
        float turned = std::remainder(b.direction - a.direction, 6.2831853f);
        EXPECT_LT(std::fabs(turned), 0.1f) << "block of kind " << block->kind << " at " << a.x << ", " << a.y;
        EXPECT_LT(std::hypot(b.x - a.x, b.y - a.y), 10.0f)
            << "block of kind " << block->kind << " at " << a.x << ", " << a.y;
    }
}
}  // namespace

TEST_F(BoardEffectsTest, EveryPictureTurnsWithItsBlockFromTheFirstFrameToTheLast) {
    for (uint32_t seed : {77u, 78u, 79u, 80u, 81u, 82u}) {
        SCOPED_TRACE(seed);
        CellGrid grid = ScatteredGrid();
        grid.cell[4 * 10 + 9] = KIND_ROTOR;
        StartGame(grid);
        DragRow(130, 270, 60);
        Frame();
        std::map<const Block*, Drawn> last = DrawnBlocks();
        RAND_Seed(seed);
        Release(MOUSE_LEFT);
        ASSERT_TRUE(BI_IsTurning());
        // The turn sets off from the picture before it, symbols as they stood.
        Frame();
        ExpectNoJump(last, DrawnBlocks());
        for (int i = 0; i < 200 && BI_IsTurning(); i++) {
            last = DrawnBlocks();
            Frame();
        }
        // At rest the pictures stay as the turn left them.
        ExpectNoJump(last, DrawnBlocks());
        if (HasFailure()) return;
        ExpectSettledPicture();
    }
}

TEST_F(BoardEffectsTest, APressDuringTheTurnShowsTheSettledPictureAndActsAsAlways) {
    struct Case {
        const char* name;
        bool key;  // Shift + → on the cursor's row, else the pointer's drag of row 2
    };
    for (const Case& c : {Case{"pointer drag", false}, Case{"Shift + arrow", true}}) {
        SCOPED_TRACE(c.name);
        RotorGesture();
        Frame();
        Frame();
        ASSERT_TRUE(BI_IsTurning());
        const CellGrid turned = GM_GetState().cells;
        const int32_t moves = GM_GetMovesLeft();

        if (c.key) Tap(VK_RIGHT, true);
        else PressAt(30, 150);
        EXPECT_FALSE(BI_IsTurning());
        if (!c.key) {
            Frame();
            ExpectSettledPicture();
            Move(40, 150);
            Move(100, 150);
            Release(MOUSE_LEFT);
        }
        const int32_t row = c.key ? BI_GetCursorRow() : 2;
        for (int32_t column = 0; column < 10; column++)
            EXPECT_EQ(GM_GetCell(row, column), turned.cell[row * 10 + (column + 9) % 10]) << column;
        EXPECT_EQ(GM_GetMovesLeft(), moves - 1);
        BI_Shutdown();
        BI_Startup();
    }
}

TEST_F(BoardEffectsTest, AStartingSequenceEndsTheTurnOnItsFirstFrame) {
    struct Case {
        const char* name;
        void (*begin)();
    };
    const Case cases[] = {
        {"pause",
         [] {
             GM_Pause();
             BI_ShowPaused();
         }},
        // Unannounced, so no picture covers the blocks.
        {"game over",
         [] {
             BI_ClearAnnounceGameOver();
             GM_EndGame();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RotorGesture();
        Frame();
        ASSERT_TRUE(BI_IsTurning());
        c.begin();
        Frame();
        EXPECT_FALSE(BI_IsTurning());
        if (BI_IsPausedShown()) {
            BI_HidePaused();
            GM_Resume();
            Frame();
        }
        ExpectSettledPicture();
        BI_Shutdown();
        BI_Startup();
    }
}

TEST_F(BoardEffectsTest, ARefusedShiftFlashesTheRefusingBlockOncePerGestureAndDirection) {
    struct Case {
        const char* name;
        int refuser;  // slot of the Blocker or Stoper
        int kind;
        int row, column;
        bool key;  // Shift + → on (row, column), else a pointer drag of the row to the right
    };
    const Case cases[] = {
        {"Stoper at the leaving end, pointer", 3 * 10 + 9, KIND_STOPER, 3, 4, false},
        {"Blocker in the row, pointer", 2 * 10 + 7, KIND_BLOCKER, 2, 2, false},
        {"Stoper at the leaving end, key", 3 * 10 + 9, KIND_STOPER, 3, 4, true},
        {"Blocker in the row, key", 2 * 10 + 7, KIND_BLOCKER, 2, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CellGrid grid = ScatteredGrid();
        grid.cell[c.refuser] = c.kind;
        StartGame(grid);
        for (int i = 0; i < c.row; i++) Tap(VK_DOWN);
        for (int i = 0; i < c.column; i++) Tap(VK_RIGHT);
        IN_HandleMessage(WM_MOUSEMOVE, 0, PL_MakePointLParam(700, 300));
        const Logical start = Observe();
        const int x = c.refuser % 10 * 60, y = c.refuser / 10 * 60;
        const uint32_t colour = KindColour(c.kind);

        if (c.key) Tap(VK_RIGHT, true);
        else DragRow(c.column * 60 + 30, c.row * 60 + 30, 40);
        Frame();
        uint32_t band = Pixel(x + 1, y + 30);
        EXPECT_NE(band, colour);
        EXPECT_GE(band & 0xFF, 0xD0u);
        EXPECT_EQ(Pixel(x + 30, y + 30), colour);
        EXPECT_TRUE(BI_IsPictureMoving());
        EXPECT_EQ(BI_GetTicksUntilChange(), 0u);
        int frames = 1;
        while (BI_IsPictureMoving() && frames < 200) Frame(), frames++;
        EXPECT_GT(frames, 2);
        EXPECT_EQ(Pixel(x + 1, y + 30), colour);

        // Held against the Stoper, the same gesture does not flash again; a new one does.
        if (c.kind == KIND_STOPER && !c.key) {
            Move(c.column * 60 + 30 + 10 + 50, c.row * 60 + 30);
            Frame();
            EXPECT_EQ(Pixel(x + 1, y + 30), colour);
            Release(MOUSE_LEFT);
            DragRow(c.column * 60 + 30, c.row * 60 + 30, 40);
            Frame();
            EXPECT_NE(Pixel(x + 1, y + 30), colour);
        }
        if (!c.key) Release(MOUSE_LEFT);
        while (BI_IsPictureMoving()) Frame();

        Logical after = Observe();
        for (int32_t slot = 0; slot < 100; slot++) EXPECT_EQ(after.cells.cell[slot], start.cells.cell[slot]) << slot;
        EXPECT_EQ(after.movesLeft, kMoves);
        EXPECT_EQ(after.plays[0], 0);   // no Move.wav
        EXPECT_FALSE(GM_CancelMove());  // nothing in the history
        Move(700, 300);                 // the cursor's frame out of the way
        Frame();
        ExpectSettledPicture();
    }
}
