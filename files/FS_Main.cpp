/*
 * Gives the program numbered-slot file handles over the platform's file calls and turns their
 * outcomes into result codes. FS_OpenFile puts a new file object into a free slot and returns the
 * slot's address; the other calls check that the slot is filled and forward to the object.
 * FS_Startup has to choose the disk source before files are opened, and FS_Shutdown logs and
 * closes those left over. A failed opening can be explained through the last platform error, which
 * should be read before another file call replaces it.
 */
#include "files/FS_Main.h"

#include <cstdio>

#include "core/Log.h"
#include "core/Mem.h"
#include "core/Result.h"
#include "platform/PL_File.h"

namespace {
class DiskFile : public File {
public:
    int32_t Open(const char* path, uint32_t access, uint32_t disposition) override;
    int32_t Close() override;
    int32_t Read(void* buffer, uint32_t count) override;
    int32_t Write(const void* buffer, uint32_t count) override;
    int32_t Map(void** view, uint32_t protection) override;
    int32_t Unmap(void*& view) override;
    int32_t Seek(int32_t distance, uint32_t origin) override;
    uint32_t Tell() override;
    uint32_t GetSize() override;

    const char* GetPath() const { return m_path; }

private:
    // Kept for log lines and FS_GetFileName, cut to 100 characters; the platform call gets the
    // full path.
    char m_path[101] = {};
    PL_FileHandle m_file = PL_INVALID_FILE;
    size_t m_mapping = 0;  // length of the mapped view; 0 while unmapped
    void* m_view = nullptr;
};

int32_t DiskFile::Open(const char* path, uint32_t access, uint32_t disposition) {
    snprintf(m_path, sizeof m_path, "%s", path ? path : "");
    m_file = PL_OpenFile(path, access, disposition);
    if (m_file != PL_INVALID_FILE) return RESULT_OK;
    if (PL_GetFileError() == PL_FILE_NOT_REGULAR)
        LOG_Write(LOG_ERROR | LOG_FILE, "\"%s\" is not a regular file, not opened\n", m_path);
    return RESULT_FAILED;
}

int32_t DiskFile::Close() {
    // The view goes before the file, and Unmap clears m_view through both the member and the
    // reference.
    if (m_view) Unmap(m_view);
    bool closed = PL_CloseFile(m_file);
    m_file = PL_INVALID_FILE;
    return closed ? RESULT_OK : RESULT_FAILED;
}

int32_t DiskFile::Read(void* buffer, uint32_t count) {
    int64_t got = PL_ReadFile(m_file, buffer, count);
    if (got < 0) return RESULT_FAILED;
    // A short read is a success: 4 bytes got for 10 asked is RESULT_OK, and callers are not told
    // the number. Only a read that gets nothing reports the end of the file.
    return got == 0 ? RESULT_END_OF_FILE : RESULT_OK;
}

int32_t DiskFile::Write(const void* buffer, uint32_t count) {
    return PL_WriteFile(m_file, buffer, count) ? RESULT_OK : RESULT_FAILED;
}

int32_t DiskFile::Map(void** view, uint32_t protection) {
    // A second map would lose the first view.
    if (m_view) Unmap(m_view);
    size_t length = 0;
    // Without the read-write bit the view is asked for as read-only, whatever other bits are set.
    void* mapped = PL_MapFile(m_file, (protection & FS_PAGE_READWRITE) != 0, &length);
    // The caller's variable is written on failure too, and is then null.
    if (view) *view = mapped;
    if (!mapped) return RESULT_FAILED;
    m_mapping = length;
    m_view = mapped;
    return RESULT_OK;
}

int32_t DiskFile::Unmap(void*& view) {
    // The view this file holds is the one released, whatever the variable says.
    PL_UnmapFile(m_view, m_mapping);
    m_mapping = 0;
    m_view = nullptr;
    view = nullptr;
    return RESULT_OK;
}

int32_t DiskFile::Seek(int32_t distance, uint32_t origin) {
    // The origin goes on to the platform layer unchanged, so its constants and the FS_ ones must
    // keep the same values.
    if (origin != FS_SEEK_BEGIN && origin != FS_SEEK_CURRENT && origin != FS_SEEK_END) return RESULT_BAD_ARGUMENT;
    return PL_SeekFile(m_file, distance, origin, nullptr) ? RESULT_OK : RESULT_FAILED;
}

uint32_t DiskFile::Tell() {
    // The value returned if the platform call does not write a position.
    uint32_t position = 0xFFFFFFFFu;
    PL_SeekFile(m_file, 0, PL_SEEK_CURRENT, &position);
    return position;
}

uint32_t DiskFile::GetSize() { return PL_GetFileSize(m_file); }

enum { FS_SLOT_COUNT = 300 };

File* m_slots[FS_SLOT_COUNT];
bool m_started = false;
uint32_t m_mode = 0;

// A handle is a slot's address, so both it and the slot's content must be non-null.
bool m_fsIsOpen(FileHandle handle) { return handle && *handle; }
}  // namespace

