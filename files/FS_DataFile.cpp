/*
 * Serves packed files from archives laid out as a header, a directory of fixed-size entries and
 * the contents. FD_Startup opens and checks the main archive and has to succeed before scales or
 * files can be opened. A larger scale is noted by FD_FindScaled, summed in the background after
 * FD_BeginScaleCheck and taken into use by FD_OpenFoundScale, or opened in one go by
 * FD_StartupScaled. An opened file is an object in a slot table and its handle is the slot's
 * address; FD_MapFile reads the contents into memory. FD_Shutdown closes leftover files before the
 * archives they point into.
 */
#include "files/FS_DataFile.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/Log.h"
#include "core/Mem.h"
#include "core/Result.h"
#include "files/FS_Main.h"
#include "platform/PL_File.h"
#include "platform/PL_Task.h"

struct DataFile {
    const char* name;  // into the directory: the stored path after its last backslash
    int32_t archive;   // index into the archives: the scale less one
    uint8_t* buffer;
    int32_t entry;
    int32_t slot;
    int32_t windowStart;
    int32_t filePosition;
};

namespace {
// The header holds the id at bytes 0 to 2, the version at 3 to 6, the checksum at 7 to 10 and the
// entry count at 11 to 14. An entry is a 101-byte path, then its offset and size of 4 bytes each:
// 101 + 4 + 4 = 109.
enum {
    FD_HEADER_SIZE = 66,
    FD_ID_SIZE = 3,
    FD_VERSION_OFFSET = 3,
    FD_VERSION_SIZE = 4,
    FD_CHECKSUM_OFFSET = 7,
    FD_COUNT_OFFSET = 11,
    FD_ENTRY_SIZE = 109,
    FD_PATH_SIZE = 101,
    FD_ENTRY_OFFSET_AT = 101,
    FD_ENTRY_SIZE_AT = 105,
    FD_KEY_LENGTH = 100,
    FD_SLOT_COUNT = 1000,
    FD_CHECKSUM_CHUNK = 16384,
};
const char FD_ID[] = "fd";
const char FD_VERSION[] = "1.0";

const size_t kWhySize = FD_FOLDER_LENGTH + 160;

// The main archive and, where they were found whole, its pictures at larger scales.
struct Archive {
    char path[FD_FOLDER_LENGTH + 1];  // a larger set's, found but not yet opened ("" when none)
    FileHandle file;
    uint32_t fileSize;
    uint8_t header[FD_HEADER_SIZE];
    uint8_t* directory;
    int32_t entryCount;
    bool open;
    // A larger set's file is opened when its scale is first chosen and its bytes are summed by
    // a task on another thread, which writes only the header, the verdict and why.
    bool checking;
    PL_Task task;
    bool sound;
    char why[kWhySize];
};
Archive m_archives[FD_LARGEST_SCALE];
Archive& m_main = m_archives[0];
bool m_started = false;
int32_t m_openCount = 0;
// Why the last archive checked was refused: in full, and in a few words.
char m_why[kWhySize];
char m_reason[200];
// Handles are addresses of these slots, so the table must stay put, and a slot goes null when its
// file closes.
DataFile* m_slots[FD_SLOT_COUNT];
char m_folder[FD_FOLDER_LENGTH + 1];
bool m_folderKept = true;

int32_t m_fdReadInt32(const uint8_t* at) {
    // Put together byte by byte, so the little-endian fields read the same on any processor: 2A 01
    // 00 00 gives 42 + 256 = 298.
    uint32_t value = static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                     static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
    int32_t result;
    memcpy(&result, &value, sizeof result);
    return result;
}

const uint8_t* m_fdEntry(const Archive& a, int32_t index) {
    return a.directory + static_cast<size_t>(index) * FD_ENTRY_SIZE;
}
const char* m_fdEntryPath(const Archive& a, int32_t index) {
    return reinterpret_cast<const char*>(m_fdEntry(a, index));
}
int32_t m_fdEntryOffset(const Archive& a, int32_t index) {
    return m_fdReadInt32(m_fdEntry(a, index) + FD_ENTRY_OFFSET_AT);
}
int32_t m_fdEntrySize(const Archive& a, int32_t index) { return m_fdReadInt32(m_fdEntry(a, index) + FD_ENTRY_SIZE_AT); }

void m_fdCloseArchive(Archive& a) {
    // The task reads through this file and writes into this archive, so it has to end before
    // either is let go.
    if (a.task) PL_FinishTask(a.task);
    a.task = 0;
    a.checking = false;
    FS_CloseFile(a.file);
    if (a.directory) MEM_FREE(a.directory);
    a.directory = nullptr;
    a.entryCount = 0;
    a.open = false;
}

bool m_fdRefuse(char* why, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool m_fdRefuse(char* why, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(why, kWhySize, format, args);
    va_end(args);
    return false;
}

// The sum of every byte after the header as signed bytes; unreadable bytes count as 0.
uint32_t m_fdChecksum(Archive& a, uint32_t fileSize) {
    uint32_t sum = 0;
    if (FS_SeekFile(a.file, FD_HEADER_SIZE, FS_SEEK_BEGIN) != RESULT_OK) return sum;
    int8_t chunk[FD_CHECKSUM_CHUNK];
    // The caller has made sure fileSize is at least the header's 66 bytes, or this subtraction
    // would wrap. A file of 40000 bytes leaves 39934, read as 16384, 16384 and 7166.
    for (uint32_t left = fileSize - FD_HEADER_SIZE; left > 0;) {
        uint32_t count = left < sizeof chunk ? left : static_cast<uint32_t>(sizeof chunk);
        memset(chunk, 0, count);
        if (FS_ReadFile(a.file, chunk, count) != RESULT_OK) break;
        // The cast through int32_t keeps the sign: a byte FF adds -1, so 01 FF 02 sums to 2,
        // modulo 2^32.
        for (uint32_t i = 0; i < count; ++i) sum += static_cast<uint32_t>(static_cast<int32_t>(chunk[i]));
        left -= count;
    }
    return sum;
}

// Each check leaves its reason in a.why. Touches nothing but a and its file, so any thread may run it.
bool m_fdCheckHeader(Archive& a) {
    const uint32_t fileSize = a.fileSize;
    memset(a.header, 0, sizeof a.header);
    // The sizes of 4 GiB or more, and none that could not be told: no archive is that big.
    if (fileSize == 0xFFFFFFFFu) return m_fdRefuse(a.why, "invalid header: file of 4 GiB or more");
    if (fileSize < FD_HEADER_SIZE || FS_ReadFile(a.file, a.header, FD_HEADER_SIZE) != RESULT_OK)
        return m_fdRefuse(a.why, "invalid header: file of %u bytes", fileSize);
    const char* id = reinterpret_cast<const char*>(a.header);
    // Three bytes are compared, so the terminator after the two letters has to match as well.
    if (strncmp(id, FD_ID, FD_ID_SIZE) != 0) return m_fdRefuse(a.why, "invalid id: %.*s", FD_ID_SIZE, id);
    const char* version = reinterpret_cast<const char*>(a.header + FD_VERSION_OFFSET);
    if (strncmp(version, FD_VERSION, FD_VERSION_SIZE) != 0)
        return m_fdRefuse(a.why, "invalid version, file:%.*s, system:%s", FD_VERSION_SIZE, version, FD_VERSION);
    // Comes after the cheap checks because it reads the whole file; it also moves the file
    // position, which is why m_fdReadDirectory seeks back to the header's end.
    if (m_fdChecksum(a, fileSize) != static_cast<uint32_t>(m_fdReadInt32(a.header + FD_CHECKSUM_OFFSET)))
        return m_fdRefuse(a.why, "error in file");
    return true;
}

bool m_fdReadDirectory(Archive& a, uint32_t fileSize) {
    int32_t count = m_fdReadInt32(a.header + FD_COUNT_OFFSET);
    // Worked out in 64 bits, as a large count times 109 would overflow an int32_t. Two entries
    // need 66 + 218 = 284 bytes, so a shorter file is refused before anything is allocated.
    if (count < 0 || FD_HEADER_SIZE + static_cast<int64_t>(count) * FD_ENTRY_SIZE > fileSize)
        return m_fdRefuse(m_why, "invalid entry count: %d", count);
    size_t bytes = static_cast<size_t>(count) * FD_ENTRY_SIZE;
    a.directory = static_cast<uint8_t*>(MEM_ALLOC(bytes));
    if (!a.directory) return m_fdRefuse(m_why, "unable to allocate the directory of %d entries", count);
    a.entryCount = count;
    memset(a.directory, 0, bytes);
    if (FS_SeekFile(a.file, FD_HEADER_SIZE, FS_SEEK_BEGIN) != RESULT_OK ||
        (bytes > 0 && FS_ReadFile(a.file, a.directory, static_cast<uint32_t>(bytes)) != RESULT_OK))
        return m_fdRefuse(m_why, "unable to read the directory");
    // Lookups and maps trust these fields from here on.
    for (int32_t i = 0; i < count; ++i) {
        if (!memchr(m_fdEntry(a, i), 0, FD_PATH_SIZE))
            return m_fdRefuse(m_why, "invalid entry %d: path not terminated", i);
        int32_t offset = m_fdEntryOffset(a, i);
        int32_t size = m_fdEntrySize(a, i);
        // The sum needs 64 bits too: offset 2000000000 and size 1000000000 each fit an int32_t,
        // their sum does not.
        if (offset < 0 || size < 0 || static_cast<int64_t>(offset) + size > fileSize)
            return m_fdRefuse(m_why, "invalid entry %d \"%s\": offset %d size %d outside the file", i,
                              m_fdEntryPath(a, i), offset, size);
    }
    return true;
}

// Opens one archive's file; false with the reason in m_why.
bool m_fdOpenArchiveFile(Archive& a, const char* archivePath, bool* missing) {
    if (missing) *missing = false;
    if (FS_OpenFile(archivePath, &a.file, FS_ACCESS_READ, FS_OPEN_EXISTING) != RESULT_OK) {
        // Set for every failure to open, a file in use included, not only for one that is absent.
        if (missing) *missing = true;
        switch (FS_GetLastError()) {
            case FS_ERROR_MISSING: snprintf(m_reason, sizeof m_reason, "missing"); break;
            case FS_ERROR_IN_USE: snprintf(m_reason, sizeof m_reason, "in use by another program"); break;
            default: snprintf(m_reason, sizeof m_reason, "not opened (%s)", FS_GetLastErrorText()); break;
        }
        return m_fdRefuse(m_why, "unable to open FD file:\"%s\"", archivePath ? archivePath : "");
    }
    a.fileSize = FS_GetFileSize(a.file);
    return true;
}

// Runs on the task's thread or the caller's. It keeps to the archive's own fields, so filling
// m_why and allocating the directory are left to m_fdFinishOpen on the calling thread.
void m_fdCheckContent(void* archive) {
    Archive& a = *static_cast<Archive*>(archive);
    a.sound = m_fdCheckHeader(a);
}

// After the content's check: the directory, read here, as it is allocated.
bool m_fdFinishOpen(Archive& a) {
    if (!a.sound) snprintf(m_why, sizeof m_why, "%s", a.why);
    if (!a.sound || !m_fdReadDirectory(a, a.fileSize)) {
        snprintf(m_reason, sizeof m_reason, "damaged (%.160s)", m_why);
        m_fdCloseArchive(a);
        return false;
    }
    a.open = true;
    return true;
}

// Opens and checks one archive at once; false with the reason in m_why.
bool m_fdOpenArchive(Archive& a, const char* archivePath, bool* missing = nullptr) {
    if (!m_fdOpenArchiveFile(a, archivePath, missing)) return false;
    m_fdCheckContent(&a);
    return m_fdFinishOpen(a);
}

void m_fdTellRefusal(int32_t scale) {
    LOG_Write(LOG_WARNING | LOG_FILE, "pictures for large screens not used: %s %s\n", FD_GetArtSetArchive(scale),
              m_reason);
}

// Its file opened here, its bytes summed by a task (here, when no thread is to be had). A file
// that cannot be opened is told at once and its set not offered again.
int32_t m_fdBeginCheck(Archive& a, int32_t scale) {
    bool missing = false;
    if (!m_fdOpenArchiveFile(a, a.path, &missing)) {
        m_fdTellRefusal(scale);
        a.path[0] = '\0';
        return missing ? RESULT_NOT_OPENED : RESULT_FAILED;
    }
    a.checking = true;
    a.task = PL_StartTask(m_fdCheckContent, &a);
    if (!a.task) m_fdCheckContent(&a);
    return RESULT_OK;
}

int32_t m_fdFindEntry(const Archive& a, const char* name) {
    // The key starts at a backslash so it only matches whole path components; longer names are cut.
    char key[FD_KEY_LENGTH];
    size_t keyLength = 0;
    // The name pic.png becomes \pic.png, which matches the end of \art\pic.png but not of
    // \art\epic.png. Stored paths therefore need a backslash before the part asked for.
    if (name[0] != '\\') key[keyLength++] = '\\';
    for (const char* c = name; *c && keyLength < FD_KEY_LENGTH; ++c) key[keyLength++] = *c;
    for (int32_t i = 0; i < a.entryCount; ++i) {
        const char* path = m_fdEntryPath(a, i);
        size_t length = strlen(path);
        if (length < keyLength) continue;
        // The comparison is exact in case, and the first entry in directory order wins when
        // several paths end alike.
        if (memcmp(path + length - keyLength, key, keyLength) == 0) return i;
    }
    return -1;
}

bool m_fdIsOpen(DataFileHandle handle) { return m_started && handle && *handle; }

// Up to and with the last separator. A path the system could open is never too long for it.
void m_fdKeepFolder(const char* archivePath) {
    // For data/main.fd the last slash is at index 4, so length becomes 5 and data/ is kept; a bare
    // file name leaves the folder empty.
    size_t length = 0;
    for (size_t i = 0; archivePath[i]; ++i)
        if (archivePath[i] == '/' || archivePath[i] == '\\') length = i + 1;
    // A folder too long to keep is dropped whole, and FD_GetLoosePath then fails instead of
    // building a path from part of it.
    m_folderKept = length <= FD_FOLDER_LENGTH;
    if (!m_folderKept) length = 0;
    memcpy(m_folder, archivePath, length);
    m_folder[length] = '\0';
}

void m_fdReportOpenFiles() {
    if (m_openCount == 0) return;
    LOG_Write(LOG_ERROR | LOG_FILE, "open %s found\n", m_openCount == 1 ? "file" : "files");
    for (int32_t i = 0; i < FD_SLOT_COUNT; ++i) {
        if (!m_slots[i]) continue;
        LOG_Write(LOG_MESSAGE | LOG_FILE, "%d) file \"%s\" from \"%s\"\n", i, m_slots[i]->name,
                  FS_GetFileName(m_archives[m_slots[i]->archive].file));
        // FD_CloseFile nulls the handle it gets by reference, so it is given a local one. It also
        // needs m_started still true, or the slot would not count as open and would stay filled.
        DataFileHandle handle = &m_slots[i];
        FD_CloseFile(handle);
    }
}
}  // namespace

int32_t FD_Startup(const char* archivePath) {
    if (m_started) return RESULT_OK;
    bool missing = false;
    if (!m_fdOpenArchive(m_main, archivePath, &missing)) {
        LOG_Write(LOG_ERROR | LOG_FILE, "%s\n", m_why);
        if (missing) {
            // On a line of its own, so a long path does not cut it off.
            LOG_Write(LOG_ERROR | LOG_FILE, "the reason: %s\n", FS_GetLastErrorText());
            return RESULT_NOT_OPENED;
        }
        return RESULT_FAILED;
    }
    LOG_Write(LOG_MESSAGE | LOG_FILE, "file \"%s\" loaded\n", archivePath);
    m_fdKeepFolder(archivePath);
    m_started = true;
    return RESULT_OK;
}

int32_t FD_StartupScaled(int32_t scale, const char* archivePath) {
    if (!m_started || scale < 2 || scale > FD_LARGEST_SCALE) return RESULT_FAILED;
    Archive& a = m_archives[scale - 1];
    if (a.open) return RESULT_OK;
    // Its file is open already: the check under way decides.
    if (a.checking) return FD_OpenFoundScale(scale);
    bool missing = false;
    if (!m_fdOpenArchive(a, archivePath, &missing)) return missing ? RESULT_NOT_OPENED : RESULT_FAILED;
    return RESULT_OK;
}

int32_t FD_FindScaled(int32_t scale, const char* archivePath) {
    if (!m_started || scale < 2 || scale > FD_LARGEST_SCALE || !archivePath) return RESULT_FAILED;
    Archive& a = m_archives[scale - 1];
    if (a.open) return RESULT_OK;
    if (strlen(archivePath) >= sizeof a.path) {
        m_fdRefuse(m_why, "path too long");
        return RESULT_FAILED;
    }
    if (!PL_FileExists(archivePath)) {
        m_fdRefuse(m_why, "unable to open FD file:\"%s\"", archivePath);
        return RESULT_NOT_OPENED;
    }
    strcpy(a.path, archivePath);
    return RESULT_OK;
}

// True while the sum is still being taken, so a caller can ask again later. False covers a scale
// not found, one already open, a file that would not open and a finished check, whose verdict
// FD_OpenFoundScale collects.
bool FD_BeginScaleCheck(int32_t scale) {
    if (!FD_IsScaleFound(scale) || m_archives[scale - 1].open) return false;
    Archive& a = m_archives[scale - 1];
    if (!a.checking && m_fdBeginCheck(a, scale) != RESULT_OK) return false;
    return !PL_IsTaskDone(a.task);
}

int32_t FD_OpenFoundScale(int32_t scale) {
    if (!FD_IsScaleFound(scale)) return RESULT_FAILED;
    Archive& a = m_archives[scale - 1];
    if (a.open) return RESULT_OK;
    if (!a.checking) {
        const int32_t begun = m_fdBeginCheck(a, scale);
        if (begun != RESULT_OK) return begun;
    }
    // Has to come before m_fdFinishOpen reads the verdict, because the task may still be writing
    // it.
    PL_FinishTask(a.task);
    a.task = 0;
    a.checking = false;
    // Emptied whatever the verdict: a set that passes is found through its open flag, and one that
    // fails is no longer offered, so its refusal is told once.
    a.path[0] = '\0';
    if (m_fdFinishOpen(a)) return RESULT_OK;
    m_fdTellRefusal(scale);
    return RESULT_FAILED;
}

bool FD_IsScaleFound(int32_t scale) {
    return m_started && scale >= 2 && scale <= FD_LARGEST_SCALE &&
           (m_archives[scale - 1].open || m_archives[scale - 1].path[0]);
}

const char* FD_GetRefusal() { return m_why; }
const char* FD_GetRefusalReason() { return m_reason; }

bool FD_HasScale(int32_t scale) {
    return m_started && scale >= 1 && scale <= FD_LARGEST_SCALE && m_archives[scale - 1].open;
}

void FD_Shutdown() {
    if (!m_started) return;
    // Comes first because closing a file needs m_started, and the report reads names that point
    // into the directories freed below.
    m_fdReportOpenFiles();
    for (Archive& a : m_archives) {
        // An archive still being checked is closed too, which waits for its task; its open flag is
        // not set yet.
        if (a.open || a.checking) m_fdCloseArchive(a);
        a.path[0] = '\0';
    }
    m_fdKeepFolder("");
    m_started = false;
}

int32_t FD_OpenFile(const char* name, DataFileHandle* handle) { return FD_OpenScaledFile(1, name, handle); }

int32_t FD_OpenScaledFile(int32_t scale, const char* name, DataFileHandle* handle) {
    if (!handle) return RESULT_FAILED;
    *handle = nullptr;
    if (!FD_HasScale(scale) || !name) return RESULT_FAILED;
    const Archive& a = m_archives[scale - 1];
    int32_t entry = m_fdFindEntry(a, name);
    if (entry < 0) return RESULT_FAILED;
    int32_t slot = 0;
    while (slot < FD_SLOT_COUNT && m_slots[slot]) ++slot;
    if (slot == FD_SLOT_COUNT) {
        LOG_Write(LOG_ERROR | LOG_FILE, "no free handle for \"%s\"\n", name);
        return RESULT_FAILED;
    }
    // MEM_NEW value-initialises the object, so buffer starts null and the first FD_MapFile has
    // nothing to release.
    DataFile* file = MEM_NEW(DataFile);
    if (!file) return RESULT_FAILED;
    const char* path = m_fdEntryPath(a, entry);
    // Keeps a pointer into the directory, not a copy: for \art\pic.png the name is pic.png.
    const char* lastSeparator = strrchr(path, '\\');
    file->name = lastSeparator ? lastSeparator + 1 : path;
    file->entry = entry;
    file->archive = scale - 1;
    file->slot = slot;
    m_slots[slot] = file;
    *handle = &m_slots[slot];
    ++m_openCount;
    return RESULT_OK;
}

int32_t FD_MapFile(DataFileHandle handle, uint8_t** bytes) {
    if (bytes) *bytes = nullptr;
    if (!m_fdIsOpen(handle)) return RESULT_FAILED;
    DataFile* file = *handle;
    const Archive& a = m_archives[file->archive];
    // Mapping again releases the previous buffer, so a pointer from an earlier call must not be
    // used after this.
    FD_UnmapFile(handle);
    int32_t size = m_fdEntrySize(a, file->entry);
    // An empty entry still gets a block, as MEM_Alloc hands out at least 100 bytes, so bytes is
    // non-null on success.
    file->buffer = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(size)));
    if (!file->buffer) {
        LOG_Write(LOG_ERROR | LOG_FILE, "unable to allocate %d bytes for \"%s\"\n", size, file->name);
        return RESULT_FAILED;
    }
    // Whatever a failed read leaves out stays zero; the checksum guards the content.
    memset(file->buffer, 0, static_cast<size_t>(size));
    file->windowStart = 0;
    file->filePosition = m_fdEntryOffset(a, file->entry) + file->windowStart;
    if (size > 0 && FS_SeekFile(a.file, file->filePosition, FS_SEEK_BEGIN) == RESULT_OK)
        FS_ReadFile(a.file, file->buffer, static_cast<uint32_t>(size));
    // The buffer stays the handle's: FD_UnmapFile or FD_CloseFile frees it, never the caller.
    if (bytes) *bytes = file->buffer;
    return RESULT_OK;
}

