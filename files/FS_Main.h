#pragma once
// The file layer: every file the game opens on disk goes through a fixed
// table of open files; callers keep a handle that refers to a slot.
#include <cstdint>

enum : uint32_t {
    FS_SOURCE_DISK = 1,  // the only mode in which files open

    FS_ACCESS_READ = 0x80000000u,
    FS_ACCESS_WRITE = 0x40000000u,
    FS_ACCESS_READWRITE = 0xC0000000u,

    FS_CREATE_NEW = 1,         // fail if the file exists
    FS_CREATE_ALWAYS = 2,      // create, or empty an existing file
    FS_OPEN_EXISTING = 3,      // fail if there is none
    FS_OPEN_ALWAYS = 4,        // create it empty if there is none
    FS_TRUNCATE_EXISTING = 5,  // empty an existing file, fail if there is none

    FS_PAGE_READONLY = 0x02,
    FS_PAGE_READWRITE = 0x04,

    FS_SEEK_BEGIN = 1,
    FS_SEEK_CURRENT = 2,
    FS_SEEK_END = 3,
};

// Positions and sizes are 32-bit: files beyond 4 GB are not supported.
class File {
public:
    virtual ~File() {}
    virtual int32_t Open(const char* path, uint32_t access, uint32_t disposition) = 0;
    virtual int32_t Close() = 0;
    // RESULT_END_OF_FILE when nothing was left to read; a short read is RESULT_OK.
    virtual int32_t Read(void* buffer, uint32_t count) = 0;
    virtual int32_t Write(const void* buffer, uint32_t count) = 0;
    virtual int32_t Map(void** view, uint32_t protection) = 0;
    virtual int32_t Unmap(void*& view) = 0;
    virtual int32_t Seek(int32_t distance, uint32_t origin) = 0;
    virtual uint32_t Tell() = 0;
    virtual uint32_t GetSize() = 0;
};

// A reference to one slot of the open-file table; null when clear.
typedef File** FileHandle;

int32_t FS_Startup(uint32_t mode);
// Reports and closes every file still open.
void FS_Shutdown();

// Files are opened without sharing: a second open of an open file fails. Only
// regular files open; anything else is refused at once with a log line.
int32_t FS_OpenFile(const char* path, FileHandle* handle, uint32_t access, uint32_t disposition);

// Why the last FS_OpenFile, FS_ReplaceFile or FS_RenameFile failed, and the system's words for it.
enum : int32_t {
    FS_ERROR_NONE = 0,
    FS_ERROR_MISSING = 1,      // no such file
    FS_ERROR_NOT_REGULAR = 2,  // a folder, FIFO, device or socket
    FS_ERROR_DENIED = 3,       // no permission, or a read-only file system
    FS_ERROR_OTHER = 4,
    FS_ERROR_IN_USE = 5,  // locked by another program
    FS_ERROR_EXISTS = 6,  // FS_RenameFile: the new name is taken
};
int32_t FS_GetLastError();
const char* FS_GetLastErrorText();

// Writes the whole file anew so that it is either the old file or the new one, never
// anything between: a temporary file in the same folder, flushed to the disk, renamed
// over the old one. On failure the old file is untouched, the temporary file is gone and
// one log line names the file and the reason.
int32_t FS_ReplaceFile(const char* path, const void* bytes, uint32_t size);
// Removes the temporary files that saves of path cut short left beside it (regular files
// only; anything else of such a name is left and logged).
void FS_RemoveStaleTemporaries(const char* path);
// The file a symbolic link at path leads to (absolute), existing or not; false when path is
// no link or leads to something other than a regular file.
bool FS_GetLinkTarget(const char* path, char* out, uint32_t size);
// Fails, leaving both names alone, when the new name is taken already (FS_ERROR_EXISTS).
int32_t FS_RenameFile(const char* from, const char* to);
// Clears the handle; RESULT_FAILED on a handle that is already clear.
int32_t FS_CloseFile(FileHandle& handle);

int32_t FS_ReadFile(FileHandle handle, void* buffer, uint32_t count);
int32_t FS_WriteFile(FileHandle handle, const void* buffer, uint32_t count);
int32_t FS_SeekFile(FileHandle handle, int32_t distance, uint32_t origin);
// Maps the whole file; the view lasts until FS_UnmapFile or FS_CloseFile.
int32_t FS_MapFile(FileHandle handle, void** view, uint32_t protection);
int32_t FS_UnmapFile(FileHandle handle, void*& view);
uint32_t FS_GetFileSize(FileHandle handle);
// The path as given to FS_OpenFile.
const char* FS_GetFileName(FileHandle handle);
