#include <algorithm>
#include <cstring>

#include "core/Log.h"
#include "core/Random.h"
#include "core/Result.h"
#include "game/GM_LevelAccess.h"
#include "game/GM_Private.h"

namespace {
struct DifficultyRecord {
    int32_t colour[4];
    int32_t blockers;
    int32_t stopers;
    int32_t rotors;
    int32_t tinters;
    int32_t time;
    int32_t moves;
};

const int32_t LAST_INNER_BLOCKER_LEVEL = 95;
const int32_t TIMETRIAL_SCRAMBLE = 200;
const int32_t EXTRA_TIME_PER_LEVEL = 10;   // seconds fewer per level above the table
const int32_t EXTRA_MOVES_PER_LEVEL = 50;  // moves fewer per level above the table
// A board that stays solved after this many whole scrambles is left as it is.
const int32_t MAX_SCRAMBLE_ROUNDS = 100;
// The largest shift count one scramble draw can ask for.
const int32_t MAX_SCRAMBLE_DRAW = 4;
// Budgets far beyond what the history holds would stall the level set-up.
const int32_t MAX_SCRAMBLE_SHIFTS = 10000;
// Draws of one placement before it falls back to the first free cell.
const int32_t MAX_PLACEMENT_DRAWS = 100000;

DifficultyRecord m_table[GM_TABLE_LEVELS];
bool m_hasTable = false;
GM_ScrambleWatch m_watch{};

int32_t m_gmReadInt32(const uint8_t* p) {
    uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    return static_cast<int32_t>(v);
}

int32_t m_gmClampToInt32(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

DifficultyRecord m_gmRecordFor(int32_t level) {
    if (level <= GM_TABLE_LEVELS) return m_table[level < 1 ? 0 : level - 1];
    DifficultyRecord r = m_table[GM_TABLE_LEVELS - 1];
    int64_t above = int64_t(level) - GM_TABLE_LEVELS;
    r.time = m_gmClampToInt32(r.time - above * EXTRA_TIME_PER_LEVEL);
    r.moves = m_gmClampToInt32(r.moves - above * EXTRA_MOVES_PER_LEVEL);
    return r;
}

// Colour runs in reading order, the colours in the given order (0 … 3) or, for
// none, in a random one. Counts that do not add up to 100 are cut at the end of
// the grid, and a short total is filled with the last colour laid, so the grid
// always holds only colours.
void m_gmLayOutColours(const int32_t* order) {
    GameState& s = m_gmState();
    bool used[4] = {false, false, false, false};
    int32_t placed = 0;
    int32_t p = 0;
    int32_t lastKind = KIND_COLOUR1;
    while (p != GM_CELL_COUNT && placed < 4) {
        int32_t k = order ? order[placed] : RAND_Next() % 4;
        if (used[k]) continue;
        int32_t count = s.colourCounts[k];
        if (count < 0) count = 0;
        if (count > GM_CELL_COUNT - p) count = GM_CELL_COUNT - p;
        for (int32_t i = 0; i < count; i++) s.cells.cell[p + i] = k + 1;
        used[k] = true;
        placed++;
        p += count;
        if (count > 0) lastKind = k + 1;
    }
    for (; p < GM_CELL_COUNT; p++) s.cells.cell[p] = lastKind;
}

bool m_gmIsInner(int32_t index) {
    int32_t r = index / GM_GRID_SIZE, c = index % GM_GRID_SIZE;
    return r >= 1 && r <= GM_GRID_SIZE - 2 && c >= 1 && c <= GM_GRID_SIZE - 2;
}

// How many specials can still go on colour cells (inner ones only if asked).
int32_t m_gmFreeColourCells(bool innerOnly) {
    const GameState& s = m_gmState();
    int32_t n = 0;
    for (int32_t i = 0; i < GM_CELL_COUNT; i++)
        if (m_gmIsColour(s.cells.cell[i]) && (!innerOnly || m_gmIsInner(i))) n++;
    return n;
}

// Whether a special on this colour cell would cut its colour, one group before, in two.
bool m_gmSplitsColour(int32_t index) {
    GameState& s = m_gmState();
    int32_t kind = s.cells.cell[index];
    GM_ClearMarks();
    bool joined = GM_IsKindJoined(kind);
    s.cells.cell[index] = KIND_BLOCKER;
    GM_ClearMarks();
    bool splits = joined && !GM_IsKindJoined(kind);
    s.cells.cell[index] = kind;
    GM_ClearMarks();
    return splits;
}

// A special may go on a colour cell; in Strategy, whose budget is the scramble's
// length, only where it keeps the start solved, so undoing the scramble wins.
bool m_gmTakes(int32_t index, bool keepJoined) {
    return m_gmIsColour(m_gmState().cells.cell[index]) && !(keepJoined && m_gmSplitsColour(index));
}

// The first cell that takes the special; if keeping the colours whole leaves none,
// the first colour cell, so a level always comes out.
void m_gmPlaceFallback(int32_t kind, bool innerOnly, bool keepJoined) {
    GameState& s = m_gmState();
    for (bool keep : {keepJoined, false}) {
        for (int32_t i = 0; i < GM_CELL_COUNT; i++) {
            if (m_gmTakes(i, keep) && (!innerOnly || m_gmIsInner(i))) {
                s.cells.cell[i] = kind;
                return;
            }
        }
    }
}

// The count is cut to the colour cells there are, so the draws always end.
int32_t m_gmPlaceFree(int32_t kind, int32_t count, bool keepJoined) {
    GameState& s = m_gmState();
    int32_t free = m_gmFreeColourCells(false);
    if (count > free) count = free;
    if (count < 0) count = 0;
    for (int32_t placed = 0; placed < count; placed++) {
        bool done = false;
        for (int32_t draw = 0; draw < MAX_PLACEMENT_DRAWS && !done; draw++) {
            int32_t i = RAND_Next() % GM_CELL_COUNT;
            if (!m_gmTakes(i, keepJoined)) continue;
            s.cells.cell[i] = kind;
            done = true;
        }
        if (!done) m_gmPlaceFallback(kind, false, keepJoined);
    }
    return count;
}

int32_t m_gmPlaceInnerBlockers(int32_t count, bool keepJoined) {
    int32_t free = m_gmFreeColourCells(true);
    if (count > free) count = free;
    if (count < 0) count = 0;
    const int32_t inner = GM_GRID_SIZE - 2;
    for (int32_t placed = 0; placed < count; placed++) {
        bool done = false;
        for (int32_t draw = 0; draw < MAX_PLACEMENT_DRAWS && !done; draw++) {
            int32_t c = RAND_Next() % inner + 1;
            int32_t r = RAND_Next() % inner + 1;
            if (!m_gmTakes(r * GM_GRID_SIZE + c, keepJoined)) continue;
            m_gmCell(r, c) = KIND_BLOCKER;
            done = true;
        }
        if (!done) m_gmPlaceFallback(KIND_BLOCKER, true, keepJoined);
    }
    return count;
}

// Whether any column can move down or any row right: without one the scramble
// could never make a shift.
bool m_gmScrambleCanShift() {
    for (int32_t i = 0; i < GM_GRID_SIZE; i++) {
        if (GM_LineHasNoBlocker(0, i, LINE_COLUMN) && GM_CanLeave(0, i, SHIFT_COLUMN_DOWN)) return true;
        if (GM_LineHasNoBlocker(i, 0, LINE_ROW) && GM_CanLeave(i, 0, SHIFT_ROW_RIGHT)) return true;
    }
    return false;
}

// One scramble: column and row passes until a draw would pass the budget. A
// column draw past it ends the passes after the rows; a row draw ends at once.
void m_gmScrambleRound(int32_t shifts) {
    GameState& s = m_gmState();
    int32_t start = s.shiftsMade;
    if (m_watch.roundStarts) m_watch.roundStarts(s.cells);
    bool stop = false;
    while (!stop) {
        // Stopers come to rest at the far end and lock their lines for good.
        // With every line locked the passes only end once a draw can pass the
        // budget; when none ever can, end here instead of drawing forever.
        if (!m_gmScrambleCanShift() && shifts - (s.shiftsMade - start) >= MAX_SCRAMBLE_DRAW) return;
        for (int32_t c = 0; c < GM_GRID_SIZE; c++) {
            int32_t d = RAND_Next() % 10 - 5;
            if (s.shiftsMade - start + d > shifts) {
                stop = true;
                break;
            }
            for (int32_t i = 0; i < d; i++)
                if (GM_ShiftColumnDown(c) && m_watch.shifted) m_watch.shifted(SHIFT_COLUMN_DOWN, c);
        }
        for (int32_t r = 0; r < GM_GRID_SIZE; r++) {
            int32_t d = RAND_Next() % 10 - 5;
            if (s.shiftsMade - start + d > shifts) return;
            for (int32_t i = 0; i < d; i++)
                if (GM_ShiftRowRight(r) && m_watch.shifted) m_watch.shifted(SHIFT_ROW_RIGHT, r);
        }
    }
}
}  // namespace

int GM_SetDifficultyTable(const uint8_t* bytes, size_t size) {
    if (!bytes || size < GM_RECORD_SIZE * GM_TABLE_LEVELS) {
        LOG_Write(LOG_ERROR | LOG_FILE, "difficulty table of %zu bytes is too short: its %d levels take %u bytes\n",
                  size, GM_TABLE_LEVELS, unsigned(GM_RECORD_SIZE * GM_TABLE_LEVELS));
        return RESULT_FAILED;
    }
    for (int32_t level = 0; level < GM_TABLE_LEVELS; level++) {
        const uint8_t* p = bytes + size_t(level) * GM_RECORD_SIZE;
        DifficultyRecord& r = m_table[level];
        for (int32_t k = 0; k < 4; k++) r.colour[k] = m_gmReadInt32(p + 4 * k);
        r.blockers = m_gmReadInt32(p + 16);
        r.stopers = m_gmReadInt32(p + 20);
        r.rotors = m_gmReadInt32(p + 24);
        r.tinters = m_gmReadInt32(p + 28);
        r.time = m_gmReadInt32(p + 32);
        r.moves = m_gmReadInt32(p + 36);
    }
    m_hasTable = true;
    return RESULT_OK;
}

bool GM_HasDifficultyTable() { return m_hasTable; }

bool GM_AreColourRunsJoined(const int32_t counts[4]) {
    GameState& s = m_gmState();
    const CellGrid cells = s.cells;
    int32_t kept[4];
    std::memcpy(kept, s.colourCounts, sizeof kept);
    std::memcpy(s.colourCounts, counts, sizeof kept);
    int32_t order[4] = {0, 1, 2, 3};
    bool joined = true;
    do {
        m_gmLayOutColours(order);
        joined = m_gmAllColoursJoined();
    } while (joined && std::next_permutation(order, order + 4));
    GM_ClearMarks();
    std::memcpy(s.colourCounts, kept, sizeof kept);
    s.cells = cells;
    return joined;
}

void GM_SetScrambleWatch(const GM_ScrambleWatch& watch) { m_watch = watch; }

void GM_Scramble(int32_t shifts) {
    GameState& s = m_gmState();
    if (shifts > MAX_SCRAMBLE_SHIFTS) shifts = MAX_SCRAMBLE_SHIFTS;
    // A board that no scramble can unsolve (no budget, every line locked, one
    // colour only) is left solved after a bound instead of being tried forever.
    for (int32_t round = 0; round < MAX_SCRAMBLE_ROUNDS; round++) {
        m_gmScrambleRound(shifts);
        if (!m_gmAllColoursJoined() || shifts <= 0 || !m_gmScrambleCanShift()) break;
    }
    GM_ClearMarks();
    s.movesLeft = s.movesAllowed;
    s.tintActive = 0;
}

void GM_StartLevel(int32_t level) {
    GameState& s = m_gmState();
    if (!(s.flags & GAME_RUNNING) || (s.flags & GAME_CLOCK)) return;
    if (!m_hasTable) {
        LOG_Write(LOG_ERROR | LOG_FILE, "starting level %d without difficulty table failed\n", level);
        return;
    }
    m_gmClearBoardBlock();
    s.level = level;
    RAND_Seed(CLK_GetTicks());
    DifficultyRecord r = m_gmRecordFor(level);
    std::memcpy(s.colourCounts, r.colour, sizeof(s.colourCounts));
    s.blockerCount = r.blockers;
    s.stoperCount = r.stopers;
    s.timeLimit = r.time;
    s.movesAllowed = r.moves;
    bool timetrial = s.mode == MODE_TIMETRIAL;
    s.rotorCount = timetrial ? r.rotors : 0;
    s.tinterCount = timetrial ? r.tinters : 0;

    m_gmLayOutColours(nullptr);
    // Counts the grid cannot hold are cut; the record keeps what was placed,
    // so callers that look for the n-th special block find it.
    bool keepJoined = !timetrial;
    if (level > LAST_INNER_BLOCKER_LEVEL) s.blockerCount = m_gmPlaceFree(KIND_BLOCKER, s.blockerCount, keepJoined);
    else s.blockerCount = m_gmPlaceInnerBlockers(s.blockerCount, keepJoined);
    s.rotorCount = m_gmPlaceFree(KIND_ROTOR, s.rotorCount, keepJoined);
    s.tinterCount = m_gmPlaceFree(KIND_TINTER, s.tinterCount, keepJoined);
    s.stoperCount = m_gmPlaceFree(KIND_STOPER, s.stoperCount, keepJoined);

    GM_Scramble(s.mode == MODE_STRATEGY ? s.movesAllowed : TIMETRIAL_SCRAMBLE);

    // The number of turns is drawn again after every turn.
    int32_t turns = RAND_Next() % 4;
    int32_t turned = 0;
    while (turned < turns) {
        GM_Rotate(ROTATE_CLOCKWISE);
        turned++;
        turns = RAND_Next() % 4;
    }
    s.scratch = s.cells;
    GM_ClearMarks();
    s.rotorPending = 0;
}