void FD_UnmapFile(DataFileHandle handle) {
    if (!m_fdIsOpen(handle) || !(*handle)->buffer) return;
    MEM_FREE((*handle)->buffer);
    (*handle)->buffer = nullptr;
}

int32_t FD_CloseFile(DataFileHandle& handle) {
    if (!m_fdIsOpen(handle)) {
        handle = nullptr;
        return m_openCount;
    }
    FD_UnmapFile(handle);
    // A reference to the table's own entry, so that nulling it frees the slot for the next open.
    DataFile*& slot = *handle;
    MEM_DELETE(slot);
    slot = nullptr;
    handle = nullptr;
    return --m_openCount;
}

bool FD_GetLoosePath(const char* storedPath, char* path, uint32_t size) {
    if (!path || size == 0) return false;
    // snprintf returns the length wanted, without the terminator: data/ and a.png make 10
    // characters, so a size of 10 fails and 11 is enough.
    const int length = snprintf(path, size, "%s%s", m_folder, storedPath ? storedPath : "");
    return m_folderKept && length >= 0 && static_cast<uint32_t>(length) < size;
}

const char* FD_GetFilePath(DataFileHandle handle) {
    return m_fdIsOpen(handle) ? m_fdEntryPath(m_archives[(*handle)->archive], (*handle)->entry) : "";
}

uint32_t FD_GetFileSize(DataFileHandle handle) {
    return m_fdIsOpen(handle) ? static_cast<uint32_t>(m_fdEntrySize(m_archives[(*handle)->archive], (*handle)->entry))
                              : 0;
}

int32_t FD_GetFileScale(DataFileHandle handle) { return m_fdIsOpen(handle) ? (*handle)->archive + 1 : 0; }

int32_t FD_GetEntryCount() { return m_started ? m_main.entryCount : 0; }

// Covers the main archive only; the text lives in its directory and lasts until FD_Shutdown.
const char* FD_GetEntryPath(int32_t index) {
    return m_started && index >= 0 && index < m_main.entryCount ? m_fdEntryPath(m_main, index) : "";
}
