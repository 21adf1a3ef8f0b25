#include "platform/PL_File.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cwchar>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/PL_FileFaults.h"
#include "platform/windows/PL_Wide.h"

// A handle is a slot of this table: the layer's handles are small numbers on every system.
namespace {
// Room for every open of the file layer and the archives at once.
const int kSlots = 512;

struct Slot {
    HANDLE handle = INVALID_HANDLE_VALUE;
    // Which file it is, so a second read-only open of it in this process is refused.
    DWORD volume = 0, indexHigh = 0, indexLow = 0;
};
std::mutex m_slotsLock;
Slot m_slots[kSlots];

thread_local DWORD m_lastError = ERROR_SUCCESS;
thread_local bool m_lastNotRegular = false;
thread_local bool m_lastOpenAlready = false;
thread_local std::string m_lastText;

bool m_plFail(DWORD error) {
    m_lastError = error;
    m_lastNotRegular = false;
    m_lastOpenAlready = false;
    return false;
}

bool m_plFailWithLastError() { return m_plFail(GetLastError()); }

// Tests give the faults as errno values, as on every system.
DWORD m_plFaultError(int error) {
    switch (error) {
        case ENOSPC: return ERROR_DISK_FULL;
        case EACCES:
        case EPERM:
        case EROFS: return ERROR_ACCESS_DENIED;
        case ENOENT: return ERROR_FILE_NOT_FOUND;
        case EEXIST: return ERROR_ALREADY_EXISTS;
        default: return ERROR_WRITE_FAULT;
    }
}

std::wstring m_plNative(const char* path) { return PL_Wide(path); }

HANDLE m_plHandle(PL_FileHandle file) {
    std::lock_guard<std::mutex> hold(m_slotsLock);
    return file >= 0 && file < kSlots ? m_slots[file].handle : INVALID_HANDLE_VALUE;
}

enum { kOpenAlready = -1, kTableFull = -2 };

// The slot for a new open; a reader's share lets a second open of the file in, this does not.
int m_plTakeSlot(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    GetFileInformationByHandle(handle, &info);
    std::lock_guard<std::mutex> hold(m_slotsLock);
    int free = -1;
    for (int i = 0; i < kSlots; ++i) {
        const Slot& slot = m_slots[i];
        if (slot.handle == INVALID_HANDLE_VALUE) {
            if (free < 0) free = i;
        } else if (slot.volume == info.dwVolumeSerialNumber && slot.indexHigh == info.nFileIndexHigh &&
                   slot.indexLow == info.nFileIndexLow) {
            return kOpenAlready;
        }
    }
    if (free < 0) return kTableFull;
    m_slots[free] = Slot{handle, info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    return free;
}

// Whether the file at path is open in this process already: asked before the open itself,
// which the system would refuse as shared with "another program" (this one).
bool m_plIsOpenHere(const std::wstring& native) {
    HANDLE probe = CreateFileW(native.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(probe, &info) != 0;
    CloseHandle(probe);
    if (!known) return false;
    std::lock_guard<std::mutex> hold(m_slotsLock);
    for (const Slot& slot : m_slots)
        if (slot.handle != INVALID_HANDLE_VALUE && slot.volume == info.dwVolumeSerialNumber &&
            slot.indexHigh == info.nFileIndexHigh && slot.indexLow == info.nFileIndexLow)
            return true;
    return false;
}

HANDLE m_plReleaseSlot(PL_FileHandle file) {
    std::lock_guard<std::mutex> hold(m_slotsLock);
    if (file < 0 || file >= kSlots) return INVALID_HANDLE_VALUE;
    HANDLE handle = m_slots[file].handle;
    m_slots[file] = Slot{};
    return handle;
}

bool m_plIsDisposition(uint32_t disposition) {
    return disposition >= PL_CREATE_NEW && disposition <= PL_TRUNCATE_EXISTING;
}

bool m_plWrite(HANDLE handle, const uint8_t* at, DWORD count, DWORD* put) {
    size_t allowed = count;
    if (const int fault = PL_DueWriteFault(allowed)) {
        SetLastError(m_plFaultError(fault));
        return false;
    }
    return WriteFile(handle, at, DWORD(allowed), put, nullptr) != 0;
}

// The layer's access and dispositions are the system's own numbers.
HANDLE m_plOpen(const char* path, uint32_t access, uint32_t disposition, DWORD share) {
    const std::wstring native = m_plNative(path);
    // Folders and devices ("NUL", "CON", pipes) are refused before anything is opened.
    const DWORD attributes = GetFileAttributesW(native.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))) {
        m_plFail(ERROR_ACCESS_DENIED);
        m_lastNotRegular = true;
        return INVALID_HANDLE_VALUE;
    }
    HANDLE handle = CreateFileW(native.c_str(), access & (PL_FILE_READ | PL_FILE_WRITE), share, nullptr, disposition,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        m_plFailWithLastError();
        return handle;
    }
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        m_plFail(ERROR_ACCESS_DENIED);
        m_lastNotRegular = true;
        return INVALID_HANDLE_VALUE;
    }
    return handle;
}
}  // namespace

