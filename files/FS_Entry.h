#pragma once
// One archive entry opened and mapped whole, the failure told in the caller's words.
#include <cstdint>

#include "files/FS_DataFile.h"

// How an entry is opened, and whether its bytes are needed once it is open.
struct FD_EntryWay {
    // Null: FD_OpenFile.
    int32_t (*open)(const char* name, DataFileHandle* handle);
    // Null, or false from it: the entry is mapped. True: the caller has its content already
    // (user is the caller's), and *bytes stays null.
    bool (*contentHad)(DataFileHandle handle, void* user);
    void* user;
};

// Opens the entry and maps it. On failure one error line in the log, "opening <what> failed"
// or "mapping <what> failed", <what> being what and its arguments (e.g. `sprite "%s"`), and
// nothing is left open. RESULT_NOT_OPENED when the entry did not open, RESULT_FAILED when it
// could not be mapped.
int32_t FD_ReadEntry(const char* name, DataFileHandle* handle, uint8_t** bytes, const FD_EntryWay& way,
                     const char* what, ...) __attribute__((format(printf, 5, 6)));
