#include "files/FS_DataFile.h"

#include <cstdio>
#include <cstring>

#include "core/Log.h"
#include "core/Mem.h"
#include "core/Result.h"
#include "files/FS_Main.h"

struct DataFile {
    const char* name;  // into the directory: the stored path after its last backslash
    uint8_t* buffer;
    int32_t entry;
    int32_t slot;
    int32_t windowStart;
    int32_t filePosition;
};

namespace {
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

bool m_started = false;
FileHandle m_archive = nullptr;
uint8_t m_header[FD_HEADER_SIZE];
uint8_t* m_directory = nullptr;
int32_t m_entryCount = 0;
int32_t m_openCount = 0;
DataFile* m_slots[FD_SLOT_COUNT];
char m_folder[FD_FOLDER_LENGTH + 1];
bool m_folderKept = true;

int32_t m_fdReadInt32(const uint8_t* at) {
    uint32_t value = static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                     static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
    int32_t result;
    memcpy(&result, &value, sizeof result);
    return result;
}

const uint8_t* m_fdEntry(int32_t index) { return m_directory + static_cast<size_t>(index) * FD_ENTRY_SIZE; }
const char* m_fdEntryPath(int32_t index) { return reinterpret_cast<const char*>(m_fdEntry(index)); }
int32_t m_fdEntryOffset(int32_t index) { return m_fdReadInt32(m_fdEntry(index) + FD_ENTRY_OFFSET_AT); }
int32_t m_fdEntrySize(int32_t index) { return m_fdReadInt32(m_fdEntry(index) + FD_ENTRY_SIZE_AT); }

void m_fdCloseArchive() {
    FS_CloseFile(m_archive);
    if (m_directory) MEM_FREE(m_directory);
    m_directory = nullptr;
    m_entryCount = 0;
}

// The sum of every byte after the header as signed bytes; unreadable bytes count as 0.
uint32_t m_fdChecksum(uint32_t fileSize) {
    uint32_t sum = 0;
    if (FS_SeekFile(m_archive, FD_HEADER_SIZE, FS_SEEK_BEGIN) != RESULT_OK) return sum;
    int8_t chunk[FD_CHECKSUM_CHUNK];
    for (uint32_t left = fileSize - FD_HEADER_SIZE; left > 0;) {
        uint32_t count = left < sizeof chunk ? left : static_cast<uint32_t>(sizeof chunk);
        memset(chunk, 0, count);
        if (FS_ReadFile(m_archive, chunk, count) != RESULT_OK) break;
        for (uint32_t i = 0; i < count; ++i) sum += static_cast<uint32_t>(static_cast<int32_t>(chunk[i]));
        left -= count;
    }
    return sum;
}

bool m_fdCheckHeader(uint32_t fileSize) {
    memset(m_header, 0, sizeof m_header);
    // The sizes of 4 GiB or more, and none that could not be told: no archive is that big.
    if (fileSize == 0xFFFFFFFFu) {
        LOG_Write(LOG_ERROR | LOG_FILE, "invalid header: file of 4 GiB or more\n");
        return false;
    }
    if (fileSize < FD_HEADER_SIZE || FS_ReadFile(m_archive, m_header, FD_HEADER_SIZE) != RESULT_OK) {
        LOG_Write(LOG_ERROR | LOG_FILE, "invalid header: file of %u bytes\n", fileSize);
        return false;
    }
    const char* id = reinterpret_cast<const char*>(m_header);
    if (strncmp(id, FD_ID, FD_ID_SIZE) != 0) {
        LOG_Write(LOG_ERROR | LOG_FILE, "invalid id: %.*s\n", FD_ID_SIZE, id);
        return false;
    }
    const char* version = reinterpret_cast<const char*>(m_header + FD_VERSION_OFFSET);
    if (strncmp(version, FD_VERSION, FD_VERSION_SIZE) != 0) {
        LOG_Write(LOG_ERROR | LOG_FILE, "invalid version, file:%.*s, system:%s\n", FD_VERSION_SIZE, version, FD_VERSION);
        return false;
    }
    if (m_fdChecksum(fileSize) != static_cast<uint32_t>(m_fdReadInt32(m_header + FD_CHECKSUM_OFFSET))) {
        LOG_Write(LOG_ERROR | LOG_FILE, "error in file\n");
        return false;
    }
    return true;
}

bool m_fdReadDirectory(uint32_t fileSize) {
    int32_t count = m_fdReadInt32(m_header + FD_COUNT_OFFSET);
    if (count < 0 || FD_HEADER_SIZE + static_cast<int64_t>(count) * FD_ENTRY_SIZE > fileSize) {
        LOG_Write(LOG_ERROR | LOG_FILE, "invalid entry count: %d\n", count);
        return false;
    }
    size_t bytes = static_cast<size_t>(count) * FD_ENTRY_SIZE;
    m_directory = static_cast<uint8_t*>(MEM_ALLOC(bytes));
    if (!m_directory) {
        LOG_Write(LOG_ERROR | LOG_FILE, "unable to allocate the directory of %d entries\n", count);
        return false;
    }
    m_entryCount = count;
    memset(m_directory, 0, bytes);
    if (FS_SeekFile(m_archive, FD_HEADER_SIZE, FS_SEEK_BEGIN) != RESULT_OK ||
        (bytes > 0 && FS_ReadFile(m_archive, m_directory, static_cast<uint32_t>(bytes)) != RESULT_OK)) {
        LOG_Write(LOG_ERROR | LOG_FILE, "unable to read the directory\n");
        return false;
    }
    // Lookups and maps trust these fields from here on.
    for (int32_t i = 0; i < count; ++i) {
        if (!memchr(m_fdEntry(i), 0, FD_PATH_SIZE)) {
            LOG_Write(LOG_ERROR | LOG_FILE, "invalid entry %d: path not terminated\n", i);
            return false;
        }
        int32_t offset = m_fdEntryOffset(i);
        int32_t size = m_fdEntrySize(i);
        if (offset < 0 || size < 0 || static_cast<int64_t>(offset) + size > fileSize) {
            LOG_Write(LOG_ERROR | LOG_FILE, "invalid entry %d \"%s\": offset %d size %d outside the file\n", i,
                      m_fdEntryPath(i), offset, size);
            return false;
        }
    }
    return true;
}

int32_t m_fdFindEntry(const char* name) {
    // The key starts at a backslash so it only matches whole path components; longer names are cut.
    char key[FD_KEY_LENGTH];
    size_t keyLength = 0;
    if (name[0] != '\\') key[keyLength++] = '\\';
    for (const char* c = name; *c && keyLength < FD_KEY_LENGTH; ++c) key[keyLength++] = *c;
    for (int32_t i = 0; i < m_entryCount; ++i) {
        const char* path = m_fdEntryPath(i);
        size_t length = strlen(path);
        if (length < keyLength) continue;
        if (memcmp(path + length - keyLength, key, keyLength) == 0) return i;
    }
    return -1;
}

bool m_fdIsOpen(DataFileHandle handle) { return m_started && handle && *handle; }

// Up to and with the last separator. A path the system could open is never too long for it.
void m_fdKeepFolder(const char* archivePath) {
    size_t length = 0;
    for (size_t i = 0; archivePath[i]; ++i)
        if (archivePath[i] == '/' || archivePath[i] == '\\') length = i + 1;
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
                  FS_GetFileName(m_archive));
        DataFileHandle handle = &m_slots[i];
        FD_CloseFile(handle);
    }
}
}  // namespace

