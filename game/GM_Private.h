#pragma once
// Shared by the game-state source files only: the one record and small helpers.
#include "game/GameState.h"

GameState& m_gmState();
// Zeroes cells up to moves left.
void m_gmClearBoardBlock();
// Clears the marks, then whether every colour forms one group.
bool m_gmAllColoursJoined();
inline bool m_gmIsColour(int32_t kind) { return kind >= KIND_COLOUR1 && kind <= KIND_COLOUR4; }
inline bool m_gmInRange(int32_t index) { return index >= 0 && index < GM_GRID_SIZE; }
inline int32_t& m_gmCell(int32_t row, int32_t column) { return m_gmState().cells.cell[row * GM_GRID_SIZE + column]; }
