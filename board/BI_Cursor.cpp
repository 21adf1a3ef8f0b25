// The keyboard's cursor on the board: a framed cell that arrows move, Shift + arrows
// pull its line one cell as the pointer would, and H and L hold the highlights.
#include "board/BI_Main.h"
#include "board/BI_MainAccess.h"
#include "board/BI_State.h"
#include "game/GameState.h"
#include "input/Input.h"
#include "ui/UI_Main.h"

namespace {

// A shifted line takes a tenth of a second to slide into place.
const float m_slideCellsPerSecond = 10.0f;

int32_t m_biWrap(int32_t value) { return ((value % 10) + 10) % 10; }

int32_t m_biArrowDirection(int32_t code) {
    switch (code) {
        case LEFT: return SHIFT_ROW_LEFT;
        case RIGHT: return SHIFT_ROW_RIGHT;
        case UP: return SHIFT_COLUMN_UP;
        case DOWN: return SHIFT_COLUMN_DOWN;
        default: return 0;
    }
}

// Where a block went; -1 when it is no longer on the board.
int32_t m_biSlotOf(const Block* block) {
    const BoardState& state = m_biState();
    for (int32_t slot = 0; slot < BI_BOARD_CELLS; slot++)
        if (block && state.board[slot] == block) return slot;
    return -1;
}

void m_biStopSlide() {
    BoardState& state = m_biState();
    if (!state.slide.active) return;
    state.slide = SlideState{};
    state.drag.ghostSlot = BI_NO_SLOT;
    m_biPlaceAtHome();
}

// The cursor's line is pulled a cell and the cursor stays on its block. The line slides on
// screen only when the block ended where the shift alone takes it: not after a refusal or a turn.
void m_biShiftByKey(int32_t direction) {
    BoardState& state = m_biState();
    CursorState& cursor = state.cursor;
    m_biStopSlide();
    bool row = direction == SHIFT_ROW_LEFT || direction == SHIFT_ROW_RIGHT;
    int32_t step = direction == SHIFT_ROW_RIGHT || direction == SHIFT_COLUMN_DOWN ? 1 : -1;
    Block* block = state.board[cursor.row * 10 + cursor.column];
    int32_t expectRow = row ? cursor.row : m_biWrap(cursor.row + step);
    int32_t expectColumn = row ? m_biWrap(cursor.column + step) : cursor.column;
    BI_DragOneCell(cursor.row, cursor.column, direction);
    int32_t slot = m_biSlotOf(block);
    if (slot < 0) return;
    cursor.row = slot / 10;
    cursor.column = slot % 10;
    if (cursor.row != expectRow || cursor.column != expectColumn || !state.board) return;
    state.slide.active = 1;
    state.slide.row = row;
    state.slide.line = row ? cursor.row : cursor.column;
    state.slide.offset = static_cast<float>(-step * BI_CELL_SIZE);
}

// The press the pointer would make at the centre of a cell.
InputEvent m_biPressAt(int32_t row, int32_t column, int32_t button) {
    return InputEvent{INPUT_PRESS,
                      DEVICE_KEYBOARD,
                      column * BI_CELL_SIZE + BI_CELL_SIZE / 2,
                      row * BI_CELL_SIZE + BI_CELL_SIZE / 2,
                      button,
                      false};
}

void m_biHoldHighlight(bool lockedLines) {
    BoardState& state = m_biState();
    if (state.highlightActive || (state.drag.flags & DRAG_PRESSED)) return;
    int32_t slot = state.cursor.row * 10 + state.cursor.column;
    // The locked lines are the same from every Blocker: the first one stands for all.
    if (lockedLines)
        for (slot = 0; slot < BI_BOARD_CELLS; slot++)
            if (state.board[slot] && state.board[slot]->kind == KIND_BLOCKER) break;
    if (slot >= BI_BOARD_CELLS) return;
    BI_FinishGesture();
    InputEvent press = m_biPressAt(slot / 10, slot % 10, lockedLines ? MOUSE_LEFT : MOUSE_RIGHT);
    BI_PressAction(&press);
}

bool m_biIsHintKey(int32_t code) { return code == HINT || (code == 'H' && !IN_IsKeyDown(CTRL)); }
bool m_biIsLockKey(int32_t code) { return code == 'L' && !IN_IsKeyDown(CTRL); }

}  // namespace