PL_FileError PL_GetFileError() {
    if (m_lastNotRegular) return PL_FILE_NOT_REGULAR;
    if (m_lastOpenAlready) return PL_FILE_FAILED;
    switch (m_lastError) {
        case ERROR_SUCCESS: return PL_FILE_NO_ERROR;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME: return PL_FILE_MISSING;
        case ERROR_DIRECTORY: return PL_FILE_NOT_REGULAR;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT: return PL_FILE_DENIED;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return PL_FILE_IN_USE;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return PL_FILE_EXISTS;
        default: return PL_FILE_FAILED;
    }
}

const char* PL_GetFileErrorText() {
    if (m_lastNotRegular) return "not a regular file";
    if (m_lastOpenAlready) return "open already";
    switch (PL_GetFileError()) {
        case PL_FILE_IN_USE: return "in use by another program";
        // The C library's words, so the log reads the same on every system.
        case PL_FILE_MISSING: return std::strerror(ENOENT);
        case PL_FILE_DENIED: return std::strerror(EACCES);
        case PL_FILE_EXISTS: return std::strerror(EEXIST);
        default: break;
    }
    if (m_lastError == ERROR_DISK_FULL || m_lastError == ERROR_HANDLE_DISK_FULL) return std::strerror(ENOSPC);
    if (m_lastError == ERROR_WRITE_FAULT) return std::strerror(EIO);
    m_lastText = PL_SystemErrorText(m_lastError);
    return m_lastText.c_str();
}

PL_FileHandle PL_OpenFile(const char* path, uint32_t access, uint32_t disposition) {
    // Emptying a file needs the right to write it: the system would empty it for a reader too.
    const bool empties = disposition == PL_CREATE_ALWAYS || disposition == PL_TRUNCATE_EXISTING;
    if (!path || !m_plIsDisposition(disposition) || (empties && !(access & PL_FILE_WRITE))) {
        m_plFail(ERROR_INVALID_PARAMETER);
        return PL_INVALID_FILE;
    }
    if (m_plIsOpenHere(m_plNative(path))) {
        m_plFail(ERROR_TOO_MANY_OPEN_FILES);
        m_lastOpenAlready = true;
        return PL_INVALID_FILE;
    }
    // Readers share with other readers (every player reads one archive); a writer is alone.
    HANDLE handle = m_plOpen(path, access, disposition, (access & PL_FILE_WRITE) ? 0 : FILE_SHARE_READ);
    if (handle == INVALID_HANDLE_VALUE) return PL_INVALID_FILE;
    const int slot = m_plTakeSlot(handle);
    if (slot < 0) {
        CloseHandle(handle);
        m_plFail(ERROR_TOO_MANY_OPEN_FILES);
        m_lastOpenAlready = slot == kOpenAlready;
        return PL_INVALID_FILE;
    }
    return slot;
}

