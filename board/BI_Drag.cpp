// The drag gesture: a left press on a block, a row or column following the pointer,
// one logical shift each time the offset passes half a cell.
#include <cstdlib>

#include "board/BI_Main.h"
#include "board/BI_State.h"
#include "core/Random.h"
#include "game/GameState.h"
#include "input/Input.h"

namespace {

const int32_t m_halfCell = BI_CELL_SIZE / 2;

// Both edges count as inside, so 600 passes here although BI_BlockAt accepts only 0 to 599; a
// press on that last pixel finds no block and starts no drag.
bool m_biOnBoard(const InputEvent& event) {
    return IN_IsMouseInside() && event.x >= 0 && event.x <= 600 && event.y >= 0 && event.y <= 600;
}

// Strictly inside the dragged line; with no direction yet anywhere on the board.
bool m_biInBand(const InputEvent& event) {
    if (!m_biOnBoard(event)) return false;
    const DragState& drag = m_biState().drag;
    if (drag.flags & DRAG_ROW) {
        // With cells of 60, pressed row 3 keeps the pointer between y 181 and 239; reaching 180 or
        // 240 already leaves the band, and BI_Receiver then ends the gesture.
        int32_t top = drag.pressedRow * BI_CELL_SIZE;
        return event.y > top && event.y < top + BI_CELL_SIZE;
    }
    if (drag.flags & DRAG_COLUMN) {
        int32_t left = drag.pressedColumn * BI_CELL_SIZE;
        return event.x > left && event.x < left + BI_CELL_SIZE;
    }
    return true;
}

Block*& m_biSlot(int32_t row, int32_t column) { return m_biState().board[row * 10 + column]; }

// The four steps differ only in their axis and sign; the slot of index i along the line.
struct LineStep {
    bool row;      // a row moves along x, a column along y
    bool forward;  // right or down: the last cell wraps to the first
    int32_t direction;
};

// Index 7 of row 3 is slot 37; index 7 of column 3 is slot 73.
int32_t m_biLineSlot(const LineStep& step, int32_t line, int32_t i) { return step.row ? line * 10 + i : i * 10 + line; }

bool m_biShift(const LineStep& step, int32_t line) {
    switch (step.direction) {
        case SHIFT_ROW_RIGHT: return GM_ShiftRowRight(line);
        case SHIFT_ROW_LEFT: return GM_ShiftRowLeft(line);
        case SHIFT_COLUMN_DOWN: return GM_ShiftColumnDown(line);
        default: return GM_ShiftColumnUp(line);
    }
}

// The block that sticks out of a line offset by b is drawn a second time over the opposite edge.
void m_biPlaceGhost(const LineStep& step, int32_t line, int32_t b) {
    BoardState& state = m_biState();
    DragState& drag = state.drag;
    if (b == 0) {
        drag.ghostSlot = BI_NO_SLOT;
        return;
    }
    // The blocks must already stand at their offset, since the ghost starts from its block's
    // position. At b = 20 the last block of a row stands at x = 560 and its ghost at -40.
    drag.ghostSlot = m_biLineSlot(step, line, b > 0 ? 9 : 0);
    Block* ghost = state.board[drag.ghostSlot];
    float wrap = b > 0 ? -600.0f : 600.0f;
    drag.ghostX = ghost ? ghost->x : 0.0f;
    drag.ghostY = ghost ? ghost->y : 0.0f;
    if (step.row) drag.ghostX += wrap;
    else drag.ghostY += wrap;
}

// One step of the dragged line by offset b: a commit past half a cell, otherwise
// the line is only shifted on screen; then the ghost over the opposite edge.
void m_biLineStep(const LineStep& step, int32_t b) {
    BoardState& state = m_biState();
    DragState& drag = state.drag;
    int32_t line = step.row ? drag.pressedRow : drag.pressedColumn;
    // Asked on every step, also below half a cell, so a line that may not leave does not even
    // follow the pointer. The flash goes to the block at the leading edge, the one that would have
    // wrapped.
    if (!GM_CanLeave(drag.pressedRow, drag.pressedColumn, step.direction)) {
        drag.ghostSlot = BI_NO_SLOT;
        m_biRefused(step.direction, &state.board[m_biLineSlot(step, line, step.forward ? 9 : 0)], 1);
        return;
    }
    // A shift the rules refuse leaves the blocks in their cells, however far the pointer went.
    bool commits = (step.forward ? b > m_halfCell : b < -m_halfCell) && m_biShift(step, line);
    if (commits) {
        int32_t cells = step.forward ? 1 : -1;
        // The drag's zero point moves along with the committed cell, so the next move is measured
        // from the new home. A pull of 35 commits, moves the reference by 60 and leaves b at -25:
        // the line now stands 25 short of its new cell.
        if (step.row) drag.referenceX += cells * BI_CELL_SIZE;
        else drag.referenceY += cells * BI_CELL_SIZE;
        Block** board = state.board;
        if (step.forward) {
            Block* wrapped = board[m_biLineSlot(step, line, 9)];
            // Copies from the far end back, so no pointer is overwritten before it has moved on;
            // the other direction runs upwards for the same reason.
            for (int32_t i = 9; i > 0; i--) board[m_biLineSlot(step, line, i)] = board[m_biLineSlot(step, line, i - 1)];
            board[m_biLineSlot(step, line, 0)] = wrapped;
        } else {
            Block* wrapped = board[m_biLineSlot(step, line, 0)];
            for (int32_t i = 0; i < 9; i++) board[m_biLineSlot(step, line, i)] = board[m_biLineSlot(step, line, i + 1)];
            board[m_biLineSlot(step, line, 9)] = wrapped;
        }
        b -= cells * BI_CELL_SIZE;
        for (int32_t i = 0; i < 10; i++) {
            Block* block = board[m_biLineSlot(step, line, i)];
            if (!block) continue;
            float along = static_cast<float>(b + i * BI_CELL_SIZE), across = static_cast<float>(line * BI_CELL_SIZE);
            if (step.row) block->SetPosition(along, across);
            else block->SetPosition(across, along);
        }
        m_biPlay(BSND_MOVE);
    } else {
        // MoveBy adds to the home position, so this relies on BI_SnapBlocks having reset the line
        // at the start of the event; otherwise the offsets of successive moves would add up.
        for (int32_t i = 0; i < 10; i++) {
            Block* block = state.board[m_biLineSlot(step, line, i)];
            if (!block) continue;
            if (step.row) block->MoveBy(static_cast<float>(b), 0.0f);
            else block->MoveBy(0.0f, static_cast<float>(b));
        }
    }
    m_biPlaceGhost(step, line, b);
}

void m_biDragLine(bool row, int32_t d) {
    if (d == 0) return;
    bool forward = d > 0;
    LineStep step{row, forward,
                  row ? (forward ? SHIFT_ROW_RIGHT : SHIFT_ROW_LEFT) : (forward ? SHIFT_COLUMN_DOWN : SHIFT_COLUMN_UP)};
    int32_t q = d / BI_CELL_SIZE;
    int32_t m = d - q * BI_CELL_SIZE;
    for (int32_t i = 0; i < std::abs(q); i++) m_biLineStep(step, forward ? BI_CELL_SIZE : -BI_CELL_SIZE);
    m_biLineStep(step, m);
    m_biState().drag.lastDirection = step.direction;
}

// The line stops where it is: its end sound when it had moved, then the gesture's end.
void m_biEndGesture() {
    const DragState& drag = m_biState().drag;
    if (drag.flags & DRAG_MOVING)
        m_biPlay(drag.lastDirection == SHIFT_ROW_LEFT || drag.lastDirection == SHIFT_ROW_RIGHT ? BSND_ROW_END
                                                                                               : BSND_COLUMN_END);
    BI_FinishGesture();
}

}  // namespace