int32_t FS_Startup(uint32_t mode) {
    // The first mode stays until FS_Shutdown; later calls succeed without changing it.
    if (!m_started) {
        m_started = true;
        m_mode = mode;
    }
    return RESULT_OK;
}

void FS_Shutdown() {
    if (!m_started) return;
    m_started = false;
    m_mode = 0;  // nothing opens behind the report
    for (File*& slot : m_slots) {
        if (!slot) continue;
        LOG_Write(LOG_ERROR | LOG_FILE, "file \"%s\" is not closed, closing...\n",
                  static_cast<DiskFile*>(slot)->GetPath());
        slot->Close();
        MEM_DELETE(slot);
        slot = nullptr;
    }
}

int32_t FS_GetLastError() {
    switch (PL_GetFileError()) {
        case PL_FILE_NO_ERROR: return FS_ERROR_NONE;
        case PL_FILE_MISSING: return FS_ERROR_MISSING;
        case PL_FILE_NOT_REGULAR: return FS_ERROR_NOT_REGULAR;
        case PL_FILE_DENIED: return FS_ERROR_DENIED;
        case PL_FILE_IN_USE: return FS_ERROR_IN_USE;
        case PL_FILE_EXISTS: return FS_ERROR_EXISTS;
        // Platform errors without a code of their own end here.
        default: return FS_ERROR_OTHER;
    }
}

const char* FS_GetLastErrorText() { return PL_GetFileErrorText(); }

int32_t FS_OpenFile(const char* path, FileHandle* handle, uint32_t access, uint32_t disposition) {
    if (!handle) return RESULT_FAILED;
    *handle = nullptr;
    if (m_mode != FS_SOURCE_DISK) return RESULT_FAILED;
    File** slot = nullptr;
    // Takes the lowest free slot. With all 300 in use the call fails without a log line.
    for (File*& candidate : m_slots)
        if (!candidate) {
            slot = &candidate;
            break;
        }
    if (!slot) return RESULT_FAILED;
    File* file = MEM_NEW(DiskFile);
    if (!file) return RESULT_FAILED;
    int32_t result = file->Open(path, access, disposition);
    // The slot is filled only after a successful opening, so FS_Shutdown never meets an object
    // that has no open file.
    if (result != RESULT_OK) {
        MEM_DELETE(file);
        return result;
    }
    *slot = file;
    *handle = slot;
    return RESULT_OK;
}

int32_t FS_CloseFile(FileHandle& handle) {
    if (!m_fsIsOpen(handle)) {
        handle = nullptr;
        return RESULT_FAILED;
    }
    File*& slot = *handle;
    // The object and its slot are released even when closing fails; the result is the only trace
    // of the failure.
    int32_t result = slot->Close();
    MEM_DELETE(slot);
    // Set through the reference into the table, so other copies of this handle find the slot
    // empty.
    slot = nullptr;
    handle = nullptr;
    return result;
}

int32_t FS_ReadFile(FileHandle handle, void* buffer, uint32_t count) {
    return m_fsIsOpen(handle) ? (*handle)->Read(buffer, count) : RESULT_FAILED;
}

int32_t FS_WriteFile(FileHandle handle, const void* buffer, uint32_t count) {
    return m_fsIsOpen(handle) ? (*handle)->Write(buffer, count) : RESULT_FAILED;
}

int32_t FS_SeekFile(FileHandle handle, int32_t distance, uint32_t origin) {
    return m_fsIsOpen(handle) ? (*handle)->Seek(distance, origin) : RESULT_FAILED;
}

int32_t FS_MapFile(FileHandle handle, void** view, uint32_t protection) {
    return m_fsIsOpen(handle) ? (*handle)->Map(view, protection) : RESULT_FAILED;
}

int32_t FS_UnmapFile(FileHandle handle, void*& view) {
    return m_fsIsOpen(handle) ? (*handle)->Unmap(view) : RESULT_FAILED;
}

// Also 0 for a handle that is not open, so the size alone does not tell that from an empty file.
uint32_t FS_GetFileSize(FileHandle handle) { return m_fsIsOpen(handle) ? (*handle)->GetSize() : 0; }

// The text belongs to the open file object and ends with FS_CloseFile.
const char* FS_GetFileName(FileHandle handle) {
    return m_fsIsOpen(handle) ? static_cast<DiskFile*>(*handle)->GetPath() : "";
}