// Through the C runtime, which then owns the handle; the file keeps no slot.
FILE* PL_CreateTextFile(const char* path, bool* replacedLink) {
    if (replacedLink) *replacedLink = false;
    // A link in its place (a reparse point) goes, not the file it leads to.
    const DWORD attributes = GetFileAttributesW(m_plNative(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
        !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        if (!DeleteFileW(m_plNative(path).c_str())) {
            m_plFailWithLastError();
            return nullptr;
        }
        if (replacedLink) *replacedLink = true;
    }
    // Other programs may read the log while it is written, or empty it, as on Linux.
    HANDLE handle = m_plOpen(path, PL_FILE_WRITE, PL_CREATE_ALWAYS, FILE_SHARE_READ | FILE_SHARE_WRITE);
    if (handle == INVALID_HANDLE_VALUE) {
        if (replacedLink) *replacedLink = false;
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    FILE* stream = _fdopen(fd, "wb");
    if (!stream) _close(fd);
    return stream;
}

void PL_CloseTextFile(FILE* stream) {
    if (stream) std::fclose(stream);
}

PL_FileHandle PL_CreateUniqueFile(const char* stem, char* name, size_t size) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    static uint32_t counter = 0;
    const uint32_t seed = uint32_t(GetCurrentProcessId()) * 2654435761u ^ uint32_t(GetTickCount());
    for (int attempt = 0; attempt < 100; ++attempt) {
        uint32_t mix = (seed + ++counter * 40503u) * 2246822519u;
        char letters[PL_UNIQUE_LETTERS + 1];
        for (int i = 0; i < PL_UNIQUE_LETTERS; ++i, mix /= 36) letters[i] = kLetters[mix % 36];
        letters[PL_UNIQUE_LETTERS] = '\0';
        const int length = std::snprintf(name, size, "%s%s", stem, letters);
        if (length < 0 || size_t(length) >= size) {
            m_plFail(ERROR_FILENAME_EXCED_RANGE);
            return PL_INVALID_FILE;
        }
        // Exclusive: whatever has the name already is left alone.
        PL_FileHandle file = PL_OpenFile(name, PL_FILE_WRITE, PL_CREATE_NEW);
        if (file != PL_INVALID_FILE || (m_lastError != ERROR_FILE_EXISTS && m_lastError != ERROR_ALREADY_EXISTS))
            return file;
    }
    return PL_INVALID_FILE;
}

bool PL_ListFolder(const char* folder, void (*visit)(const char* name, bool regular, void* context), void* context) {
    WIN32_FIND_DATAW found;
    HANDLE listing = FindFirstFileW((m_plNative(folder) + L"\\*").c_str(), &found);
    if (listing == INVALID_HANDLE_VALUE) return m_plFailWithLastError();
    do {
        if (std::wcscmp(found.cFileName, L".") == 0 || std::wcscmp(found.cFileName, L"..") == 0) continue;
        const DWORD notRegular = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
        visit(PL_Utf8(found.cFileName).c_str(), (found.dwFileAttributes & notRegular) == 0, context);
    } while (FindNextFileW(listing, &found));
    FindClose(listing);
    return true;
}

bool PL_CloseFile(PL_FileHandle file) {
    HANDLE handle = m_plReleaseSlot(file);
    if (handle == INVALID_HANDLE_VALUE) return m_plFail(ERROR_INVALID_HANDLE);
    return CloseHandle(handle) || m_plFailWithLastError();
}

bool PL_SyncFile(PL_FileHandle file) {
    if (const int fault = PL_DueFileFault(PL_FAULT_SYNC)) return m_plFail(m_plFaultError(fault));
    return FlushFileBuffers(m_plHandle(file)) || m_plFailWithLastError();
}

bool PL_RenameFile(const char* from, const char* to) {
    if (const int fault = PL_DueFileFault(PL_FAULT_RENAME)) return m_plFail(m_plFaultError(fault));
    return MoveFileExW(m_plNative(from).c_str(), m_plNative(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ||
           m_plFailWithLastError();
}

bool PL_RenameToNewName(const char* from, const char* to) {
    if (const int fault = PL_DueFileFault(PL_FAULT_RENAME)) return m_plFail(m_plFaultError(fault));
    return MoveFileExW(m_plNative(from).c_str(), m_plNative(to).c_str(), MOVEFILE_WRITE_THROUGH) ||
           m_plFailWithLastError();
}

bool PL_RemoveFile(const char* path) { return DeleteFileW(m_plNative(path).c_str()) || m_plFailWithLastError(); }

bool PL_FileExists(const char* path) { return GetFileAttributesW(m_plNative(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

// The player's files are no links here: they are replaced where they lie.
bool PL_GetLinkTarget(const char*, char*, size_t) { return false; }

// A rename written through (MOVEFILE_WRITE_THROUGH) is on the disk when it returns.
bool PL_SyncFolderOf(const char*) { return true; }

// A program of the desktop has no standard files to keep apart from its own.
void PL_OpenStandardFiles() {}

int64_t PL_ReadFile(PL_FileHandle file, void* buffer, uint32_t count) {
    HANDLE handle = m_plHandle(file);
    uint8_t* at = static_cast<uint8_t*>(buffer);
    int64_t total = 0;
    while (total < count) {
        DWORD got = 0;
        if (!ReadFile(handle, at + total, DWORD(count - total), &got, nullptr)) {
            m_plFailWithLastError();
            return -1;
        }
        if (got == 0) break;
        total += got;
    }
    return total;
}

bool PL_WriteFile(PL_FileHandle file, const void* buffer, uint32_t count) {
    HANDLE handle = m_plHandle(file);
    const uint8_t* at = static_cast<const uint8_t*>(buffer);
    uint32_t done = 0;
    while (done < count) {
        DWORD put = 0;
        if (!m_plWrite(handle, at + done, DWORD(count - done), &put)) return m_plFailWithLastError();
        if (put == 0) return m_plFail(ERROR_DISK_FULL);
        done += put;
    }
    return true;
}

bool PL_SeekFile(PL_FileHandle file, int32_t distance, uint32_t origin, uint32_t* position) {
    HANDLE handle = m_plHandle(file);
    LARGE_INTEGER base{};
    switch (origin) {
        case PL_SEEK_BEGIN: break;
        case PL_SEEK_CURRENT: {
            LARGE_INTEGER none{};
            if (!SetFilePointerEx(handle, none, &base, FILE_CURRENT)) return false;
            break;
        }
        case PL_SEEK_END:
            if (!GetFileSizeEx(handle, &base)) return false;
            break;
        default: return false;
    }
    const int64_t target = base.QuadPart + distance;
    if (target < 0 || target > 0xFFFFFFFEll) return false;
    LARGE_INTEGER to;
    to.QuadPart = target;
    if (!SetFilePointerEx(handle, to, nullptr, FILE_BEGIN)) return false;
    if (position) *position = static_cast<uint32_t>(target);
    return true;
}

uint32_t PL_GetFileSize(PL_FileHandle file) {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(m_plHandle(file), &size) || size.QuadPart < 0) return PL_FILE_SIZE_UNKNOWN;
    // A size that does not fit is never taken for a small one.
    if (static_cast<uint64_t>(size.QuadPart) >= PL_FILE_SIZE_UNKNOWN) return PL_FILE_SIZE_UNKNOWN;
    return static_cast<uint32_t>(size.QuadPart);
}

void* PL_MapFile(PL_FileHandle file, bool writable, size_t* length) {
    HANDLE handle = m_plHandle(file);
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle, &size) || size.QuadPart <= 0) return nullptr;
    HANDLE mapping = CreateFileMappingW(handle, nullptr, writable ? PAGE_READWRITE : PAGE_READONLY, 0, 0, nullptr);
    if (!mapping) return nullptr;
    // The view keeps the mapping for as long as it lasts.
    void* view = MapViewOfFile(mapping, writable ? FILE_MAP_WRITE : FILE_MAP_READ, 0, 0, 0);
    CloseHandle(mapping);
    if (!view) return nullptr;
    if (length) *length = static_cast<size_t>(size.QuadPart);
    return view;
}

void PL_UnmapFile(void* view, size_t) {
    if (view) UnmapViewOfFile(view);
}
