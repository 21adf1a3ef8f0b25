#include "persist/RecordBytes.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "core/Log.h"
#include "core/Result.h"
#include "files/FS_Main.h"

namespace {
enum { REC_NAME_SIZE = 4200, REC_MAX_SIZE = 512, REC_REASON_SIZE = 96, REC_NOTICE_SIZE = 400 };

enum OpenResult { OPENED, OPENED_READ_ONLY, MISSING, NOT_REGULAR, UNREADABLE, UNAVAILABLE };

struct Reason {
    char text[REC_REASON_SIZE];
};

bool m_recReadOnly = false;
REC_NotKeptObserver m_recObserver = nullptr;

// The file a save writes: the one a link leads to, so the link stays.
struct Where {
    char path[REC_NAME_SIZE];
};

Where m_recWhere(const RecordFile& f) {
    Where w;
    if (!FS_GetLinkTarget(f.name, w.path, sizeof w.path)) snprintf(w.path, sizeof w.path, "%s", f.name);
    return w;
}

void m_recTellNotKept(const char* name, const char* what, const char* reason) {
    if (!m_recObserver) return;
    char text[REC_NOTICE_SIZE];
    snprintf(text, sizeof text, "\"%s\" %s (%s)", name, what, reason);
    m_recObserver(text);
}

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
        if (length == 0xFFFFFFFFu) snprintf(failure->text, sizeof failure->text, "4 GiB or more");
        else snprintf(failure->text, sizeof failure->text, "%u bytes", length);
        return false;
    }
    if (FS_ReadFile(file, bytes, size) != RESULT_OK) {
        *failure = m_recLastReason();
        return false;
    }
    return true;
}

struct BackupName {
    char text[REC_NAME_SIZE + 8];
};

// "<name>.bak": the file a save replaced, beside the file a link leads to.
BackupName m_recBackupName(const RecordFile& f) {
    BackupName backup;
    snprintf(backup.text, sizeof backup.text, "%s.bak", m_recWhere(f).path);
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

// The first free one of "<name>.damaged", "<name>.damaged.2" …, so an older damaged file stays too;
// only a failure other than a taken name stops the search.
bool m_recMoveAside(const char* name, char* aside, size_t asideSize) {
    for (int i = 1; i < INT_MAX; ++i) {
        if (i == 1) snprintf(aside, asideSize, "%s.damaged", name);
        else snprintf(aside, asideSize, "%s.damaged.%d", name, i);
        if (FS_RenameFile(name, aside) == RESULT_OK) return true;
        if (FS_GetLastError() != FS_ERROR_EXISTS) return false;
    }
    return false;
}

REC_LoadResult m_recRecoverDamaged(RecordFile& f, const Reason& reason) {
    char aside[REC_NAME_SIZE + 32];
    f.known = false;
    // Beside the file a link leads to, which is the file that is damaged.
    if (!m_recMoveAside(m_recWhere(f).path, aside, sizeof aside)) {
        // Never overwritten in place: this run keeps nothing.
        const Reason moveFailure = m_recLastReason();
        f.keep = false;
        const char* source = m_recFallBack(f);
        if (!f.toldNotKept) {
            LOG_Write(LOG_WARNING | LOG_FILE, "\"%s\" is damaged (%s), cannot be moved: %s used, nothing kept\n",
                      f.name, reason.text, source);
            if (!m_recReadOnly) m_recTellNotKept(f.name, "is damaged and cannot be moved aside", moveFailure.text);
        }
        f.toldNotKept = true;
        return REC_RECOVERED;
    }
    const char* source = m_recFallBack(f);
    LOG_Write(LOG_WARNING | LOG_FILE, "\"%s\" is damaged (%s), kept as \"%s\", %s used\n", f.name, reason.text, aside,
              source);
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
        LOG_Write(LOG_WARNING | LOG_FILE, "\"%s\" is not a regular file: %s used, nothing will be kept\n", f.name,
                  source);
    if (!m_recReadOnly) m_recTellNotKept(f.name, "cannot be opened", reason ? reason->text : "not a regular file");
    return REC_RECOVERED;
}
}  // namespace

REC_LoadResult REC_Load(RecordFile& f) {
    // Once a run: a save cut short left its temporary file, and the backup's.
    if (!f.swept && !m_recReadOnly) {
        FS_RemoveStaleTemporaries(m_recWhere(f).path);
        FS_RemoveStaleTemporaries(m_recBackupName(f).text);
    }
    f.swept = true;
    FileHandle file = nullptr;
    Reason notWritten{}, failure{};
    OpenResult opened = m_recOpen(f.name, &file, &notWritten, &failure);
    switch (opened) {
        case MISSING:
            std::memset(f.record, 0, f.size);
            f.fillDefaults(f.record);
            f.known = false;
            f.keep = !m_recReadOnly;
            // The folder that cannot be written has said so already.
            if (!f.keep) return REC_FIRST_RUN;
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
    f.keep = opened == OPENED && !m_recReadOnly;
    if (opened != OPENED && !f.toldNotKept && !m_recReadOnly) {
        LOG_Write(LOG_WARNING | LOG_FILE, "\"%s\" cannot be written (%s): nothing will be kept\n", f.name,
                  notWritten.text);
        m_recTellNotKept(f.name, "cannot be written", notWritten.text);
    }
    if (!f.keep) f.toldNotKept = true;
    return REC_LOADED;
}

bool REC_Save(RecordFile& f) {
    if (!f.keep) return false;
    if (f.known && std::memcmp(f.onDisk, f.record, f.size) == 0) return true;
    if (f.known) FS_ReplaceFile(m_recBackupName(f).text, f.onDisk, f.size);
    // Through a link, the file it leads to is replaced.
    if (FS_ReplaceFile(m_recWhere(f).path, f.record, f.size) != RESULT_OK) {
        m_recTellNotKept(f.name, "could not be saved", FS_GetLastErrorText());
        return false;
    }
    std::memcpy(f.onDisk, f.record, f.size);
    f.known = true;
    return true;
}

void REC_SetReadOnly(bool readOnly) { m_recReadOnly = readOnly; }
void REC_SetNotKeptObserver(REC_NotKeptObserver observer) { m_recObserver = observer; }
