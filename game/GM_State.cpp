/*
 * Owns the single game record that the other game sources reach through m_gmState, and runs its
 * flags, level clock and pauses. A game is started first, then a level is set up while the clock
 * is stopped, and then the clock starts. Elapsed time is the ticks since that start less the
 * paused ticks, and it is stored so that it stands still while the clock is paused or stopped.
 */
#include <algorithm>
#include <cstring>

#include "game/GM_Private.h"

namespace {
GameState m_state;
}

GameState& m_gmState() { return m_state; }

// Relies on the field order of GameState: everything up to and including movesLeft is zeroed,
// while flags, level, mode and score survive. A field moved across that border changes whether a
// level set-up wipes it.
void m_gmClearBoardBlock() { std::memset(&m_state, 0, offsetof(GameState, movesLeft) + sizeof(m_state.movesLeft)); }

BlockCategory GM_GetKindCategory(int32_t kind) {
    if (m_gmIsColour(kind)) return CATEGORY_NORMAL;
    if (kind >= KIND_BLOCKER && kind <= KIND_STOPER) return CATEGORY_SPECIAL;
    return CATEGORY_NONE;
}

BlockKind GM_GetCell(int32_t row, int32_t column) {
    if (!m_gmInRange(row) || !m_gmInRange(column)) return static_cast<BlockKind>(0);
    return static_cast<BlockKind>(m_gmCell(row, column));
}

BlockCategory GM_GetCellCategory(int32_t row, int32_t column) { return GM_GetKindCategory(GM_GetCell(row, column)); }

void GM_StartGame() {
    if (m_state.flags & GAME_RUNNING) return;
    m_state.flags &= ~GAME_OVER;
    m_state.flags |= GAME_RUNNING;
    m_state.rotorPending = 0;
}

void GM_SetMode(int32_t mode) {
    // The mode is fixed while a game runs, since the time or move limit depends on it.
    if (m_state.flags & GAME_RUNNING) return;
    m_state.mode = mode;
}

void GM_Reset() {
    m_state.flags &= ~(GAME_RUNNING | GAME_OVER);
    // Resumed before the block is cleared; afterwards pauseStart would be zero and the whole tick
    // count would be added to the paused time.
    GM_Resume();
    m_gmClearBoardBlock();
    m_state.level = 0;
    m_state.mode = 0;
    m_state.levelsPlayed = 0;
    m_state.score = 0;
    m_state.shiftsMade = 0;
}

void GM_StartLevelClock() {
    if (m_state.flags & GAME_CLOCK) return;
    if (m_state.flags & GAME_RUNNING) m_state.levelsPlayed++;
    m_state.clockStart = CLK_GetTicks();
    // Pauses before the clock started would make the elapsed time wrap below zero.
    m_state.pausedTotal = 0;
    // Only the part of a pause after the clock start may count: paused at 2000, started at 5000
    // and resumed at 6000, it adds 1000 ticks.
    if (m_state.flags & GAME_PAUSED) m_state.pauseStart = m_state.clockStart;
    m_state.flags &= ~GAME_LEVEL_COMPLETE;
    m_state.flags |= GAME_CLOCK;
    m_state.rotorPending = 0;
    m_state.tintActive = 0;
}

// The game stays running, which together with a stopped clock is what GM_StartLevel requires.
void GM_StopLevelClock() {
    m_state.flags &= ~GAME_CLOCK;
    m_state.rotorPending = 0;
}

void GM_Pause() {
    // A second pause must not move pauseStart forward, or the time paused so far would count as
    // played.
    if (m_state.flags & GAME_PAUSED) return;
    m_state.flags |= GAME_PAUSED;
    m_state.pauseStart = CLK_GetTicks();
    TM_Pause(m_state.tintTimer);
}

void GM_Resume() {
    if (!(m_state.flags & GAME_PAUSED)) return;
    m_state.flags &= ~GAME_PAUSED;
    m_state.pausedTotal += CLK_GetTicks() - m_state.pauseStart;
    TM_Resume(m_state.tintTimer);
}

void GM_EndGame() {
    m_state.flags &= ~(GAME_RUNNING | GAME_CLOCK);
    m_state.flags |= GAME_OVER;
}

uint32_t GM_GetElapsed() {
    if ((m_state.flags & GAME_CLOCK) && !(m_state.flags & GAME_PAUSED)) {
        uint32_t ticks = CLK_GetTicks() - m_state.pausedTotal - m_state.clockStart;
        // Whole seconds, rounded down: at a resolution of 1, 2500 ticks give 2.
        m_state.elapsed = CLK_GetResolution() * ticks / 1000u;
    }
    return m_state.elapsed;
}

uint32_t GM_GetTicksUntilChange() {
    uint32_t due = m_state.tintActive ? TM_GetTicksLeft(m_state.tintTimer) : CLK_NOTHING_DUE;
    const uint32_t clock = GAME_RUNNING | GAME_CLOCK;
    if ((m_state.flags & clock) == clock && !(m_state.flags & GAME_PAUSED) && m_state.mode == MODE_TIMETRIAL) {
        // A resolution of zero is taken as 1, because it is a divisor below.
        const uint64_t resolution = CLK_GetResolution() ? CLK_GetResolution() : 1;
        const uint64_t ticks = CLK_GetTicks() - m_state.pausedTotal - m_state.clockStart;
        // The first tick at which resolution × ticks / 1000 moves on.
        const uint64_t next = (resolution * ticks / 1000 + 1) * 1000;
        // Rounded up so that the second has really passed: at resolution 3 and 400 ticks, next is
        // 2000 and at is 667, which leaves 267 ticks; tick 666 would only reach 1998.
        const uint64_t at = (next + resolution - 1) / resolution;
        due = std::min<uint64_t>(due, at - ticks);
    }
    return due;
}

int32_t GM_GetTimeLeft() {
    if (!(m_state.flags & GAME_RUNNING)) return 0;
    // Can go below zero once the limit has passed. The call also refreshes the stored elapsed time
    // that the level bonus reads.
    return m_state.timeLimit - static_cast<int32_t>(GM_GetElapsed());
}

int32_t GM_GetMovesLeft() { return m_state.movesLeft; }
int32_t GM_GetMovesAllowed() { return m_state.movesAllowed; }
int32_t GM_GetScore() { return m_state.score; }
int32_t GM_GetLevel() { return m_state.level; }
int32_t GM_GetMode() { return m_state.mode; }
int32_t GM_GetLevelsPlayed() { return m_state.levelsPlayed; }
int32_t GM_GetBlockerCount() { return m_state.blockerCount; }
bool GM_IsRotorPending() { return m_state.rotorPending != 0; }
bool GM_IsTintActive() { return m_state.tintActive != 0; }
bool GM_IsRunning() { return (m_state.flags & GAME_RUNNING) != 0; }
bool GM_IsClockRunning() { return (m_state.flags & GAME_CLOCK) != 0; }
bool GM_IsLevelComplete() { return (m_state.flags & GAME_LEVEL_COMPLETE) != 0; }
bool GM_IsGameOver() { return (m_state.flags & GAME_OVER) != 0; }
bool GM_IsPaused() { return (m_state.flags & GAME_PAUSED) != 0; }

// The reference is to the live record, so what a caller sees through it changes with later calls.
const GameState& GM_GetState() { return m_state; }

void GM_SetCells(const CellGrid& grid) {
    m_state.cells = grid;
    m_state.scratch = grid;
}

void GM_ClearBoard() { m_gmClearBoardBlock(); }
