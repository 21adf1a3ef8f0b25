/*
 * Puts the game's global state in a chosen position and compares its board with grids held by the
 * tests. A table has to be installed before the level is set up, since the level is built from the
 * table in place. Grids are stored row by row, so row 2, column 3 is cell 23.
 */
#include "tests/game/GameFixture.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/Clock.h"
#include "core/Result.h"

DiffRecord Record(int64_t c1, int64_t c2, int64_t c3, int64_t c4, int64_t blockers, int64_t stopers, int64_t rotors,
                  int64_t tinters, int64_t time, int64_t moves) {
    DiffRecord r;
    r.colour[0] = c1;
    r.colour[1] = c2;
    r.colour[2] = c3;
    r.colour[3] = c4;
    r.blockers = blockers;
    r.stopers = stopers;
    r.rotors = rotors;
    r.tinters = tinters;
    r.time = time;
    r.moves = moves;
    return r;
}

DiffRecord PlainRecord() { return Record(25, 25, 25, 25, 0, 0, 0, 0, 120, 40); }

// Levels count from 1, so level 1 replaces records[0], and at() throws for a level outside 1 to
// 100. A failed ASSERT leaves only this helper; the calling test goes on.
void InstallTable(const DiffRecord& base, const std::vector<std::pair<int, DiffRecord>>& changes) {
    std::vector<DiffRecord> records(100, base);
    for (const auto& change : changes) records.at(change.first - 1) = change.second;
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(DT_WriteTable(records, bytes, &error)) << error;
    ASSERT_EQ(GM_SetDifficultyTable(bytes.data(), bytes.size()), RESULT_OK);
}

void SetUpLevel(int32_t mode, int32_t level, uint32_t ticks) {
    GM_StopLevelClock();
    GM_Reset();
    GM_SetMode(mode);
    GM_StartGame();
    // The ticks are the seed, so they are set before the level is built.
    CLK_SetTicks(ticks);
    GM_StartLevel(level);
}

CellGrid Board(const char* const (&rows)[10]) {
    CellGrid grid{};
    for (int r = 0; r < 10; r++)
        for (int c = 0; c < 10; c++) grid.cell[r * 10 + c] = rows[r][c] - '0';
    return grid;
}

CellGrid Filled(int32_t kind) {
    CellGrid grid{};
    for (int32_t& cell : grid.cell) cell = kind;
    return grid;
}

int32_t CountKind(int32_t kind) {
    int32_t n = 0;
    for (int32_t cell : GM_GetState().cells.cell) n += cell == kind;
    return n;
}

CellGrid Clockwise(const CellGrid& g) {
    CellGrid out{};
    // Cell (r, c) moves to (c, 9 - r): the top left cell 0 lands on cell 9, the top right.
    for (int r = 0; r < 10; r++)
        for (int c = 0; c < 10; c++) out.cell[c * 10 + (9 - r)] = g.cell[r * 10 + c];
    return out;
}

bool IsTurnOf(const CellGrid& expected) {
    CellGrid g = expected;
    // Zero turns count as a match too.
    for (int t = 0; t < 4; t++, g = Clockwise(g))
        if (std::memcmp(g.cell, GM_GetState().cells.cell, sizeof(g.cell)) == 0) return true;
    return false;
}

bool BoardIsSolved() {
    GM_ClearMarks();
    for (int k = KIND_COLOUR1; k <= KIND_COLOUR4; k++)
        if (!GM_IsKindJoined(k)) return false;
    return true;
}
