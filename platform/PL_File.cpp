/*
 * Opens, reads, writes, seeks and maps files through POSIX calls on plain descriptors. PL_OpenFile
 * turns access and disposition into open flags, locks the file and only then empties it; the
 * descriptor it returns serves the other calls, and closing it gives up the lock. Reads, writes
 * and seeks share that descriptor's one position.
 */
#include "platform/PL_File.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {
// With neither bit set the file opens for reading.
int m_plOpenFlags(uint32_t access) {
    bool read = (access & PL_FILE_READ) != 0;
    bool write = (access & PL_FILE_WRITE) != 0;
    if (read && write) return O_RDWR;
    return write ? O_WRONLY : O_RDONLY;
}

// Both emptying dispositions leave out O_TRUNC, which would act before the lock is held;
// PL_OpenFile empties with ftruncate. O_EXCL makes PL_CREATE_NEW fail when the name exists.
bool m_plCreationFlags(uint32_t disposition, int* flags) {
    switch (disposition) {
        case PL_CREATE_NEW: *flags = O_CREAT | O_EXCL; return true;
        case PL_CREATE_ALWAYS:
        case PL_OPEN_ALWAYS: *flags = O_CREAT; return true;
        case PL_OPEN_EXISTING:
        case PL_TRUNCATE_EXISTING: *flags = 0; return true;
        default: return false;
    }
}
}  // namespace

PL_FileHandle PL_OpenFile(const char* path, uint32_t access, uint32_t disposition) {
    int creation = 0;
    if (!path || !m_plCreationFlags(disposition, &creation)) return PL_INVALID_FILE;
    std::string native(path);
    for (char& c : native)
        if (c == '\\') c = '/';
    int fd;
    do {
        fd = open(native.c_str(), m_plOpenFlags(access) | creation | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return PL_INVALID_FILE;
    struct stat info;
    // The lock is tried last and never waited for. It belongs to this one open, so a second open
    // is refused even within the same process.
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode) || flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return PL_INVALID_FILE;
    }
    // Emptying waits for the lock, so a refused open never destroys another opener's file.
    bool empty = disposition == PL_CREATE_ALWAYS || disposition == PL_TRUNCATE_EXISTING;
    if (empty && ftruncate(fd, 0) != 0) {
        close(fd);
        return PL_INVALID_FILE;
    }
    return fd;
}

bool PL_CloseFile(PL_FileHandle file) { return file >= 0 && close(file) == 0; }

// A read may bring less than asked, so it repeats: asking for 10 bytes with 6 left gets 6, then 0,
// and returns 6. After a failure partway the position has already moved.
int64_t PL_ReadFile(PL_FileHandle file, void* buffer, uint32_t count) {
    uint8_t* at = static_cast<uint8_t*>(buffer);
    int64_t total = 0;
    while (total < count) {
        ssize_t got = read(file, at + total, static_cast<size_t>(count - total));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        total += got;
    }
    return total;
}

bool PL_WriteFile(PL_FileHandle file, const void* buffer, uint32_t count) {
    const uint8_t* at = static_cast<const uint8_t*>(buffer);
    uint32_t done = 0;
    while (done < count) {
        ssize_t put = write(file, at + done, static_cast<size_t>(count - done));
        if (put < 0 && errno == EINTR) continue;
        // Zero counts as failure, or the loop might never end. Bytes written before a failure stay
        // in the file.
        if (put <= 0) return false;
        done += static_cast<uint32_t>(put);
    }
    return true;
}

bool PL_SeekFile(PL_FileHandle file, int32_t distance, uint32_t origin, uint32_t* position) {
    off_t base;
    switch (origin) {
        case PL_SEEK_BEGIN: base = 0; break;
        case PL_SEEK_CURRENT: base = lseek(file, 0, SEEK_CUR); break;
        case PL_SEEK_END: {
            struct stat info;
            // The size comes from fstat because seeking to the end would move the position before
            // the target is checked.
            base = fstat(file, &info) == 0 ? info.st_size : -1;
            break;
        }
        default: return false;
    }
    if (base < 0) return false;
    // Computed in 64 bits and checked before the move: from 10, a distance of -11 gives -1 and is
    // refused.
    int64_t target = static_cast<int64_t>(base) + distance;
    if (target < 0 || target > 0xFFFFFFFEll) return false;
    if (lseek(file, static_cast<off_t>(target), SEEK_SET) < 0) return false;
    if (position) *position = static_cast<uint32_t>(target);
    return true;
}

uint32_t PL_GetFileSize(PL_FileHandle file) {
    struct stat info;
    if (fstat(file, &info) != 0) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(static_cast<uint64_t>(info.st_size) & 0xFFFFFFFFu);
}

void* PL_MapFile(PL_FileHandle file, bool writable, size_t* length) {
    struct stat info;
    if (fstat(file, &info) != 0 || info.st_size <= 0) return nullptr;
    size_t size = static_cast<size_t>(info.st_size);
    int protection = writable ? PROT_READ | PROT_WRITE : PROT_READ;
    // MAP_SHARED carries writes through the view into the file. The view outlives the descriptor,
    // so it needs its own PL_UnmapFile with the length given here.
    void* view = mmap(nullptr, size, protection, MAP_SHARED, file, 0);
    if (view == MAP_FAILED) return nullptr;
    if (length) *length = size;
    return view;
}

void PL_UnmapFile(void* view, size_t length) {
    if (view) munmap(view, length);
}
