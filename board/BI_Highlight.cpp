// Highlights explain the board while a button is held on a block; the tint colours
// the screen while a Tinter's effect lasts.
#include "board/BI_Main.h"
#include "board/BI_State.h"
#include "core/Random.h"
#include "game/GameState.h"
#include "graphics/GS_Effects.h"
#include "input/Input.h"

namespace {

const int32_t m_dimmed = 105;
const int32_t m_normal = 255;

// Takes an empty slot or a block without a loaded sprite and does nothing, so callers can pass
// board entries unchecked.
void m_biBrighten(Block* block) {
    if (block && GS_IsSpriteLoaded(block->sprite)) GS_SetSpriteBrightness(block->sprite, m_normal);
}

// Reads the board without a null check: BI_ApplyTint tests it first, and BI_PressAction gets here
// only once a block was found under the pointer.
void m_biBrightenKind(int32_t kind) {
    BoardState& state = m_biState();
    for (int32_t slot = 0; slot < BI_BOARD_CELLS; slot++)
        if (state.board[slot] && state.board[slot]->kind == kind) m_biBrighten(state.board[slot]);
}

void m_biShow() {
    m_biPlay(BSND_HIGHLIGHT);
    // While this is set, BI_PressAction ignores further presses, until BI_EndHighlight clears it.
    m_biState().highlightActive = 1;
}

// The lines a Blocker locks, the Blockers included.
void m_biLightLockedLines() {
    Block** board = m_biState().board;
    // A row and a column can both light the block where they cross; brightness is set, not added,
    // so the order does not matter.
    for (int32_t r = 0; r < 10; r++)
        if (!GM_LineHasNoBlocker(r, 0, LINE_ROW))
            for (int32_t c = 0; c < 10; c++) m_biBrighten(board[r * 10 + c]);
    for (int32_t c = 0; c < 10; c++)
        if (!GM_LineHasNoBlocker(0, c, LINE_COLUMN))
            for (int32_t r = 0; r < 10; r++) m_biBrighten(board[r * 10 + c]);
}

// Cells whose row holds one Blocker and whose column another: they can never move.
void m_biLightLockedCells() {
    Block** board = m_biState().board;
    int32_t rows[BI_BOARD_CELLS], columns[BI_BOARD_CELLS];
    int32_t wanted = GM_GetBlockerCount(), found = 0;
    // Only Blockers really on the board take part, however many the level asked for.
    for (int32_t slot = 0; slot < BI_BOARD_CELLS && found < wanted; slot++) {
        if (board[slot] && board[slot]->kind == KIND_BLOCKER) {
            rows[found] = slot / 10;
            columns[found] = slot % 10;
            found++;
        }
    }
    for (int32_t i = 0; i < found; i++) {
        for (int32_t j = i + 1; j < found; j++) {
            // Two Blockers in one row or column span no rectangle, so the pair gives no corner
            // cells.
            if (columns[i] == columns[j] || rows[i] == rows[j]) continue;
            // The pair's other two corners: Blockers at (2, 3) and (5, 7) light slot 53, cell (5,
            // 3), and slot 27, cell (2, 7).
            m_biBrighten(board[rows[j] * 10 + columns[i]]);
            m_biBrighten(board[rows[i] * 10 + columns[j]]);
        }
    }
}

}  // namespace

// Only stores the colour; the screen changes when BI_ApplyTint runs. The pick is kept after
// BI_RemoveTint, until the next call.
void BI_PickTint() {
    static const uint8_t colours[3][3] = {{100, 100, 255}, {100, 255, 100}, {255, 100, 100}};
    const uint8_t* colour = colours[RAND_Next() % 3];
    BoardState& state = m_biState();
    state.tintRed = colour[0];
    state.tintGreen = colour[1];
    state.tintBlue = colour[2];
}

// Does nothing when the tint is already on. Tinter blocks go to full brightness along with the
// colour change.
void BI_ApplyTint() {
    BoardState& state = m_biState();
    if (state.tintApplied) return;
    GS_SetRed(state.tintRed);
    GS_SetGreen(state.tintGreen);
    GS_SetBlue(state.tintBlue);
    if (state.board) m_biBrightenKind(KIND_TINTER);
    state.tintApplied = 1;
}

void BI_RemoveTint() {
    BoardState& state = m_biState();
    if (!state.tintApplied) return;
    // 255 in all three channels is the neutral setting.
    GS_SetRed(255);
    GS_SetGreen(255);
    GS_SetBlue(255);
    state.tintApplied = 0;
}

// Covers the background as well as the blocks, and still sets the background when no board exists.
void BI_SetBrightness(int32_t level) {
    BoardState& state = m_biState();
    if (state.board)
        for (int32_t slot = 0; slot < BI_BOARD_CELLS; slot++) {
            Block* block = state.board[slot];
            if (block && GS_IsSpriteLoaded(block->sprite)) GS_SetSpriteBrightness(block->sprite, level);
        }
    if (GS_IsSpriteLoaded(state.background)) GS_SetSpriteBrightness(state.background, level);
}

void BI_PressAction(const InputEvent* event) {
    BoardState& state = m_biState();
    // No highlight starts during a tint, a moving drag or another highlight.
    if (GM_IsTintActive() || (state.drag.flags & DRAG_MOVING) || state.highlightActive) return;
    GM_ClearMarks();
    Block* pressed = BI_BlockAt(event->x, event->y);
    if (!pressed) return;
    int32_t pr = event->y / BI_CELL_SIZE, pc = event->x / BI_CELL_SIZE;
    bool right = event->code == MOUSE_RIGHT, left = event->code == MOUSE_LEFT;

    if (pressed->category == CATEGORY_NORMAL) {
        if (!right) return;
        // Dimming comes first in each branch, since it sets every block and would wipe out the
        // brightening that follows.
        BI_SetBrightness(m_dimmed);
        for (int32_t slot = 0; slot < BI_BOARD_CELLS; slot++) {
            Block* block = state.board[slot];
            // GM_MarkGroup is asked only about blocks of the pressed kind, and those it returns
            // true for stay dimmed.
            if (block && block->kind == pressed->kind && !GM_MarkGroup(pr, pc, slot / 10, slot % 10, pressed->kind))
                m_biBrighten(block);
        }
        m_biShow();
    } else if (pressed->kind == KIND_BLOCKER) {
        if (!right && !left) return;
        BI_SetBrightness(m_dimmed);
        // Left lights whole locked lines, right the single cells locked from both directions.
        if (left) m_biLightLockedLines();
        else m_biLightLockedCells();
        m_biShow();
    } else {
        if (!right) return;
        BI_SetBrightness(m_dimmed);
        m_biBrightenKind(pressed->kind);
        m_biShow();
    }
}

// Restores full brightness to the whole board and background, and lets BI_PressAction respond
// again.
void BI_EndHighlight() {
    BI_SetBrightness(m_normal);
    GM_ClearMarks();
    m_biState().highlightActive = 0;
}
