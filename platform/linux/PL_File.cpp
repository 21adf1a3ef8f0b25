/*
 * Opens, reads, writes, maps, renames and lists files through Linux system calls. Opens go through
 * m_plOpen, which refuses anything but a regular file, notes the file in a process-wide list,
 * locks it and only then empties it. Closing takes the entry off the list, so a handle must go
 * back through PL_CloseFile, and a stream through PL_CloseTextFile. Recorded failures are kept per
 * thread, and a success does not clear them, so PL_GetFileError has meaning only right after a
 * failure. PL_WriteFile, PL_SyncFile and both renames first ask whether an injected fault is due.
 */
#include "platform/PL_File.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "platform/PL_FileFaults.h"

namespace {
thread_local int m_lastErrno = 0;
thread_local bool m_lastNotRegular = false;

// Every open file: within this process a second open of one is refused, whatever the locks say.
struct OpenFile {
    int fd;
    dev_t device;
    ino_t inode;
};
std::mutex m_opensLock;
std::vector<OpenFile> m_opens;

// False when the file is open in this process already.
bool m_plNoteOpen(int fd, const struct stat& info) {
    std::lock_guard<std::mutex> hold(m_opensLock);
    // Device and inode identify the file itself, so a second path to it, such as a hard link, is
    // refused too.
    for (const OpenFile& open : m_opens)
        if (open.device == info.st_dev && open.inode == info.st_ino) return false;
    m_opens.push_back(OpenFile{fd, info.st_dev, info.st_ino});
    return true;
}

void m_plForgetOpen(int fd) {
    std::lock_guard<std::mutex> hold(m_opensLock);
    for (size_t i = 0; i < m_opens.size(); ++i)
        if (m_opens[i].fd == fd) {
            m_opens.erase(m_opens.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

// An open file description lock over the whole file. A write lock needs the file open for
// writing, so an account that may only read a file can only share it: it never keeps the
// file's readers out. The lock lasts as long as the open does.
bool m_plLock(int fd, bool readOnly) {
    struct flock lock {};
    // The lock is asked for without waiting: a conflict fails at once, and m_plOpen reports it as
    // in use.
    lock.l_type = readOnly ? F_RDLCK : F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
    // A file system that keeps no locks (a network share without its lock service): the file
    // opens unlocked, as every other program opens it there.
    if (errno == ENOLCK || errno == EINVAL) return true;
    // Some systems answer a conflict with EACCES: it is a lock all the same, not a permission.
    if (errno == EACCES) errno = EWOULDBLOCK;
    return false;
}

// Returns false so that callers can fail in one expression. It also clears the not-regular mark,
// so a caller that wants the mark must set it afterwards.
bool m_plFail(int error) {
    m_lastErrno = error;
    m_lastNotRegular = false;
    return false;
}

bool m_plFailWithErrno() { return m_plFail(errno); }

// The path must not be null, as it goes straight into a string. Every backslash becomes a slash,
// so "save\a.dat" opens "save/a.dat".
std::string m_plNative(const char* path) {
    std::string native(path);
    for (char& c : native)
        if (c == '\\') c = '/';
    return native;
}

// An injected fault looks like a failed write, with errno set and -1 returned, so PL_WriteFile
// handles both in the same way.
ssize_t m_plWrite(int file, const uint8_t* at, size_t count) {
    if (const int fault = PL_DueWriteFault(count)) {
        errno = fault;
        return -1;
    }
    return write(file, at, count);
}
int m_plOpenFlags(uint32_t access) {
    bool read = (access & PL_FILE_READ) != 0;
    bool write = (access & PL_FILE_WRITE) != 0;
    if (read && write) return O_RDWR;
    // Access with neither flag opens for reading, which agrees with the shared lock m_plOpen then
    // takes.
    return write ? O_WRONLY : O_RDONLY;
}

bool m_plCreationFlags(uint32_t disposition, int* flags) {
    switch (disposition) {
        case PL_CREATE_NEW: *flags = O_CREAT | O_EXCL; return true;
        case PL_CREATE_ALWAYS:
        // No O_TRUNC here for PL_CREATE_ALWAYS: m_plOpen empties the file itself once it holds the
        // lock.
        case PL_OPEN_ALWAYS: *flags = O_CREAT; return true;
        case PL_OPEN_EXISTING:
        case PL_TRUNCATE_EXISTING: *flags = 0; return true;
        default: return false;
    }
}
}  // namespace

PL_FileError PL_GetFileError() {
    // The mark outranks errno, since a refused folder or device may have opened without any error.
    // EBUSY, a second open within this process, has no case of its own and comes out as
    // PL_FILE_FAILED; only the text tells it apart.
    if (m_lastNotRegular) return PL_FILE_NOT_REGULAR;
    switch (m_lastErrno) {
        case 0: return PL_FILE_NO_ERROR;
        case ENOENT: return PL_FILE_MISSING;
        case EISDIR: return PL_FILE_NOT_REGULAR;
        case EACCES:
        case EPERM:
        case EROFS: return PL_FILE_DENIED;
        case EWOULDBLOCK: return PL_FILE_IN_USE;
        case EEXIST: return PL_FILE_EXISTS;
        default: return PL_FILE_FAILED;
    }
}

const char* PL_GetFileErrorText() {
    if (m_lastNotRegular) return "not a regular file";
    if (m_lastErrno == EWOULDBLOCK) return "in use by another program";
    if (m_lastErrno == EBUSY) return "open already";
    return strerror(m_lastErrno);
}

namespace {
// extra: more open flags (O_NOFOLLOW).
PL_FileHandle m_plOpen(const char* path, uint32_t access, uint32_t disposition, int extra) {
    int creation = 0;
    if (!path || !m_plCreationFlags(disposition, &creation)) {
        m_plFail(EINVAL);
        return PL_INVALID_FILE;
    }
    const std::string native = m_plNative(path);
    // Without blocking: opening a FIFO would wait for a writer, a device for its hardware.
    int fd;
    do {
        fd = open(native.c_str(), m_plOpenFlags(access) | creation | extra | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        m_plFailWithErrno();
        // A FIFO that nobody reads, or a device file without its device.
        m_lastNotRegular = errno == ENXIO;
        return PL_INVALID_FILE;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        m_plFailWithErrno();
        // Set after the failure is recorded, because recording clears it.
        m_lastNotRegular = true;
        close(fd);
        return PL_INVALID_FILE;
    }
    if (!m_plNoteOpen(fd, info)) {
        m_plFail(EBUSY);
        close(fd);
        return PL_INVALID_FILE;
    }
    // Readers share across programs (every player reads one installed archive); a writer is alone.
    // Emptying waits for the lock, so a refused open never destroys another opener's file.
    const bool empty = disposition == PL_CREATE_ALWAYS || disposition == PL_TRUNCATE_EXISTING;
    if (!m_plLock(fd, (access & PL_FILE_WRITE) == 0) || (empty && ftruncate(fd, 0) != 0)) {
        // The error is recorded first, as closing could overwrite errno. The entry leaves the list
        // before the descriptor is closed: once closed, its number may be given to another
        // thread's open, whose entry would then be removed instead.
        m_plFailWithErrno();
        m_plForgetOpen(fd);
        close(fd);
        return PL_INVALID_FILE;
    }
    // Non-blocking mode served only to get past the open; the handle goes out in ordinary blocking
    // mode.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool m_plIsLink(const char* path) {
    struct stat info;
    return lstat(m_plNative(path).c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}
}  // namespace

PL_FileHandle PL_OpenFile(const char* path, uint32_t access, uint32_t disposition) {
    return m_plOpen(path, access, disposition, 0);
}

FILE* PL_CreateTextFile(const char* path, bool* replacedLink) {
    if (replacedLink) *replacedLink = false;
    PL_FileHandle file = m_plOpen(path, PL_FILE_WRITE, PL_CREATE_ALWAYS, O_NOFOLLOW);
    // With O_NOFOLLOW a link as the last part of the path gives ELOOP, but so does a loop among
    // the folders before it. The link check keeps the removal to the first case.
    if (file == PL_INVALID_FILE && m_lastErrno == ELOOP && m_plIsLink(path) && PL_RemoveFile(path)) {
        // Only the link goes; a new one laid in its place meanwhile fails the exclusive create.
        file = m_plOpen(path, PL_FILE_WRITE, PL_CREATE_NEW, O_NOFOLLOW);
        if (replacedLink) *replacedLink = file != PL_INVALID_FILE;
    }
    if (file == PL_INVALID_FILE) return nullptr;
    FILE* stream = fdopen(file, "w");
    // When fdopen fails the descriptor is still ours to close; when it succeeds the stream owns
    // it.
    if (!stream) PL_CloseFile(file);
    return stream;
}

// Tries up to 100 names made of the stem and PL_UNIQUE_LETTERS characters, and leaves the one it
// created in name. Only a name already taken leads to another try; any other failure, such as a
// missing folder, returns at once. The counter goes on from call to call, so calls within the same
// second start from different values.
PL_FileHandle PL_CreateUniqueFile(const char* stem, char* name, size_t size) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    static uint32_t counter = 0;
    uint32_t seed = uint32_t(getpid()) * 2654435761u ^ uint32_t(time(nullptr));
    for (int attempt = 0; attempt < 100; ++attempt) {
        uint32_t mix = (seed + ++counter * 40503u) * 2246822519u;
        char letters[PL_UNIQUE_LETTERS + 1];
        // Takes base 36 digits, the lowest first: a mix of 75 gives 75 % 36 = 3, "d", then 75 / 36
        // = 2, "c", and "a" for the rest.
        for (int i = 0; i < PL_UNIQUE_LETTERS; ++i, mix /= 36) letters[i] = kLetters[mix % 36];
        letters[PL_UNIQUE_LETTERS] = '\0';
        const int length = std::snprintf(name, size, "%s%s", stem, letters);
        if (length < 0 || size_t(length) >= size) {
            m_plFail(ENAMETOOLONG);
            return PL_INVALID_FILE;
        }
        // Exclusive and never through a link: whatever has the name already is left alone.
        PL_FileHandle file = m_plOpen(name, PL_FILE_WRITE, PL_CREATE_NEW, O_NOFOLLOW);
        if (file != PL_INVALID_FILE || (m_lastErrno != EEXIST && m_lastErrno != ELOOP)) return file;
    }
    return PL_INVALID_FILE;
}

// Visits the entries in the order the system lists them, without entering subfolders. The name
// belongs to the listing, so a visitor that needs it later must copy it.
bool PL_ListFolder(const char* folder, void (*visit)(const char* name, bool regular, void* context), void* context) {
    DIR* listing = opendir(m_plNative(folder).c_str());
    if (!listing) return m_plFailWithErrno();
    while (const dirent* entry = readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        struct stat info;
        // Links are not followed: a link to a regular file is reported as not regular, and so is
        // an entry that vanished since it was listed.
        const bool regular = fstatat(dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                             S_ISREG(info.st_mode);
        visit(entry->d_name, regular, context);
    }
    closedir(listing);
    return true;
}

void PL_CloseTextFile(FILE* stream) {
    if (!stream) return;
    // The descriptor number has to be read and forgotten while the stream still exists; fclose
    // frees both.
    m_plForgetOpen(fileno(stream));
    std::fclose(stream);
}

bool PL_CloseFile(PL_FileHandle file) {
    if (file < 0) return false;
    m_plForgetOpen(file);
    return close(file) == 0 || m_plFailWithErrno();
}

bool PL_SyncFile(PL_FileHandle file) {
    if (const int fault = PL_DueFileFault(PL_FAULT_SYNC)) return m_plFail(fault);
    return fsync(file) == 0 || m_plFailWithErrno();
}

bool PL_RenameFile(const char* from, const char* to) {
    if (const int fault = PL_DueFileFault(PL_FAULT_RENAME)) return m_plFail(fault);
    return rename(m_plNative(from).c_str(), m_plNative(to).c_str()) == 0 || m_plFailWithErrno();
}

bool PL_RenameToNewName(const char* from, const char* to) {
    if (const int fault = PL_DueFileFault(PL_FAULT_RENAME)) return m_plFail(fault);
    const std::string source = m_plNative(from), target = m_plNative(to);
    // The kernel checks the name and renames in one step, so an existing target is never replaced
    // here. EINVAL or ENOSYS means the flag or the call is not supported, and only then does the
    // fallback run.
    if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return m_plFailWithErrno();
    // A file system without the flag: the name is checked first.
    struct stat info;
    if (lstat(target.c_str(), &info) == 0) return m_plFail(EEXIST);
    return rename(source.c_str(), target.c_str()) == 0 || m_plFailWithErrno();
}

bool PL_RemoveFile(const char* path) { return unlink(m_plNative(path).c_str()) == 0 || m_plFailWithErrno(); }

// Looks at the name itself, so a link counts as existing even when its target is gone.
bool PL_FileExists(const char* path) {
    struct stat info;
    return lstat(m_plNative(path).c_str(), &info) == 0;
}

// Writes the path a link finally leads to, with its folder made absolute; false when the path is
// no link or leads to something other than a regular file. The last file may be missing, but its
// folder must exist for realpath.
bool PL_GetLinkTarget(const char* path, char* out, size_t size) {
    std::string at = m_plNative(path);
    bool linked = false;
    // Link by link, so a link whose file was just moved aside still leads to where it stood.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info;
        if (lstat(at.c_str(), &info) != 0) {
            if (!linked || errno != ENOENT) return false;
            break;
        }
        if (!S_ISLNK(info.st_mode)) {
            if (!S_ISREG(info.st_mode)) return false;
            break;
        }
        char target[4096];
        ssize_t length = readlink(at.c_str(), target, sizeof target - 1);
        if (length <= 0) return false;
        target[length] = '\0';
        const size_t slash = at.rfind('/');
        // A relative target counts from the link's own folder: "save/a.dat" pointing to
        // "../b/x.dat" becomes "save/../b/x.dat", and realpath later resolves the dots.
        at = target[0] == '/' || slash == std::string::npos ? std::string(target) : at.substr(0, slash + 1) + target;
        linked = true;
    }
    if (!linked) return false;
    const size_t slash = at.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : at.substr(0, slash);
    char* real = realpath(folder.c_str(), nullptr);
    if (!real) return false;
    int length = std::snprintf(out, size, "%s/%s", real, at.c_str() + (slash == std::string::npos ? 0 : slash + 1));
    std::free(real);
    // snprintf returns the length it needed, so a result cut short by a small buffer is reported
    // as false.
    return length >= 0 && static_cast<size_t>(length) < size;
}

// Syncs the folder rather than the file, because a new or renamed entry is stored there.
// "save/a.dat" syncs "save", "a.dat" syncs "." and "/a.dat" syncs "/".
bool PL_SyncFolderOf(const char* path) {
    std::string folder = m_plNative(path);
    size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return m_plFailWithErrno();
    bool synced = fsync(fd) == 0 || m_plFailWithErrno();
    close(fd);
    return synced;
}

// Fills closed standard descriptors with /dev/null. Otherwise the next file opened could get
// number 1 or 2 and receive whatever the program prints.
void PL_OpenStandardFiles() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number: this one.
        int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) close(opened);
    }
    errno = 0;
}

// Goes on after short reads until count bytes or the end of the file. With 60 bytes left and a
// count of 100 it returns 60; an error returns -1 even if some bytes had arrived.
int64_t PL_ReadFile(PL_FileHandle file, void* buffer, uint32_t count) {
    uint8_t* at = static_cast<uint8_t*>(buffer);
    int64_t total = 0;
    while (total < count) {
        ssize_t got = read(file, at + total, static_cast<size_t>(count - total));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            m_plFailWithErrno();
            return -1;
        }
        if (got == 0) break;
        total += got;
    }
    return total;
}

