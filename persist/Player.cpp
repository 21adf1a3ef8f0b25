/*
 * Keeps the player record in memory and passes it to the shared record-file code for loading and
 * saving; PLR_GetRecord lets other code edit the same bytes in place.
 */
#include "persist/Player.h"

#include <cstring>

#include "core/Log.h"
#include "persist/HighScore.h"
#include "persist/RecordBytes.h"

namespace {
const char* const PLAYER_FILE = "Player.dat";
enum { STRATEGY_LEVEL_AT = 0, TIMETRIAL_LEVEL_AT = 4, LAST_NAME_AT = 8 };

uint8_t m_record[PLR_FILE_SIZE];
uint8_t m_onDisk[PLR_FILE_SIZE];
bool m_firstRun = false;

void m_plrFillDefaults(uint8_t* record) {
    REC_WriteInt(record + STRATEGY_LEVEL_AT, 10);
    REC_WriteInt(record + TIMETRIAL_LEVEL_AT, 10);
    // Copies no terminator; REC_Load zeroes the record before it calls this.
    std::memcpy(record + LAST_NAME_AT, HS_DEFAULT_NAME, std::strlen(HS_DEFAULT_NAME));
    HS_FillDefaults(record);
}

RecordFile m_file{PLAYER_FILE, "player file", PLR_FILE_SIZE, m_record, m_onDisk, m_plrFillDefaults};
}  // namespace

void PLR_Load() {
    if (REC_Load(m_file) == REC_FIRST_RUN) m_firstRun = true;
    // Repairs only the copy in memory, so a byte it changes counts as a difference at the next
    // PLR_Save.
    HS_Sanitize(m_record);
}

void PLR_Save() { REC_Save(m_file); }

void PLR_RecordLevel(int32_t mode, int32_t level) {
    int at = mode == 2 ? STRATEGY_LEVEL_AT : mode == 1 ? TIMETRIAL_LEVEL_AT : -1;
    if (at < 0) return;
    // Only raises the level: with 10 stored, 8 changes nothing and 12 is kept.
    if (level > REC_ReadInt(m_record + at)) REC_WriteInt(m_record + at, level);
}

bool PLR_IsFirstRun() { return m_firstRun; }
void PLR_StartRun() {
    m_firstRun = false;
    m_file.toldNotKept = false;
    m_file.swept = false;
}

int32_t PLR_GetHighestLevel(int32_t mode) {
    return REC_ReadInt(m_record + (mode == 2 ? STRATEGY_LEVEL_AT : TIMETRIAL_LEVEL_AT));
}

uint8_t* PLR_GetRecord() { return m_record; }