int32_t FD_Startup(const char* archivePath) {
    if (m_started) return RESULT_OK;
    if (FS_OpenFile(archivePath, &m_archive, FS_ACCESS_READ, FS_OPEN_EXISTING) != RESULT_OK) {
        LOG_Write(LOG_ERROR | LOG_FILE, "unable to open FD file:\"%s\"\n", archivePath ? archivePath : "");
        // On a line of its own, so a long path does not cut it off.
        LOG_Write(LOG_ERROR | LOG_FILE, "the reason: %s\n", FS_GetLastErrorText());
        return RESULT_NOT_OPENED;
    }
    uint32_t fileSize = FS_GetFileSize(m_archive);
    if (!m_fdCheckHeader(fileSize) || !m_fdReadDirectory(fileSize)) {
        m_fdCloseArchive();
        return RESULT_FAILED;
    }
    LOG_Write(LOG_MESSAGE | LOG_FILE, "file \"%s\" loaded\n", archivePath);
    m_fdKeepFolder(archivePath);
    m_started = true;
    return RESULT_OK;
}

void FD_Shutdown() {
    if (!m_started) return;
    m_fdReportOpenFiles();
    m_fdCloseArchive();
    m_fdKeepFolder("");
    m_started = false;
}

int32_t FD_OpenFile(const char* name, DataFileHandle* handle) {
    if (!handle) return RESULT_FAILED;
    *handle = nullptr;
    if (!m_started || !name) return RESULT_FAILED;
    int32_t entry = m_fdFindEntry(name);
    if (entry < 0) return RESULT_FAILED;
    int32_t slot = 0;
    while (slot < FD_SLOT_COUNT && m_slots[slot]) ++slot;
    if (slot == FD_SLOT_COUNT) {
        LOG_Write(LOG_ERROR | LOG_FILE, "no free handle for \"%s\"\n", name);
        return RESULT_FAILED;
    }
    DataFile* file = MEM_NEW(DataFile);
    if (!file) return RESULT_FAILED;
    const char* path = m_fdEntryPath(entry);
    const char* lastSeparator = strrchr(path, '\\');
    file->name = lastSeparator ? lastSeparator + 1 : path;
    file->entry = entry;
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
    FD_UnmapFile(handle);
    int32_t size = m_fdEntrySize(file->entry);
    file->buffer = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(size)));
    if (!file->buffer) {
        LOG_Write(LOG_ERROR | LOG_FILE, "unable to allocate %d bytes for \"%s\"\n", size, file->name);
        return RESULT_FAILED;
    }
    // Whatever a failed read leaves out stays zero; the checksum guards the content.
    memset(file->buffer, 0, static_cast<size_t>(size));
    file->windowStart = 0;
    file->filePosition = m_fdEntryOffset(file->entry) + file->windowStart;
    if (size > 0 && FS_SeekFile(m_archive, file->filePosition, FS_SEEK_BEGIN) == RESULT_OK)
        FS_ReadFile(m_archive, file->buffer, static_cast<uint32_t>(size));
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
    DataFile*& slot = *handle;
    MEM_DELETE(slot);
    slot = nullptr;
    handle = nullptr;
    return --m_openCount;
}

bool FD_GetLoosePath(const char* storedPath, char* path, uint32_t size) {
    if (!path || size == 0) return false;
    const int length = snprintf(path, size, "%s%s", m_folder, storedPath ? storedPath : "");
    return m_folderKept && length >= 0 && static_cast<uint32_t>(length) < size;
}

const char* FD_GetFilePath(DataFileHandle handle) { return m_fdIsOpen(handle) ? m_fdEntryPath((*handle)->entry) : ""; }

uint32_t FD_GetFileSize(DataFileHandle handle) {
    return m_fdIsOpen(handle) ? static_cast<uint32_t>(m_fdEntrySize((*handle)->entry)) : 0;
}

int32_t FD_GetEntryCount() { return m_started ? m_entryCount : 0; }

const char* FD_GetEntryPath(int32_t index) {
    return m_started && index >= 0 && index < m_entryCount ? m_fdEntryPath(index) : "";
}