bool PL_WriteFile(PL_FileHandle file, const void* buffer, uint32_t count) {
    const uint8_t* at = static_cast<const uint8_t*>(buffer);
    uint32_t done = 0;
    while (done < count) {
        ssize_t put = m_plWrite(file, at + done, static_cast<size_t>(count - done));
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return m_plFailWithErrno();
        // A write that takes nothing is treated as a full disk, otherwise the loop could repeat
        // forever.
        if (put == 0) return m_plFail(ENOSPC);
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
            base = fstat(file, &info) == 0 ? info.st_size : -1;
            break;
        }
        default: return false;
    }
    if (base < 0) return false;
    int64_t target = static_cast<int64_t>(base) + distance;
    // The sum is made in 64 bits so it cannot wrap, and it is checked before anything moves. In a
    // file of 100 bytes, -30 from the end gives 70, while -130 gives -30 and is refused with the
    // position unchanged.
    if (target < 0 || target > 0xFFFFFFFEll) return false;
    if (lseek(file, static_cast<off_t>(target), SEEK_SET) < 0) return false;
    if (position) *position = static_cast<uint32_t>(target);
    return true;
}

uint32_t PL_GetFileSize(PL_FileHandle file) {
    struct stat info;
    if (fstat(file, &info) != 0 || info.st_size < 0) return PL_FILE_SIZE_UNKNOWN;
    // A size that does not fit is never taken for a small one.
    if (static_cast<uint64_t>(info.st_size) >= PL_FILE_SIZE_UNKNOWN) return PL_FILE_SIZE_UNKNOWN;
    return static_cast<uint32_t>(info.st_size);
}

// An empty file gives null, since mmap refuses a length of zero. A writable view is shared with
// the file, so changes reach it, and the handle must be open for both reading and writing. Keep
// the length for PL_UnmapFile.
void* PL_MapFile(PL_FileHandle file, bool writable, size_t* length) {
    struct stat info;
    if (fstat(file, &info) != 0 || info.st_size <= 0) return nullptr;
    size_t size = static_cast<size_t>(info.st_size);
    int protection = writable ? PROT_READ | PROT_WRITE : PROT_READ;
    void* view = mmap(nullptr, size, protection, MAP_SHARED, file, 0);
    if (view == MAP_FAILED) return nullptr;
    if (length) *length = size;
    return view;
}

void PL_UnmapFile(void* view, size_t length) {
    if (view) munmap(view, length);
}