void m_biOffsetLine(bool row, int32_t line, int32_t offset) {
    BoardState& state = m_biState();
    // Only the axis matters here: neither m_biLineSlot nor m_biPlaceGhost reads the other two
    // fields. Positions are set outright, so the slide can call this every frame with a shrinking
    // offset.
    LineStep step{row, false, 0};
    for (int32_t i = 0; i < 10; i++) {
        Block* block = state.board[m_biLineSlot(step, line, i)];
        if (!block) continue;
        float along = static_cast<float>(offset + i * BI_CELL_SIZE), across = static_cast<float>(line * BI_CELL_SIZE);
        if (row) block->SetPosition(along, across);
        else block->SetPosition(across, along);
    }
    m_biPlaceGhost(step, line, offset);
}

// Plays a whole pointer drag of one cell in a single call. The pressed row and column must be set
// before the shift, because m_biLineStep takes its line from them.
void BI_DragOneCell(int32_t row, int32_t column, int32_t direction) {
    BoardState& state = m_biState();
    DragState& drag = state.drag;
    bool rowLine = direction == SHIFT_ROW_LEFT || direction == SHIFT_ROW_RIGHT;
    bool forward = direction == SHIFT_ROW_RIGHT || direction == SHIFT_COLUMN_DOWN;
    BI_FinishGesture();
    drag.flags = DRAG_PRESSED | DRAG_MOVING | (rowLine ? DRAG_ROW : DRAG_COLUMN);
    drag.pressedRow = row;
    drag.pressedColumn = column;
    drag.referenceX = column * BI_CELL_SIZE + m_halfCell;
    drag.referenceY = row * BI_CELL_SIZE + m_halfCell;
    m_biPlay(BSND_DIRECTION);
    // A locked line never gets as far as a whole cell: the pointer's first step already ends it.
    bool locked = !GM_LineHasNoBlocker(row, column, rowLine ? LINE_ROW : LINE_COLUMN);
    if (locked) m_biRefusedByBlockers(row, column, rowLine, direction);
    else m_biDragLine(rowLine, forward ? BI_CELL_SIZE : -BI_CELL_SIZE);
    GM_CheckLevelComplete();
    if (!locked && !GM_IsLevelComplete()) m_biPlay(rowLine ? BSND_ROW_END : BSND_COLUMN_END);
    BI_FinishGesture();
}

