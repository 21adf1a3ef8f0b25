/*
 * Opens an archive entry and maps it unless the caller already has its content. Both steps sit in
 * one chain that records which one failed, so a single log line tells it in the caller's words.
 */
#include "files/FS_Entry.h"

#include <cstdarg>
#include <cstdio>

#include "core/Log.h"
#include "core/Result.h"

namespace {
void m_fdLogFailure(const char* doing, const char* what, va_list args) {
    char shown[512];
    vsnprintf(shown, sizeof shown, what, args);
    LOG_Write(LOG_ERROR | LOG_FILE, "%s %s failed\n", doing, shown);
}
}  // namespace

int32_t FD_ReadEntry(const char* name, DataFileHandle* handle, uint8_t** bytes, const FD_EntryWay& way,
                     const char* what, ...) {
    *handle = nullptr;
    *bytes = nullptr;
    const char* failed = nullptr;
    int32_t result = RESULT_OK;
    if ((way.open ? way.open : FD_OpenFile)(name, handle) != RESULT_OK) {
        *handle = nullptr;
        failed = "opening";
        result = RESULT_NOT_OPENED;
    } else if (!(way.contentHad && way.contentHad(*handle, way.user)) && FD_MapFile(*handle, bytes) != RESULT_OK) {
        // The entry did open, so its handle is given back here; the caller has nothing to close
        // after a failure.
        FD_CloseFile(*handle);
        *bytes = nullptr;
        failed = "mapping";
        result = RESULT_FAILED;
    }
    if (failed) {
        va_list args;
        va_start(args, what);
        m_fdLogFailure(failed, what, args);
        va_end(args);
    }
    return result;
}
