#include "persist/Player.h"

#include <cstring>

#include "core/Log.h"
#include "persist/HighScore.h"
#include "persist/RecordBytes.h"

namespace {
const char* const PLAYER_FILE = "Player.dat";
enum { STRATEGY_LEVEL_AT = 0, TIMETRIAL_LEVEL_AT = 4, LAST_NAME_AT = 8 };

uint8_t m_record[PLR_FILE_SIZE];
bool m_firstRun = false;

void m_plrFillDefaults() {
    std::memset(m_record, 0, sizeof m_record);
    REC_WriteInt(m_record + STRATEGY_LEVEL_AT, 10);
    REC_WriteInt(m_record + TIMETRIAL_LEVEL_AT, 10);
    std::memcpy(m_record + LAST_NAME_AT, HS_DEFAULT_NAME, std::strlen(HS_DEFAULT_NAME));
    HS_FillDefaults(m_record);
}
}  // namespace

void PLR_Load() {
    if (!REC_ReadFile(PLAYER_FILE, m_record, PLR_FILE_SIZE)) {
        m_firstRun = true;
        m_plrFillDefaults();
        bool created = REC_WriteFile(PLAYER_FILE, m_record, PLR_FILE_SIZE);
        LOG_Write(LOG_MESSAGE | LOG_FILE, "player file \"%s\" not found, creating...\n", PLAYER_FILE);
        // One read-back only: a folder that takes no files keeps the defaults in memory.
        if (!created || !REC_ReadFile(PLAYER_FILE, m_record, PLR_FILE_SIZE)) m_plrFillDefaults();
    }
    HS_Sanitize(m_record);
}

void PLR_Save() { REC_WriteFile(PLAYER_FILE, m_record, PLR_FILE_SIZE); }

void PLR_RecordLevel(int32_t mode, int32_t level) {
    int at = mode == 2 ? STRATEGY_LEVEL_AT : mode == 1 ? TIMETRIAL_LEVEL_AT : -1;
    if (at < 0) return;
    if (level > REC_ReadInt(m_record + at)) REC_WriteInt(m_record + at, level);
}

bool PLR_IsFirstRun() { return m_firstRun; }
void PLR_ClearFirstRun() { m_firstRun = false; }

int32_t PLR_GetHighestLevel(int32_t mode) {
    return REC_ReadInt(m_record + (mode == 2 ? STRATEGY_LEVEL_AT : TIMETRIAL_LEVEL_AT));
}

uint8_t* PLR_GetRecord() { return m_record; }