void m_biDrawCursor() {
    BoardState& state = m_biState();
    if (!state.cursor.shown || !BI_TakesKeys() || !GS_IsSpriteLoaded(state.cursorFrame)) return;
    // One keyboard focus at a time: the toolkit's ring, when it shows, has the keys.
    if (UI_GetFocus() && UI_IsFocusShown()) return;
    const Block* block = state.board[state.cursor.row * 10 + state.cursor.column];
    float x = static_cast<float>(state.cursor.column * BI_CELL_SIZE),
          y = static_cast<float>(state.cursor.row * BI_CELL_SIZE);
    if (block && state.slide.active) {
        x = block->x;
        y = block->y;
    }
    // Like the Tinters, the frame keeps its own colours under the tint, so it stands out from the tinted blocks.
    GS_SetSpriteBrightness(state.cursorFrame, 255);
    float angle = m_biTurnPlace(x, y);
    GS_SetSpritePosition(state.cursorFrame, x, y);
    if (angle != 0.0f) GS_RotateSprite(state.cursorFrame, angle, nullptr);
    GS_DrawSprite(state.cursorFrame);
}

void m_biSlideStep() {
    BoardState& state = m_biState();
    SlideState& slide = state.slide;
    if (!slide.active) return;
    // The level moved on: its blocks are flying now, not sliding.
    if (!state.board || (state.flags & BOARD_ANIMATING)) {
        slide = SlideState{};
        state.drag.ghostSlot = BI_NO_SLOT;
        return;
    }
    // The pointer took the board.
    if (state.drag.flags & DRAG_PRESSED) {
        m_biStopSlide();
        return;
    }
    float step = m_slideCellsPerSecond * BI_CELL_SIZE / m_biFrameRate();
    if (slide.offset > step) slide.offset -= step;
    else if (slide.offset < -step) slide.offset += step;
    else slide.offset = 0.0f;
    m_biOffsetLine(slide.row, slide.line, static_cast<int32_t>(slide.offset));
    if (slide.offset == 0.0f) slide.active = 0;
}

void m_biResetCursor() {
    BoardState& state = m_biState();
    state.cursor.row = state.cursor.column = 0;
    state.slide = SlideState{};
}

bool BI_CursorReceiver(const InputEvent* event) {
    BoardState& state = m_biState();
    if (event->device == DEVICE_MOUSE && event->kind == INPUT_MOVE) state.cursor.shown = 0;
    if (event->device != DEVICE_KEYBOARD) return false;
    if (event->kind == INPUT_RELEASE) {
        if (event->code == state.cursor.spentKey) state.cursor.spentKey = 0;
        if ((m_biIsHintKey(event->code) || m_biIsLockKey(event->code)) && state.highlightActive) BI_EndHighlight();
        return false;
    }
    if (event->kind != INPUT_PRESS) return false;
    // A press ends the pointer's drag first; the board's own keys then do nothing else, also as they repeat.
    const bool boardKey = m_biArrowDirection(event->code) || m_biIsHintKey(event->code) || m_biIsLockKey(event->code);
    if (m_biEndPointerDrag() && boardKey) state.cursor.spentKey = event->code;
    if (boardKey && event->code == state.cursor.spentKey) return true;
    state.cursor.shown = 1;
    if (!BI_TakesKeys()) return false;
    int32_t direction = m_biArrowDirection(event->code);
    bool highlightKey = m_biIsHintKey(event->code) || m_biIsLockKey(event->code);
    // The board acts on the key: it has the keyboard, the ring lets go.
    if (direction || highlightKey) UI_ClearFocus();
    if (direction && IN_IsKeyDown(SHIFT)) {
        if (!state.highlightActive) m_biShiftByKey(direction);
    } else if (direction) {
        bool row = direction == SHIFT_COLUMN_UP || direction == SHIFT_COLUMN_DOWN;
        int32_t step = direction == SHIFT_ROW_RIGHT || direction == SHIFT_COLUMN_DOWN ? 1 : -1;
        BI_MoveCursor(row ? step : 0, row ? 0 : step);
    } else if (highlightKey) {
        m_biHoldHighlight(m_biIsLockKey(event->code));
    }
    return direction != 0;
}

void BI_MoveCursor(int32_t rows, int32_t columns) {
    CursorState& cursor = m_biState().cursor;
    cursor.row = m_biWrap(cursor.row + rows);
    cursor.column = m_biWrap(cursor.column + columns);
}

bool BI_TakesKeys() {
    const BoardState& state = m_biState();
    return state.board && (state.flags & BOARD_INPUT) && !(state.flags & BOARD_ANIMATING);
}

int32_t BI_GetCursorRow() { return m_biState().cursor.row; }
int32_t BI_GetCursorColumn() { return m_biState().cursor.column; }
bool BI_IsCursorShown() { return m_biState().cursor.shown != 0; }
bool BI_IsSliding() { return m_biState().slide.active != 0; }
