// Replacing a file whole: whatever moment the program or the machine stops at, the
// file is either the old one or the new one.
#include <cctype>
#include <cstdio>
#include <string>

#include "core/Log.h"
#include "core/Result.h"
#include "files/FS_Main.h"
#include "platform/PL_File.h"

namespace {
enum { FS_NAME_SIZE = 4200 };
// A save's temporary file is "<name>.tmp." and letters and digits of its own.
const char kTemporaryMark[] = ".tmp.";

// The reason is the failing step's; the temporary file goes with it.
int32_t m_fsReplaceFailed(const char* path, const char* temporary, PL_FileHandle file) {
    LOG_Write(LOG_ERROR | LOG_FILE, "writing \"%s\" failed: %s\n", path, PL_GetFileErrorText());
    if (file != PL_INVALID_FILE) PL_CloseFile(file);
    if (temporary) PL_RemoveFile(temporary);
    return RESULT_FAILED;
}
}  // namespace

int32_t FS_ReplaceFile(const char* path, const void* bytes, uint32_t size) {
    char stem[FS_NAME_SIZE], temporary[FS_NAME_SIZE];
    int length = snprintf(stem, sizeof stem, "%s%s", path ? path : "", kTemporaryMark);
    if (!path || length < 0 || length + PL_UNIQUE_LETTERS >= FS_NAME_SIZE) {
        LOG_Write(LOG_ERROR | LOG_FILE, "writing \"%s\" failed: the name is too long\n", path ? path : "");
        return RESULT_FAILED;
    }
    // A name of its own, made new: nothing left at another save's name (a stale file, a folder, a
    // FIFO, a link) stands in the way or is opened.
    PL_FileHandle file = PL_CreateUniqueFile(stem, temporary, sizeof temporary);
    if (file == PL_INVALID_FILE) return m_fsReplaceFailed(path, nullptr, file);
    if (!PL_WriteFile(file, bytes, size) || !PL_SyncFile(file)) return m_fsReplaceFailed(path, temporary, file);
    if (!PL_CloseFile(file)) return m_fsReplaceFailed(path, temporary, PL_INVALID_FILE);
    if (!PL_RenameFile(temporary, path)) return m_fsReplaceFailed(path, temporary, PL_INVALID_FILE);
    // The rename is done; a folder that cannot be flushed (some file systems refuse) still holds the new file.
    PL_SyncFolderOf(path);
    return RESULT_OK;
}

namespace {
struct Sweep {
    std::string folder;  // with its closing separator, or empty for the working directory
    std::string base;
};

// "<name>.tmp" is what saves of earlier versions left.
bool m_fsIsTemporaryOf(const std::string& entry, const std::string& base) {
    const std::string stem = base + kTemporaryMark;
    if (entry == base + ".tmp") return true;
    if (entry.size() != stem.size() + PL_UNIQUE_LETTERS || entry.compare(0, stem.size(), stem) != 0) return false;
    for (size_t i = stem.size(); i < entry.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(entry[i]))) return false;
    return true;
}

void m_fsSweepEntry(const char* name, bool regular, void* context) {
    const Sweep& sweep = *static_cast<const Sweep*>(context);
    if (!m_fsIsTemporaryOf(name, sweep.base)) return;
    const std::string path = sweep.folder + name;
    if (!regular) {
        LOG_Write(LOG_WARNING | LOG_FILE, "\"%s\" left alone: not a regular file\n", path.c_str());
    } else if (PL_RemoveFile(path.c_str())) {
        LOG_Write(LOG_MESSAGE | LOG_FILE, "\"%s\" removed: a save cut short left it\n", path.c_str());
    } else {
        LOG_Write(LOG_WARNING | LOG_FILE, "\"%s\" cannot be removed: %s\n", path.c_str(), PL_GetFileErrorText());
    }
}
}  // namespace

void FS_RemoveStaleTemporaries(const char* path) {
    if (!path) return;
    const std::string whole(path);
    const size_t separator = whole.find_last_of("/\\");
    Sweep sweep;
    sweep.folder = separator == std::string::npos ? "" : whole.substr(0, separator + 1);
    sweep.base = separator == std::string::npos ? whole : whole.substr(separator + 1);
    PL_ListFolder(sweep.folder.empty() ? "." : sweep.folder.c_str(), m_fsSweepEntry, &sweep);
}

bool FS_GetLinkTarget(const char* path, char* out, uint32_t size) {
    return path && out && PL_GetLinkTarget(path, out, size);
}

int32_t FS_RenameFile(const char* from, const char* to) {
    if (!from || !to) return RESULT_FAILED;
    return PL_RenameToNewName(from, to) ? RESULT_OK : RESULT_FAILED;
}
