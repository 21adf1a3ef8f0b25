/*
 * Ranks scores in tables that lie inside the player record, so nothing here touches a file and
 * changes last only once the player file is saved. Insertion keeps a table in descending order,
 * and the rank search relies on that order. Defaults and repair take the record as a parameter;
 * the other functions fetch the live one from PLR_GetRecord.
 */
#include "persist/HighScore.h"

#include <cstring>

#include "persist/Player.h"
#include "persist/RecordBytes.h"

const char* const HS_DEFAULT_NAME = "Mervane";

namespace {
enum { LAST_NAME_AT = 8, SHOWN_TABLE_AT = 25, STRATEGY_RANK_AT = 29, TIMETRIAL_RANK_AT = 33 };
// Ten rows of 21 bytes, a 17-byte name and a 4-byte score: 37 + 210 = 247 starts the second table,
// and 247 + 210 = 457 ends the record.
enum { STRATEGY_TABLE_AT = 37, TIMETRIAL_TABLE_AT = 247, SCORE_IN_ENTRY = 17 };
const int32_t DEFAULT_SCORES[PLR_TABLE_ROWS] = {500000, 400000, 300000, 200000, 100000,
                                                50000,  40000,  30000,  20000,  10000};

// Mode 2 is the Strategy table; every other value is the Timetrial one.
uint8_t* m_hsRow(uint8_t* record, int32_t mode, int32_t row) {
    return record + (mode == 2 ? STRATEGY_TABLE_AT : TIMETRIAL_TABLE_AT) + row * PLR_ENTRY_SIZE;
}
uint8_t* m_hsRow(int32_t mode, int32_t row) { return m_hsRow(PLR_GetRecord(), mode, row); }
uint8_t* m_hsRank(uint8_t* record, int32_t mode) { return record + (mode == 2 ? STRATEGY_RANK_AT : TIMETRIAL_RANK_AT); }

// Copies at most 16 characters and always ends the field's text.
void m_hsPutName(uint8_t* field, const char* name) {
    // A null name is stored as an empty one.
    size_t length = name ? strnlen(name, PLR_NAME_SIZE - 1) : 0;
    if (length) std::memcpy(field, name, length);
    field[length] = 0;
}

void m_hsResetRows(uint8_t* record, int32_t mode) {
    // Rank 0 means that no row of this table was the last one entered.
    REC_WriteInt(m_hsRank(record, mode), 0);
    for (int32_t row = 0; row < PLR_TABLE_ROWS; ++row) {
        uint8_t* entry = m_hsRow(record, mode, row);
        m_hsPutName(entry, HS_DEFAULT_NAME);
        REC_WriteInt(entry + SCORE_IN_ENTRY, DEFAULT_SCORES[row]);
    }
}
}  // namespace

// Equality does not qualify: against the default rows, 10000 fails and 10001 passes.
bool HS_IsHighScore(int32_t mode, int32_t score) {
    for (int32_t row = 0; row < PLR_TABLE_ROWS; ++row)
        if (score > REC_ReadInt(m_hsRow(mode, row) + SCORE_IN_ENTRY)) return true;
    return false;
}

// With the default rows, 250000 passes the three higher scores, stops at index 3 and returns rank
// 4.
int32_t HS_Insert(int32_t mode, const char* name, int32_t score) {
    int32_t at = 0;
    while (at < PLR_TABLE_ROWS && REC_ReadInt(m_hsRow(mode, at) + SCORE_IN_ENTRY) >= score) ++at;
    if (at == PLR_TABLE_ROWS) return 0;
    // Runs from the bottom up so that a row is copied before it is overwritten; the last row drops
    // out.
    for (int32_t row = PLR_TABLE_ROWS - 1; row > at; --row)
        std::memcpy(m_hsRow(mode, row), m_hsRow(mode, row - 1), PLR_ENTRY_SIZE);
    uint8_t* entry = m_hsRow(mode, at);
    m_hsPutName(entry, name);
    REC_WriteInt(entry + SCORE_IN_ENTRY, score);
    // A score that did not qualify has returned already and leaves the earlier rank standing.
    REC_WriteInt(m_hsRank(PLR_GetRecord(), mode), at + 1);
    return at + 1;
}

void HS_Reset(int32_t mode) { m_hsResetRows(PLR_GetRecord(), mode); }

bool HS_GetEntry(int32_t mode, int32_t index, HighScoreEntry* entry) {
    if (index < 0 || index >= PLR_TABLE_ROWS || !entry) return false;
    const uint8_t* row = m_hsRow(mode, index);
    std::memcpy(entry->name, row, PLR_NAME_SIZE);
    entry->name[PLR_NAME_SIZE - 1] = 0;
    entry->score = REC_ReadInt(row + SCORE_IN_ENTRY);
    return true;
}

int32_t HS_GetLastRank(int32_t mode) { return REC_ReadInt(m_hsRank(PLR_GetRecord(), mode)); }
int32_t HS_GetShownTable() { return REC_ReadInt(PLR_GetRecord() + SHOWN_TABLE_AT); }
void HS_SetShownTable(int32_t mode) { REC_WriteInt(PLR_GetRecord() + SHOWN_TABLE_AT, mode); }
// Points into the live record, so a later HS_SetLastName or load changes the text behind it.
const char* HS_GetLastName() { return reinterpret_cast<const char*>(PLR_GetRecord() + LAST_NAME_AT); }
void HS_SetLastName(const char* name) { m_hsPutName(PLR_GetRecord() + LAST_NAME_AT, name); }

void HS_FillDefaults(uint8_t* record) {
    REC_WriteInt(record + SHOWN_TABLE_AT, 1);
    m_hsResetRows(record, 2);
    m_hsResetRows(record, 1);
}

// Scores and their order are left as read; a rank from 0 to 10 stays.
void HS_Sanitize(uint8_t* record) {
    record[LAST_NAME_AT + PLR_NAME_SIZE - 1] = 0;
    int32_t shown = REC_ReadInt(record + SHOWN_TABLE_AT);
    if (shown != 1 && shown != 2) REC_WriteInt(record + SHOWN_TABLE_AT, 1);
    for (int32_t mode = 1; mode <= 2; ++mode) {
        for (int32_t row = 0; row < PLR_TABLE_ROWS; ++row) m_hsRow(record, mode, row)[PLR_NAME_SIZE - 1] = 0;
        int32_t rank = REC_ReadInt(m_hsRank(record, mode));
        if (rank < 0 || rank > PLR_TABLE_ROWS) REC_WriteInt(m_hsRank(record, mode), 0);
    }
}
