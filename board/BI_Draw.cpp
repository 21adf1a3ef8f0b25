// Drawing the board every frame, and the level change: the old blocks fly off,
// each is replaced at its cell by the new level's block, which fades in.
#include "board/BI_Main.h"
#include "board/BI_State.h"
#include "core/Random.h"
#include "graphics/GS_Main.h"

namespace {

// Moves the block one frame. vx and vy are pixels per second, hence the division by the rate,
// while gravity and spin were already scaled to one frame by BI_StartLevelChange.
void m_biFlight(Block& block) {
    float rate = m_biFrameRate();
    // The right wall is the board's width, which equals the screen's height.
    float right = static_cast<float>(GS_GetScreenHeight() - BI_CELL_SIZE);
    if (block.x < 0.0f) {
        block.x = 0.0f;
        block.vx = -block.vx;
        block.spin = -block.spin;
    }
    if (block.x > right) {
        block.x = right;
        block.vx = -block.vx;
        block.spin = -block.spin;
    }
    block.vy += block.gravity;
    block.x += block.vx / rate;
    block.y += block.vy / rate;
    block.angle += block.spin;
}

// Runs once a frame until fade is exactly 0, which also keeps m_biAnimate from calling it again,
// so a block is counted once. At 60 Hz the step is 400 / 60 = 6.67, so 255 takes 39 frames.
void m_biFadeIn(Block& block) {
    BoardState& state = m_biState();
    if (block.fade > state.fadeStep) {
        block.fade -= state.fadeStep;
    } else {
        block.fade = 0.0f;
        state.doneCount++;
    }
    if (GS_IsSpriteLoaded(block.sprite)) GS_SetSpriteAlpha(block.sprite, static_cast<int32_t>(block.fade));
}

// A new block that could not be made still counts, or the change would never end.
void m_biReplace(int32_t slot) {
    // A slot is row * 10 + column: slot 37 gives column 7, row 3.
    BI_ReplaceBlock(slot % 10, slot, slot / 10);
    if (!m_biState().board[slot]) m_biState().doneCount++;
}

// Each slot adds one to doneCount, by a finished fade or a failed replacement. The count is tested
// before the loop, so the change ends one frame after the last fade.
void m_biAnimate() {
    BoardState& state = m_biState();
    if (state.doneCount >= BI_BOARD_CELLS) {
        BI_EndLevelChange();
        return;
    }
    if (!state.board) return;
    float bottom = static_cast<float>(GS_GetScreenHeight());
    for (int32_t slot = 0; slot < BI_BOARD_CELLS; slot++) {
        Block* block = state.board[slot];
        if (!block) continue;
        if (block->flying) {
            m_biFlight(*block);
            // y is the top edge, so the block is wholly below the screen before its slot is
            // refilled; the new one starts fading next frame.
            if (block->y > bottom) m_biReplace(slot);
        } else if (block->fade != 0.0f) {
            m_biFadeIn(*block);
        }
    }
}

void m_biDrawSprite(Sprite sprite) {
    if (GS_IsSpriteLoaded(sprite)) GS_DrawSprite(sprite);
}

enum BlockFilter { DRAW_RESTING, DRAW_FLYING, DRAW_ALL };

// A block where it stands, or where the turning board shows it.
void m_biDrawBlock(Block& block) {
    float x = block.x, y = block.y, angle = block.angle;
    float turned = m_biTurnPlace(x, y);
    if (turned == 0.0f) {
        block.Draw();
        return;
    }
    float homeX = block.x, homeY = block.y;
    // The turned place is lent for this one draw and then put back, as x and y must stay the
    // block's real position.
    block.SetPosition(x, y);
    block.angle = angle + turned;
    block.Draw();
    block.SetPosition(homeX, homeY);
    block.angle = angle;
}

void m_biDrawBlocks(BlockFilter filter) {
    Block** board = m_biState().board;
    if (!board) return;
    for (int32_t slot = 0; slot < BI_BOARD_CELLS; slot++) {
        Block* block = board[slot];
        if (!block) continue;
        if (filter == DRAW_ALL || (block->flying != 0) == (filter == DRAW_FLYING)) m_biDrawBlock(*block);
    }
}

}  // namespace

