#include "persist/RecordBytes.h"

#include <cstdio>
#include <cstring>

#include "core/Log.h"
#include "core/Result.h"
#include "files/FS_Main.h"

namespace {
enum { REC_NAME_SIZE = 260, REC_MAX_SIZE = 512, REC_ASIDE_NAMES = 9, REC_REASON_SIZE = 96 };

enum OpenResult { OPENED, OPENED_READ_ONLY, MISSING, NOT_REGULAR, UNREADABLE, UNAVAILABLE };

struct Reason {
    char text[REC_REASON_SIZE];
};

Reason m_recLastReason() {
    Reason r;
    snprintf(r.text, sizeof r.text, "%s", FS_GetLastErrorText());
    return r;
}

// Read and write if it may, otherwise read only; why it could not be written goes to notWritten.
OpenResult m_recOpen(const char* name, FileHandle* file, Reason* notWritten, Reason* failure) {
    if (FS_OpenFile(name, file, FS_ACCESS_READWRITE, FS_OPEN_EXISTING) == RESULT_OK) return OPENED;
    *failure = m_recLastReason();
    switch (FS_GetLastError()) {
        case FS_ERROR_MISSING: return MISSING;
        case FS_ERROR_NOT_REGULAR: return NOT_REGULAR;
        case FS_ERROR_DENIED: break;
        default: return UNAVAILABLE;  // in use elsewhere, out of handles: not the file's fault
    }
    *notWritten = *failure;
    if (FS_OpenFile(name, file, FS_ACCESS_READ, FS_OPEN_EXISTING) == RESULT_OK) return OPENED_READ_ONLY;
    *failure = m_recLastReason();
    return UNREADABLE;
}

// The whole file into bytes; false with the reason when it is not exactly size bytes or cannot be read.
bool m_recReadWhole(FileHandle file, uint8_t* bytes, uint32_t size, Reason* failure) {
    uint32_t length = FS_GetFileSize(file);
    if (length != size) {
        snprintf(failure->text, sizeof failure->text, "%u bytes", length);
        return false;
    }
    if (FS_ReadFile(file, bytes, size) != RESULT_OK) {
        *failure = m_recLastReason();
        return false;
    }
    return true;
}

struct BackupName {
    char text[REC_NAME_SIZE];
};

// "<name>.bak": the file a save replaced.
BackupName m_recBackupName(const RecordFile& f) {
    BackupName backup;
    snprintf(backup.text, sizeof backup.text, "%s.bak", f.name);
    return backup;
}

// The backup when it is whole, otherwise the defaults; says which.
const char* m_recFallBack(RecordFile& f) {
    const BackupName backup = m_recBackupName(f);
    uint8_t bytes[REC_MAX_SIZE];
    FileHandle file = nullptr;
    bool whole = false;
    if (f.size <= REC_MAX_SIZE && FS_OpenFile(backup.text, &file, FS_ACCESS_READ, FS_OPEN_EXISTING) == RESULT_OK) {
        Reason ignored;
        whole = m_recReadWhole(file, bytes, f.size, &ignored);
        FS_CloseFile(file);
    }
    if (whole) {
        std::memcpy(f.record, bytes, f.size);
        return "backup";
    }
    std::memset(f.record, 0, f.size);
    f.fillDefaults(f.record);
    return "defaults";
}

// The first free one of "<name>.damaged", "<name>.damaged.2" …, so an older damaged file stays too.
bool m_recMoveAside(const char* name, char* aside, size_t asideSize) {
    for (int i = 1; i <= REC_ASIDE_NAMES; ++i) {
        if (i == 1) snprintf(aside, asideSize, "%s.damaged", name);
        else snprintf(aside, asideSize, "%s.damaged.%d", name, i);
        if (FS_RenameFile(name, aside) == RESULT_OK) return true;
    }
    return false;
}

REC_LoadResult m_recRecoverDamaged(RecordFile& f, const Reason& reason) {
    char aside[REC_NAME_SIZE];
    f.known = false;
    if (!m_recMoveAside(f.name, aside, sizeof aside)) {
        // Never overwritten in place: this run keeps nothing.
        f.keep = false;
        const char* source = m_recFallBack(f);
        if (!f.toldNotKept)
            LOG_Write(LOG_WARNING | LOG_FILE, "\"%s\" is damaged (%s), cannot be moved: %s used, nothing kept\n", f.name,
                      reason.text, source);
        f.toldNotKept = true;
        return REC_RECOVERED;
    }
    const char* source = m_recFallBack(f);
    LOG_Write(LOG_WARNING | LOG_FILE, "\"%s\" is damaged (%s), kept as \"%s\", %s used\n", f.name, reason.text,
              aside, source);
    f.keep = true;
    REC_Save(f);
    return REC_RECOVERED;
}

// Left alone: the backup or the defaults are played, and nothing is written.
REC_LoadResult m_recUseUntouched(RecordFile& f, const Reason* reason) {
    f.known = false;
    f.keep = false;
    const char* source = m_recFallBack(f);
    if (f.toldNotKept) return REC_RECOVERED;
    f.toldNotKept = true;
    if (reason)
        LOG_Write(LOG_WARNING | LOG_FILE, "\"%s\" cannot be opened (%s): %s used, nothing kept\n", f.name, reason->text,
                  source);
    else
        LOG_Write(LOG_WARNING | LOG_FILE, "\"%s\" is not a regular file: %s used, nothing will be kept\n", f.name, source);
    return REC_RECOVERED;
}
}  // namespace

REC_LoadResult REC_Load(RecordFile& f) {
    FileHandle file = nullptr;
    Reason notWritten{}, failure{};
    OpenResult opened = m_recOpen(f.name, &file, &notWritten, &failure);
    switch (opened) {
        case MISSING:
            std::memset(f.record, 0, f.size);
            f.fillDefaults(f.record);
            f.known = false;
            f.keep = true;
            LOG_Write(LOG_MESSAGE | LOG_FILE, "%s \"%s\" not found, creating...\n", f.kind, f.name);
            REC_Save(f);
            return REC_FIRST_RUN;
        case NOT_REGULAR: return m_recUseUntouched(f, nullptr);
        case UNAVAILABLE: return m_recUseUntouched(f, &failure);
        case UNREADABLE: return m_recRecoverDamaged(f, failure);
        case OPENED:
        case OPENED_READ_ONLY: break;
    }
    uint8_t bytes[REC_MAX_SIZE];
    bool whole = f.size <= REC_MAX_SIZE && m_recReadWhole(file, bytes, f.size, &failure);
    FS_CloseFile(file);
    if (!whole) return m_recRecoverDamaged(f, failure);
    std::memcpy(f.record, bytes, f.size);
    std::memcpy(f.onDisk, bytes, f.size);
    f.known = true;
    f.keep = opened == OPENED;
    if (!f.keep && !f.toldNotKept)
        LOG_Write(LOG_WARNING | LOG_FILE, "\"%s\" cannot be written (%s): nothing will be kept\n", f.name,
                  notWritten.text);
    if (!f.keep) f.toldNotKept = true;
    return REC_LOADED;
}

bool REC_Save(RecordFile& f) {
    if (!f.keep) return false;
    if (f.known && std::memcmp(f.onDisk, f.record, f.size) == 0) return true;
    if (f.known) FS_ReplaceFile(m_recBackupName(f).text, f.onDisk, f.size);
    if (FS_ReplaceFile(f.name, f.record, f.size) != RESULT_OK) return false;
    std::memcpy(f.onDisk, f.record, f.size);
    f.known = true;
    return true;
}
