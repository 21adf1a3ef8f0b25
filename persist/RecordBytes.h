#pragma once
// Little-endian 32-bit fields of the stored records, whatever the machine's order.
#include <cstdint>

inline int32_t REC_ReadInt(const uint8_t* at) {
    return static_cast<int32_t>(static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                                static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24);
}

inline void REC_WriteInt(uint8_t* at, int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
    at[2] = static_cast<uint8_t>(v >> 16);
    at[3] = static_cast<uint8_t>(v >> 24);
}

// A record kept whole in a file of exactly its size. A save replaces the file
// atomically and keeps the file it replaces as "<name>.bak".
struct RecordFile {
    const char* name;  // "Player.dat"
    const char* kind;  // "player file", for the log
    uint32_t size;
    uint8_t* record;  // size bytes: the record in memory
    uint8_t* onDisk;  // size bytes: what the file holds, once known
    void (*fillDefaults)(uint8_t* record);
    bool known = false;        // onDisk holds what the file holds
    bool keep = true;          // false: this run writes nothing to the file
    bool toldNotKept = false;  // the log has said so already
    bool swept = false;        // this run removed what saves cut short left
};

enum REC_LoadResult {
    REC_LOADED,     // the file, whole
    REC_FIRST_RUN,  // there was no file: the defaults, written as the new file
    REC_RECOVERED,  // the file was damaged: the backup or the defaults
};

// Only a missing file is a first run. A file of the wrong size (4 GiB or more counts) or
// one that cannot be read is damaged: it is moved aside as "<name>.damaged", the record comes from a
// whole backup or the defaults and is written as the new file. A file that can be
// read but not written, or is not a regular file, is never written in this run.
// Each case but a clean load says so in one log line.
REC_LoadResult REC_Load(RecordFile& file);
// Writes the record when it differs from what the file holds; false when the file
// could not be replaced or is not kept in this run.
bool REC_Save(RecordFile& file);

// A player's folder that cannot be written: files are read, nothing is written and
// only the folder's own message says so.
void REC_SetReadOnly(bool readOnly);
// Hears once per file that it will not be kept, and every failed save, with the reason
// ("\"Player.dat\" cannot be written (Permission denied)").
typedef void (*REC_NotKeptObserver)(const char* reason);
void REC_SetNotKeptObserver(REC_NotKeptObserver observer);
