#pragma once
// Helpers for driving the game state by hand: difficulty tables written with
// the table writer, boards drawn as digit strings, and a hand-set clock.
#include <vector>

#include "game/GameState.h"
#include "tools/lib/DiffTable.h"

DiffRecord Record(int64_t c1, int64_t c2, int64_t c3, int64_t c4, int64_t blockers, int64_t stopers, int64_t rotors,
                  int64_t tinters, int64_t time, int64_t moves);
// A plain record: four colours of 25, no specials, 120 s, 40 moves.
DiffRecord PlainRecord();

// Writes 100 copies of `base` (levels listed in `changes` replaced) and hands the bytes to the game.
void InstallTable(const DiffRecord& base, const std::vector<std::pair<int, DiffRecord>>& changes = {});

// A fresh game of `mode` with level `level` set up at tick `ticks` (the seed); the clock is not started.
void SetUpLevel(int32_t mode, int32_t level, uint32_t ticks = 1000);

// Ten rows of ten digits, each a cell kind.
CellGrid Board(const char* const (&rows)[10]);
CellGrid Filled(int32_t kind);

int32_t CountKind(int32_t kind);

// The grid turned a quarter clockwise, as GM_Rotate turns the board.
CellGrid Clockwise(const CellGrid& g);
// The board equals `expected` turned by some number of quarter turns.
bool IsTurnOf(const CellGrid& expected);
// Every colour of the board is one group.
bool BoardIsSolved();
