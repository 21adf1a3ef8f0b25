/*
 * Decides when a level is solved or a game is over, and works out the points. A level is solved
 * once each colour forms one group on a grid whose opposite edges join, which a recursive flood
 * fill finds by marking cells in the shared record. The marks outlast a call, so a fresh search
 * needs GM_ClearMarks first. The bonus relies on the completion flag set here and on the elapsed
 * time last stored by GM_GetElapsed.
 */
#include <cstring>

#include "game/GM_Private.h"

namespace {
const int32_t LEVEL_POINTS = 100;
const int32_t BONUS_POINTS = 50;
const int32_t BONUS_FROM_LEVEL = 10;  // bonuses start above this level

int32_t m_groupCount = 0;

// Adding the grid size first keeps the remainder from going negative: -1 becomes 9, and 10 becomes
// 0.
int32_t m_gmWrap(int32_t index) { return (index + GM_GRID_SIZE) % GM_GRID_SIZE; }
}  // namespace

void GM_ClearMarks() {
    GameState& s = m_gmState();
    std::memset(s.marks, 0, sizeof(s.marks));
    std::memset(s.markCopy, 0, sizeof(s.markCopy));
}

int32_t GM_CountGroup(int32_t kind, int32_t row, int32_t column, int32_t depth) {
    // Only the outermost call restarts the shared count; the recursive calls add to it.
    if (depth == 0) m_groupCount = 0;
    if (!m_gmInRange(row) || !m_gmInRange(column)) return m_groupCount;
    GameState& s = m_gmState();
    int32_t index = row * GM_GRID_SIZE + column;
    if (s.cells.cell[index] != kind || s.marks[index]) return m_groupCount;
    // Marked before the recursion, or neighbours would lead back to this cell without end.
    s.marks[index] = 1;
    m_groupCount++;
    GM_CountGroup(kind, row, m_gmWrap(column + 1), depth + 1);
    GM_CountGroup(kind, m_gmWrap(row + 1), column, depth + 1);
    GM_CountGroup(kind, row, m_gmWrap(column - 1), depth + 1);
    GM_CountGroup(kind, m_gmWrap(row - 1), column, depth + 1);
    return m_groupCount;
}

bool GM_IsKindJoined(int32_t kind) {
    const GameState& s = m_gmState();
    int32_t count = 0;
    int32_t first = -1;
    for (int32_t i = 0; i < GM_CELL_COUNT; i++) {
        if (s.cells.cell[i] != kind) continue;
        if (first < 0) first = i;
        count++;
    }
    // A colour that is absent from the board must not hold up the level.
    if (count == 0) return true;
    // One fill reaches the whole kind only if it is a single group: 28 reached out of 30 means it
    // is split.
    return GM_CountGroup(kind, first / GM_GRID_SIZE, first % GM_GRID_SIZE, 0) == count;
}

bool m_gmAllColoursJoined() {
    // One clearing serves all four colours, since a fill marks only cells of its own kind.
    GM_ClearMarks();
    for (int32_t kind = KIND_COLOUR1; kind <= KIND_COLOUR4; kind++)
        if (!GM_IsKindJoined(kind)) return false;
    return true;
}

void GM_CheckLevelComplete() {
    GameState& s = m_gmState();
    if ((s.flags & GAME_RUNNING) && m_gmAllColoursJoined()) s.flags |= GAME_LEVEL_COMPLETE;
}

bool GM_MarkGroup(int32_t row, int32_t column, int32_t otherRow, int32_t otherColumn, int32_t kind) {
    GameState& s = m_gmState();
    GM_CountGroup(kind, row, column, 0);
    std::memcpy(s.markCopy, s.marks, sizeof(s.markCopy));
    if (!m_gmInRange(otherRow) || !m_gmInRange(otherColumn)) return false;
    return s.markCopy[otherRow * GM_GRID_SIZE + otherColumn] != 0;
}

void GM_CheckEnd() {
    GameState& s = m_gmState();
    // A solved level can no longer be lost, even if the time or the last move has run out.
    if ((s.flags & GAME_RUNNING) && !(s.flags & GAME_LEVEL_COMPLETE)) {
        bool over = false;
        if (s.mode == MODE_TIMETRIAL) over = (s.flags & GAME_CLOCK) && GM_GetTimeLeft() <= 0;
        else if (s.mode == MODE_STRATEGY) over = s.movesLeft <= 0;
        if (over) {
            s.flags &= ~(GAME_RUNNING | GAME_CLOCK);
            s.flags |= GAME_OVER;
        }
    }
    if (s.tintActive && TM_HasExpired(s.tintTimer)) s.tintActive = 0;
}

int32_t GM_GetLevelScore() { return m_gmState().level * LEVEL_POINTS; }

int32_t GM_GetLevelBonus() {
    const GameState& s = m_gmState();
    // The first level with a bonus is 11, where 30 seconds or moves left give 1500 points.
    if (!(s.flags & GAME_LEVEL_COMPLETE) || s.level <= BONUS_FROM_LEVEL) return 0;
    if (s.mode == MODE_TIMETRIAL) return (s.timeLimit - static_cast<int32_t>(s.elapsed)) * BONUS_POINTS;
    if (s.mode == MODE_STRATEGY) return s.movesLeft * BONUS_POINTS;
    return 0;
}

void GM_AddLevelScore() { m_gmState().score += GM_GetLevelScore() + GM_GetLevelBonus(); }
