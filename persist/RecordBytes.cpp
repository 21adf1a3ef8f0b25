#include "persist/RecordBytes.h"

#include <cstring>

#include "core/Log.h"
#include "core/Result.h"
#include "files/FS_Main.h"

bool REC_ReadFile(const char* path, uint8_t* record, uint32_t size) {
    std::memset(record, 0, size);
    FileHandle file = nullptr;
    if (FS_OpenFile(path, &file, FS_ACCESS_READWRITE, FS_OPEN_EXISTING) != RESULT_OK) return false;
    // A short file fills only the front of the record; a long one only the record's size.
    FS_ReadFile(file, record, size);
    FS_CloseFile(file);
    return true;
}

bool REC_WriteFile(const char* path, const uint8_t* record, uint32_t size) {
    FileHandle file = nullptr;
    // Rewritten from empty, so an overlong damaged file comes back at its exact size.
    bool ok = FS_OpenFile(path, &file, FS_ACCESS_WRITE, FS_CREATE_ALWAYS) == RESULT_OK;
    if (ok) {
        ok = FS_WriteFile(file, record, size) == RESULT_OK;
        FS_CloseFile(file);
    }
    if (!ok) LOG_Write(LOG_ERROR | LOG_FILE, "writing \"%s\" failed\n", path);
    return ok;
}
