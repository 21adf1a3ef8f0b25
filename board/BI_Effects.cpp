// What the board shows beyond where its blocks stand: the Rotor's turn drawn as the
// board turning into place, and a short flash on a block that refused a shift. Both
// are pictures only: the cells, the blocks' slots and positions are already final.
#include <cmath>

#include "board/BI_Main.h"
#include "board/BI_State.h"
#include "game/GameState.h"
#include "input/Input.h"

namespace {

const float kQuarterTurn = 1.5707963f;
const float kSecondsPerQuarter = 0.25f;
const float kFlashSeconds = 0.3f;
const float kBoardCentre = 5.0f * BI_CELL_SIZE;

int32_t m_biFrames(float seconds) {
    int32_t frames = static_cast<int32_t>(seconds * m_biFrameRate() + 0.5f);
    return frames > 0 ? frames : 1;
}

// The board rests between two turns: nothing is left to draw turning or flashing.
bool m_biBoardRests() {
    const BoardState& state = m_biState();
    return !state.board || !(state.flags & BOARD_INPUT) || (state.flags & BOARD_ANIMATING) || state.pausedDisplay;
}

bool m_biOnBoard(const Block* block) {
    const BoardState& state = m_biState();
    for (int32_t slot = 0; block && state.board && slot < BI_BOARD_CELLS; slot++)
        if (state.board[slot] == block) return true;
    return false;
}

}  // namespace

void m_biStartTurn(int32_t quarterTurns) {
    BoardState& state = m_biState();
    TurnState& turn = state.turn;
    turn.frames = m_biFrames(kSecondsPerQuarter * static_cast<float>(quarterTurns));
    turn.frame = 0;
    turn.total = kQuarterTurn * static_cast<float>(quarterTurns);
    // Each picture turns with its block and keeps the way the board now faces, so the
    // first frame of the turn shows the symbols as they stood and the last as they stay.
    const float fullTurn = 4.0f * kQuarterTurn;
    for (int32_t slot = 0; state.board && slot < BI_BOARD_CELLS; slot++) {
        Block* block = state.board[slot];
        if (block) block->angle = std::fmod(block->angle - turn.total + 2.0f * fullTurn, fullTurn);
    }
}

void m_biEndTurn() { m_biState().turn = TurnState{}; }

float m_biTurnAngle() {
    const TurnState& turn = m_biState().turn;
    if (turn.frames == 0) return 0.0f;
    // Eased at both ends, so the board sets off and settles without a jolt.
    float p = static_cast<float>(turn.frame) / static_cast<float>(turn.frames);
    return turn.total * (1.0f - p * p * (3.0f - 2.0f * p));
}

float m_biTurnPlace(float& x, float& y) {
    float angle = m_biTurnAngle();
    if (angle == 0.0f) return 0.0f;
    // The logical turn went anticlockwise; the picture is drawn turned back clockwise by
    // what is still to go, each cell's picture about the board's centre.
    float half = 0.5f * BI_CELL_SIZE;
    float dx = x + half - kBoardCentre, dy = y + half - kBoardCentre;
    float c = std::cos(angle), s = std::sin(angle);
    x = kBoardCentre + dx * c - dy * s - half;
    y = kBoardCentre + dx * s + dy * c - half;
    return angle;
}

void m_biRefused(int32_t direction, Block* const* blocks, int32_t count) {
    BoardState& state = m_biState();
    uint32_t bit = 1u << direction;
    if (count <= 0 || (state.drag.refused & bit)) return;
    state.drag.refused |= bit;
    FlashState& flash = state.flash;
    flash = FlashState{};
    for (int32_t i = 0; i < count && i < BI_LINE_CELLS; i++) flash.blocks[flash.count++] = blocks[i];
    flash.frames = m_biFrames(kFlashSeconds);
}

void m_biRefusedByBlockers(int32_t row, int32_t column, bool rowLine, int32_t direction) {
    BoardState& state = m_biState();
    if (!state.board) return;
    Block* blockers[BI_LINE_CELLS];
    int32_t count = 0;
    for (int32_t i = 0; i < BI_LINE_CELLS; i++) {
        Block* block = state.board[rowLine ? row * 10 + i : i * 10 + column];
        if (block && block->kind == KIND_BLOCKER) blockers[count++] = block;
    }
    m_biRefused(direction, blockers, count);
}

void m_biEffectsStep() {
    BoardState& state = m_biState();
    if (m_biBoardRests()) {
        m_biEndEffects();
        return;
    }
    TurnState& turn = state.turn;
    if (turn.frames != 0 && ++turn.frame >= turn.frames) m_biEndTurn();
    FlashState& flash = state.flash;
    if (flash.frames != 0 && ++flash.frame >= flash.frames) flash = FlashState{};
}

void m_biEndEffects() {
    m_biEndTurn();
    m_biState().flash = FlashState{};
}

void m_biDrawFlash() {
    BoardState& state = m_biState();
    const FlashState& flash = state.flash;
    if (flash.frames == 0 || !GS_IsSpriteLoaded(state.flashFrame)) return;
    // Brightest at the refusal, gone by the end.
    int32_t alpha = 255 * flash.frame / flash.frames;
    for (int32_t i = 0; i < flash.count; i++) {
        const Block* block = flash.blocks[i];
        if (!m_biOnBoard(block)) continue;
        float x = block->x, y = block->y;
        float angle = m_biTurnPlace(x, y);
        GS_SetSpriteBrightness(state.flashFrame, 255);
        GS_SetSpriteAlpha(state.flashFrame, alpha);
        GS_SetSpritePosition(state.flashFrame, x, y);
        if (angle != 0.0f) GS_RotateSprite(state.flashFrame, angle, nullptr);
        GS_DrawSprite(state.flashFrame);
    }
}

bool m_biPressEndsTurn(const InputEvent* event) {
    // The turn's final picture comes first; the press then goes on as it always did.
    if (event->kind == INPUT_PRESS) m_biEndTurn();
    return false;
}

bool BI_IsTurning() { return m_biState().turn.frames != 0; }

bool BI_IsPictureMoving() {
    const BoardState& state = m_biState();
    return state.turn.frames != 0 || state.flash.frames != 0 || state.slide.active || (state.flags & BOARD_ANIMATING);
}
