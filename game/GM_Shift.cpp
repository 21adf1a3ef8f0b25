/*
 * Moves a row or column by one cell, bringing the cell pushed off one end back in at the other,
 * and also turns the whole board or restores an earlier one. A shift first checks that no blocker
 * or stoper refuses it, then saves the board, triggers the effect of the wrapping cell, moves the
 * cells and counts the move. Saving has to come before counting, because the history slot is
 * worked out from the moves left.
 */
#include "game/GM_Private.h"

namespace {
const uint32_t TINT_DURATION = 10000;

bool m_gmColumnHasBlocker(int32_t column) {
    for (int32_t r = 0; r < GM_GRID_SIZE; r++)
        if (m_gmCell(r, column) == KIND_BLOCKER) return true;
    return false;
}

bool m_gmRowHasBlocker(int32_t row) {
    for (int32_t c = 0; c < GM_GRID_SIZE; c++)
        if (m_gmCell(row, c) == KIND_BLOCKER) return true;
    return false;
}

// Steps 6 and 7 of every shift that was made.
void m_gmCountShift() {
    GameState& s = m_gmState();
    // Moves left stop at zero, while the total of shifts made goes on rising; the scramble
    // measures its budget by that total.
    if (s.movesLeft > 0) s.movesLeft--;
    s.shiftsMade++;
}
}  // namespace

// An index off the grid gives false, as a blocked line does, so the shifts refuse it before
// touching a cell.
bool GM_LineHasNoBlocker(int32_t row, int32_t column, int32_t line) {
    if (line == LINE_ROW) return m_gmInRange(row) && !m_gmRowHasBlocker(row);
    if (line == LINE_COLUMN) return m_gmInRange(column) && !m_gmColumnHasBlocker(column);
    return false;
}

// Only the cell about to be pushed off the end matters: a stoper elsewhere in the line moves along
// with it until it reaches that end.
bool GM_CanLeave(int32_t row, int32_t column, int32_t direction) {
    const int32_t last = GM_GRID_SIZE - 1;
    switch (direction) {
        case SHIFT_COLUMN_UP: return m_gmInRange(column) && m_gmCell(0, column) != KIND_STOPER;
        case SHIFT_COLUMN_DOWN: return m_gmInRange(column) && m_gmCell(last, column) != KIND_STOPER;
        case SHIFT_ROW_LEFT: return m_gmInRange(row) && m_gmCell(row, 0) != KIND_STOPER;
        case SHIFT_ROW_RIGHT: return m_gmInRange(row) && m_gmCell(row, last) != KIND_STOPER;
        default: return false;
    }
}

bool GM_ShiftColumnUp(int32_t column) {
    if (!GM_LineHasNoBlocker(0, column, LINE_COLUMN) || !GM_CanLeave(0, column, SHIFT_COLUMN_UP)) return false;
    GM_SaveHistory();
    int32_t wrapped = m_gmCell(0, column);
    GM_TriggerWrap(wrapped);
    // Runs from the top so that each cell is read before it is overwritten; the wrapped cell was
    // set aside above.
    for (int32_t r = 0; r < GM_GRID_SIZE - 1; r++) m_gmCell(r, column) = m_gmCell(r + 1, column);
    m_gmCell(GM_GRID_SIZE - 1, column) = wrapped;
    m_gmCountShift();
    return true;
}

bool GM_ShiftColumnDown(int32_t column) {
    if (!GM_LineHasNoBlocker(0, column, LINE_COLUMN) || !GM_CanLeave(0, column, SHIFT_COLUMN_DOWN)) return false;
    GM_SaveHistory();
    int32_t wrapped = m_gmCell(GM_GRID_SIZE - 1, column);
    GM_TriggerWrap(wrapped);
    // Runs from the bottom, since going down from the top would copy row 0 into the whole column.
    for (int32_t r = GM_GRID_SIZE - 1; r > 0; r--) m_gmCell(r, column) = m_gmCell(r - 1, column);
    m_gmCell(0, column) = wrapped;
    m_gmCountShift();
    return true;
}