// A rate outside 20 to 1000 counts as 60, so callers can divide by the result without meeting
// zero.
float m_biFrameRate() {
    int32_t rate = GS_GetRefreshRate();
    return rate >= 20 && rate <= 1000 ? static_cast<float>(rate) : 60.0f;
}

// The level change steps first: it may clear BOARD_ANIMATING, which the slide and effect steps
// then read.
void BI_UpdateBlocks() {
    BoardState& state = m_biState();
    if (state.flags & BOARD_ANIMATING) m_biAnimate();
    m_biSlideStep();
    m_biEffectsStep();
    if (!state.board) return;
    for (int32_t slot = 0; slot < BI_BOARD_CELLS; slot++)
        if (state.board[slot]) state.board[slot]->Update();
}

void BI_DrawBoard() {
    BoardState& state = m_biState();
    if (GS_IsSpriteLoaded(state.background)) {
        GS_SetSpritePosition(state.background, 0.0f, 0.0f);
        GS_DrawSprite(state.background);
    }
    if (state.hooks.showLevelStats)
        state.hooks.showLevelStats(state.flags & BOARD_LEVEL_STATS, state.levelScoreValue, state.bonusValue);

    if (state.flags & BOARD_ANIMATING) {
        // Falling blocks pass in front of the ones fading in.
        m_biDrawBlocks(DRAW_RESTING);
        m_biDrawBlocks(DRAW_FLYING);
    } else if (state.pausedDisplay) {
        m_biDrawSprite(state.gamePaused);
    } else {
        m_biDrawBlocks(DRAW_ALL);
        int32_t ghostSlot = state.drag.ghostSlot;
        Block* ghost = ghostSlot == BI_NO_SLOT ? nullptr : BI_GetBlock(ghostSlot);
        if (ghost) {
            float x = ghost->x, y = ghost->y;
            ghost->SetPosition(state.drag.ghostX, state.drag.ghostY);
            ghost->Draw();
            // Restored before the cursor is drawn, since m_biDrawCursor reads the block's x and y
            // during a slide.
            ghost->SetPosition(x, y);
        }
        m_biDrawFlash();
        m_biDrawCursor();
        if ((state.flags & BOARD_GAME_OVER) && state.announce) m_biDrawSprite(state.gameOver);
    }
    BI_TimeWarning();
}

// The new level's cells must be set beforehand, as empty slots are filled from here. doneCount
// must not be cleared after this loop, because failed replacements are already in it.
void BI_StartLevelChange() {
    BoardState& state = m_biState();
    float rate = m_biFrameRate();
    if (state.board) {
        for (int32_t slot = 0; slot < BI_BOARD_CELLS; slot++) {
            Block* block = state.board[slot];
            if (!block) {
                // Nothing to throw: the new level's block fades in here at once.
                m_biReplace(slot);
                continue;
            }
            // Even speeds from -350 to 348; a draw of 175 gives 0, which would send the block
            // straight up and down, so 175 replaces it.
            int32_t vx = (RAND_Next() % 350) * 2 - 350;
            if (vx == 0) {
                RAND_Next();
                vx = 175;
            }
            block->vx = static_cast<float>(vx);
            block->vy = static_cast<float>(-(RAND_Next() % 900));
            // Adds up to 400 pixels per second each second: a block thrown at -600 climbs for
            // about 1.5 seconds.
            block->gravity = 400.0f / rate;
            block->spin = 1.9f / rate;
            block->flying = 1;
        }
    }
    state.fadeStep = 400.0f / rate;
    m_biPlay(BSND_LEVEL_ANIM);
    if (state.hooks.refreshValues) state.hooks.refreshValues();
    // BI_TimeWarning lowers this by 5 after each warning, so they come at 30, 25, 20 and so on.
    state.nextWarning = 30;
}