Block* BI_BlockAt(int32_t x, int32_t y) {
    BoardState& state = m_biState();
    if (!state.board || x < 0 || x > 599 || y < 0 || y > 599) return nullptr;
    // With cells of 60, the point (125, 340) gives column 2 and row 5, so slot 52. An empty cell
    // gives null as well.
    return m_biSlot(y / BI_CELL_SIZE, x / BI_CELL_SIZE);
}

void BI_SnapBlocks(const InputEvent* event) {
    BoardState& state = m_biState();
    if (!state.board) return;
    for (int32_t slot = 0; slot < BI_BOARD_CELLS; slot++)
        if (state.board[slot]) state.board[slot]->HandleInput(*event);
    m_biPlaceAtHome();
}

void BI_FinishGesture() {
    m_biClearDrag();
    if (GM_IsRotorPending()) {
        // A draw of 7 gives 7 % 3 + 1 = 2 quarter turns. The cells turn at once, one BI_Rotate for
        // each quarter; m_biStartTurn only sets up the picture that follows.
        int32_t turns = RAND_Next() % 3 + 1;
        for (int32_t i = 0; i < turns; i++) BI_Rotate(ROTATE_ANTICLOCKWISE);
        m_biPlay(BSND_ROTOR);
        m_biStartTurn(turns);
    }
    // Comes after the turn, so the blocks are placed by the cells they hold now; the end check
    // then sees the settled board.
    m_biPlaceAtHome();
    GM_CheckEnd();
}