bool GM_ShiftRowLeft(int32_t row) {
    if (!GM_LineHasNoBlocker(row, 0, LINE_ROW) || !GM_CanLeave(row, 0, SHIFT_ROW_LEFT)) return false;
    GM_SaveHistory();
    int32_t wrapped = m_gmCell(row, 0);
    GM_TriggerWrap(wrapped);
    for (int32_t c = 0; c < GM_GRID_SIZE - 1; c++) m_gmCell(row, c) = m_gmCell(row, c + 1);
    m_gmCell(row, GM_GRID_SIZE - 1) = wrapped;
    m_gmCountShift();
    return true;
}

bool GM_ShiftRowRight(int32_t row) {
    if (!GM_LineHasNoBlocker(row, 0, LINE_ROW) || !GM_CanLeave(row, 0, SHIFT_ROW_RIGHT)) return false;
    GM_SaveHistory();
    int32_t wrapped = m_gmCell(row, GM_GRID_SIZE - 1);
    GM_TriggerWrap(wrapped);
    for (int32_t c = GM_GRID_SIZE - 1; c > 0; c--) m_gmCell(row, c) = m_gmCell(row, c - 1);
    m_gmCell(row, 0) = wrapped;
    m_gmCountShift();
    return true;
}

void GM_SaveHistory() {
    GameState& s = m_gmState();
    // GM_StartLevel scrambles while the clock is stopped, so those shifts leave no history.
    if (!(s.flags & GAME_CLOCK)) return;
    // The moves already used give the slot: with 50 allowed and 47 left, the board goes to
    // history[3].
    int32_t k = s.movesAllowed - s.movesLeft;
    if (k < 0 || k >= GM_HISTORY_SIZE) return;
    s.history[k] = s.cells;
}

bool GM_CancelMove() {
    GameState& s = m_gmState();
    if (s.movesLeft == s.movesAllowed) return false;
    int32_t k = s.movesAllowed - s.movesLeft;
    // Beyond the history's end (or with moves left above the budget) no board was kept.
    if (k < 1 || k > GM_HISTORY_SIZE) return false;
    // With 50 allowed and 47 left, k is 3, and history[2] holds the board from before the third
    // move.
    s.cells = s.history[k - 1];
    s.score -= 20;
    s.movesLeft++;
    return true;
}

// A rotor only leaves a flag here; the turn itself waits for GM_Rotate. A tinter that wraps while
// the tint is active does not extend it.
void GM_TriggerWrap(int32_t kind) {
    GameState& s = m_gmState();
    if (kind == KIND_ROTOR) {
        s.rotorPending = 1;
    } else if (kind == KIND_TINTER && !s.tintActive) {
        TM_SetDuration(s.tintTimer, TINT_DURATION);
        TM_Start(s.tintTimer);
        s.tintActive = 1;
    }
}

void GM_Rotate(int32_t direction) {
    GameState& s = m_gmState();
    // The turn reads from this copy, because writing in place would overwrite cells not yet moved.
    s.scratch = s.cells;
    const int32_t last = GM_GRID_SIZE - 1;
    for (int32_t r = 0; r < GM_GRID_SIZE; r++) {
        for (int32_t c = 0; c < GM_GRID_SIZE; c++) {
            int32_t old = s.scratch.cell[r * GM_GRID_SIZE + c];
            // Row 0, column 3 goes to row 6, column 0 anticlockwise and to row 3, column 9
            // clockwise.
            if (direction == ROTATE_ANTICLOCKWISE) m_gmCell(last - c, r) = old;
            else if (direction == ROTATE_CLOCKWISE) m_gmCell(c, last - r) = old;
        }
    }
    s.scratch = s.cells;
    s.rotorPending = 0;
}
