/*
 * Holds the settings as the raw 20-byte record of the configuration file and drives loading and
 * saving for both it and the player file. Getters decode the record on each call and setters write
 * into it, so changed settings reach the disk only through CFG_SaveNow or CFG_SaveFiles, which do
 * nothing until CFG_LoadFiles has run.
 */
#include "persist/Config.h"

#include "core/Log.h"
#include "persist/Player.h"
#include "persist/RecordBytes.h"

namespace {
const char* const CONFIG_FILE = "Mervane.cfg";
enum { MODE_AT = 0, DIFFICULTY_AT = 4, WINDOWED_AT = 8, VOLUME_AT = 12, RESERVED_AT = 16 };
const int32_t DEFAULT_MODE = 1, DEFAULT_DIFFICULTY = 10, DEFAULT_WINDOWED = 0, DEFAULT_VOLUME = 60, DEFAULT_RESERVED = 60;

uint8_t m_record[CFG_FILE_SIZE];
uint8_t m_onDisk[CFG_FILE_SIZE];
bool m_loaded = false;

void m_cfgFillDefaults(uint8_t* record) {
    REC_WriteInt(record + MODE_AT, DEFAULT_MODE);
    REC_WriteInt(record + DIFFICULTY_AT, DEFAULT_DIFFICULTY);
    REC_WriteInt(record + WINDOWED_AT, DEFAULT_WINDOWED);
    REC_WriteInt(record + VOLUME_AT, DEFAULT_VOLUME);
    REC_WriteInt(record + RESERVED_AT, DEFAULT_RESERVED);
}

RecordFile m_file{CONFIG_FILE, "configuration file", CFG_FILE_SIZE, m_record, m_onDisk, m_cfgFillDefaults};

// Replaces rather than clamps: a stored volume of 150 reads as 60, not 100, and the record itself
// stays unchanged.
int32_t m_cfgField(int at, int32_t low, int32_t high, int32_t fallback) {
    int32_t v = REC_ReadInt(m_record + at);
    return v < low || v > high ? fallback : v;
}
}  // namespace

void CFG_Load() { REC_Load(m_file); }

void CFG_LoadFiles() {
    PLR_StartRun();
    // Cleared before the load, which reads both flags to decide whether to sweep leftovers and
    // report again.
    m_file.toldNotKept = false;
    m_file.swept = false;
    CFG_Load();
    PLR_Load();
    m_loaded = true;
}

void CFG_SetFilesReadOnly(bool readOnly) { REC_SetReadOnly(readOnly); }
void CFG_SetNotKeptObserver(void (*observer)(const char* reason)) { REC_SetNotKeptObserver(observer); }

void CFG_SaveNow() {
    if (!m_loaded) return;
    // Whatever a damaged file held, what goes back is sane.
    CFG_SetMode(CFG_GetMode());
    CFG_SetDifficulty(CFG_GetDifficulty());
    CFG_SetWindowed(CFG_GetWindowed());
    CFG_SetVolume(CFG_GetVolume());
    REC_WriteInt(m_record + RESERVED_AT, DEFAULT_RESERVED);
    REC_Save(m_file);
    PLR_Save();
}

void CFG_SaveFiles() {
    CFG_SaveNow();
    // A second call writes nothing until the files are loaded again.
    m_loaded = false;
}

int32_t CFG_GetMode() { return m_cfgField(MODE_AT, 1, 2, DEFAULT_MODE); }
int32_t CFG_GetDifficulty() { return m_cfgField(DIFFICULTY_AT, 1, 100, DEFAULT_DIFFICULTY); }
int32_t CFG_GetWindowed() { return m_cfgField(WINDOWED_AT, 0, 1, DEFAULT_WINDOWED); }
int32_t CFG_GetVolume() { return m_cfgField(VOLUME_AT, 0, 100, DEFAULT_VOLUME); }
// The setters check nothing; a value out of range reads as its default and is replaced by it at
// the next CFG_SaveNow.
void CFG_SetMode(int32_t mode) { REC_WriteInt(m_record + MODE_AT, mode); }
void CFG_SetDifficulty(int32_t difficulty) { REC_WriteInt(m_record + DIFFICULTY_AT, difficulty); }
void CFG_SetWindowed(int32_t windowed) { REC_WriteInt(m_record + WINDOWED_AT, windowed); }
void CFG_SetVolume(int32_t volume) { REC_WriteInt(m_record + VOLUME_AT, volume); }
