#pragma once
// The two high-score tables of ten rows, one per game mode, kept in the player record.
#include <cstdint>

extern const char* const HS_DEFAULT_NAME;

struct HighScoreEntry {
    char name[17];
    int32_t score;
};

bool HS_IsHighScore(int32_t mode, int32_t score);
// The 1-based rank of the new row, or 0 when the score qualifies for none. Ties go below.
int32_t HS_Insert(int32_t mode, const char* name, int32_t score);
void HS_Reset(int32_t mode);
// False for an index outside 0 … 9.
bool HS_GetEntry(int32_t mode, int32_t index, HighScoreEntry* entry);
int32_t HS_GetLastRank(int32_t mode);
int32_t HS_GetShownTable();
void HS_SetShownTable(int32_t mode);
const char* HS_GetLastName();
void HS_SetLastName(const char* name);

// Used by the player file: the default tables of a new record, and the repair of
// a damaged one (unterminated names, impossible ranks or shown table).
void HS_FillDefaults(uint8_t* record);
void HS_Sanitize(uint8_t* record);
