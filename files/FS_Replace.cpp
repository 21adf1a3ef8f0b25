// Replacing a file whole: whatever moment the program or the machine stops at, the
// file is either the old one or the new one.
#include <cstdio>

#include "core/Log.h"
#include "core/Result.h"
#include "files/FS_Main.h"
#include "platform/PL_File.h"

namespace {
enum { FS_NAME_SIZE = 4200 };

// The reason is the failing step's; the temporary file goes with it.
int32_t m_fsReplaceFailed(const char* path, const char* temporary, PL_FileHandle file) {
    LOG_Write(LOG_ERROR | LOG_FILE, "writing \"%s\" failed: %s\n", path, PL_GetFileErrorText());
    if (file != PL_INVALID_FILE) PL_CloseFile(file);
    if (temporary) PL_RemoveFile(temporary);
    return RESULT_FAILED;
}
}  // namespace

int32_t FS_ReplaceFile(const char* path, const void* bytes, uint32_t size) {
    char temporary[FS_NAME_SIZE];
    int length = snprintf(temporary, sizeof temporary, "%s.tmp", path ? path : "");
    if (!path || length < 0 || length >= FS_NAME_SIZE) {
        LOG_Write(LOG_ERROR | LOG_FILE, "writing \"%s\" failed: the name is too long\n", path ? path : "");
        return RESULT_FAILED;
    }
    // What a stopped save left behind is ours; a new file of its own keeps a FIFO or a link there from opening.
    PL_RemoveFile(temporary);
    PL_FileHandle file = PL_OpenFile(temporary, PL_FILE_WRITE, PL_CREATE_NEW);
    if (file == PL_INVALID_FILE) return m_fsReplaceFailed(path, nullptr, file);
    if (!PL_WriteFile(file, bytes, size) || !PL_SyncFile(file)) return m_fsReplaceFailed(path, temporary, file);
    if (!PL_CloseFile(file)) return m_fsReplaceFailed(path, temporary, PL_INVALID_FILE);
    if (!PL_RenameFile(temporary, path)) return m_fsReplaceFailed(path, temporary, PL_INVALID_FILE);
    // The rename is done; a folder that cannot be flushed (some file systems refuse) still holds the new file.
    PL_SyncFolderOf(path);
    return RESULT_OK;
}

bool FS_GetLinkTarget(const char* path, char* out, uint32_t size) {
    return path && out && PL_GetLinkTarget(path, out, size);
}

int32_t FS_RenameFile(const char* from, const char* to) {
    if (!from || !to) return RESULT_FAILED;
    return PL_RenameToNewName(from, to) ? RESULT_OK : RESULT_FAILED;
}