bool BI_Receiver(const InputEvent* event) {
    BoardState& state = m_biState();
    DragState& drag = state.drag;
    const InputEvent& e = *event;
    // During the level change the flight owns the positions, and snapping would pull the blocks
    // back to their cells.
    if (!(state.flags & BOARD_ANIMATING)) BI_SnapBlocks(event);
    if (!(state.flags & BOARD_INPUT)) return false;

    bool press = e.kind == INPUT_PRESS;
    bool release = e.kind == INPUT_RELEASE;
    bool move = e.kind == INPUT_MOVE;

    // The press action may start a highlight, so the left-press test further down looks at
    // highlightActive again and starts no drag in that case.
    if (!state.highlightActive && !(drag.flags & DRAG_PRESSED) && press && e.device == DEVICE_MOUSE && m_biOnBoard(e)) {
        BI_FinishGesture();
        BI_PressAction(event);
    }

    if (release && (e.code == MOUSE_RIGHT || e.code == MOUSE_LEFT) && state.highlightActive) BI_EndHighlight();

    if (!(drag.flags & DRAG_PRESSED) && !state.highlightActive && m_biOnBoard(e) && press && e.code == MOUSE_LEFT) {
        Block* block = BI_BlockAt(e.x, e.y);
        if (block) {
            drag.flags |= DRAG_PRESSED;
            drag.referenceX = e.x;
            drag.referenceY = e.y;
            // The cell is taken from the block's position, not the pointer's, so the block has to
            // be at home by now.
            drag.pressedRow = static_cast<int32_t>(block->y) / BI_CELL_SIZE;
            drag.pressedColumn = static_cast<int32_t>(block->x) / BI_CELL_SIZE;
        }
    }

    if ((drag.flags & DRAG_PRESSED) && !(drag.flags & DRAG_MOVING) && move) {
        int32_t dx = std::abs(e.x - drag.referenceX);
        int32_t dy = std::abs(e.y - drag.referenceY);
        // Ten pixels in total settle the axis: 6 across and 4 down pick the row. At 5 and 5
        // neither flag is set, and the next ten pixels decide. Moving the reference here lets the
        // line start from offset 0 instead of jumping.
        if (dx + dy >= 10) {
            drag.referenceX = e.x;
            drag.referenceY = e.y;
            if (dx > dy) drag.flags |= DRAG_ROW | DRAG_MOVING;
            else if (dy > dx) drag.flags |= DRAG_COLUMN | DRAG_MOVING;
            if (drag.flags & DRAG_MOVING) m_biPlay(BSND_DIRECTION);
        }
    }

    if ((drag.flags & DRAG_MOVING) && move) {
        bool row = (drag.flags & DRAG_ROW) != 0;
        if (row) m_biDragLine(true, e.x - drag.referenceX);
        else if (drag.flags & DRAG_COLUMN) m_biDragLine(false, e.y - drag.referenceY);
        GM_CheckLevelComplete();
        bool locked = !GM_LineHasNoBlocker(drag.pressedRow, drag.pressedColumn, row ? LINE_ROW : LINE_COLUMN);
        if (locked) m_biRefusedByBlockers(drag.pressedRow, drag.pressedColumn, row, drag.lastDirection);
        if (locked || GM_IsLevelComplete()) BI_FinishGesture();
    }

    bool leftRelease = (drag.flags & DRAG_PRESSED) && release && e.code == MOUSE_LEFT;
    // Apart from the left release, leaving the band or any keyboard event that gets this far ends
    // the gesture. A row drag that drifts into the next row therefore stops there.
    if (!leftRelease && m_biInBand(e) && e.device != DEVICE_KEYBOARD) return true;

    m_biEndGesture();
    return true;
}

// True only when a press was being held; BI_CursorReceiver then swallows the board key that
// interrupted the drag.
bool m_biEndPointerDrag() {
    if (!(m_biState().drag.flags & DRAG_PRESSED)) return false;
    m_biEndGesture();
    return true;
}
