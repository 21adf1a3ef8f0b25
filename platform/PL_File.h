#pragma once
// File syscalls below the file layer. Access bits and dispositions take the
// file layer's values; backslashes in paths are folder separators.
// Only regular files open: nothing ever waits on a FIFO or a device.
#include <cstddef>
#include <cstdint>
#include <cstdio>

typedef int PL_FileHandle;
enum : int { PL_INVALID_FILE = -1 };

enum : uint32_t {
    PL_FILE_READ = 0x80000000u,
    PL_FILE_WRITE = 0x40000000u,

    PL_CREATE_NEW = 1,
    PL_CREATE_ALWAYS = 2,
    PL_OPEN_EXISTING = 3,
    PL_OPEN_ALWAYS = 4,
    PL_TRUNCATE_EXISTING = 5,

    PL_SEEK_BEGIN = 1,
    PL_SEEK_CURRENT = 2,
    PL_SEEK_END = 3,
};

// Why the last failed call of this layer failed.
enum PL_FileError {
    PL_FILE_NO_ERROR,
    PL_FILE_MISSING,      // no such file or folder
    PL_FILE_NOT_REGULAR,  // a folder, FIFO, device or socket
    PL_FILE_DENIED,       // no permission, or a read-only file system
    PL_FILE_IN_USE,       // locked by another program
    PL_FILE_EXISTS,       // the new name is taken
    PL_FILE_FAILED,       // anything else: a full disk, an I/O error, open already in this process
};
PL_FileError PL_GetFileError();
// The system's words for it ("No space left on device"); valid until the next call of this layer.
const char* PL_GetFileErrorText();

// A text file written from empty through stdio (the log); null, and nothing emptied, for
// anything but a regular file. Never through a symbolic link: a link in its place is removed
// (the file it leads to stays as it is) and a new file made, and replacedLink says so.
FILE* PL_CreateTextFile(const char* path, bool* replacedLink);
void PL_CloseTextFile(FILE* stream);

// A file opened for writing is locked against every other open; one opened only for
// reading is shared with other programs that only read it, and an account that may
// only read the file can never lock it against them. Within this process a second
// open of an open file always fails ("open already"). PL_INVALID_FILE on failure, and at once
// for anything but a regular file.
PL_FileHandle PL_OpenFile(const char* path, uint32_t access, uint32_t disposition);
// A new file, open for writing, named stem and PL_UNIQUE_LETTERS letters and digits that
// no file had (name gets the whole name); never through a link.
enum { PL_UNIQUE_LETTERS = 6 };
PL_FileHandle PL_CreateUniqueFile(const char* stem, char* name, size_t size);
bool PL_CloseFile(PL_FileHandle file);
// Waits until the file's bytes are on the disk.
bool PL_SyncFile(PL_FileHandle file);
// Replaces to atomically when it exists.
bool PL_RenameFile(const char* from, const char* to);
// Fails, leaving both alone, when anything has the new name already.
bool PL_RenameToNewName(const char* from, const char* to);
bool PL_RemoveFile(const char* path);
// True when anything at all has that name.
bool PL_FileExists(const char* path);
// The absolute path of the file a symbolic link leads to, which may not exist (yet);
// false when the path is no link, or leads to something that is not a regular file.
bool PL_GetLinkTarget(const char* path, char* out, size_t size);
// Every name in the folder but "." and "..", and whether it is a regular file (a link is
// not); false when the folder cannot be read.
bool PL_ListFolder(const char* folder, void (*visit)(const char* name, bool regular, void* context), void* context);
// Waits until the names in the path's folder (a rename or a new file) are on the disk.
bool PL_SyncFolderOf(const char* path);

// Reads until count bytes arrived or the file ended; -1 on failure.
int64_t PL_ReadFile(PL_FileHandle file, void* buffer, uint32_t count);
bool PL_WriteFile(PL_FileHandle file, const void* buffer, uint32_t count);

// Positions are 32-bit: a move to before the start or past 0xFFFFFFFE fails
// and leaves the position where it was.
bool PL_SeekFile(PL_FileHandle file, int32_t distance, uint32_t origin, uint32_t* position);
// PL_FILE_SIZE_UNKNOWN when it cannot be told or is 4 GiB or more.
enum : uint32_t { PL_FILE_SIZE_UNKNOWN = 0xFFFFFFFFu };
uint32_t PL_GetFileSize(PL_FileHandle file);

// A view of the whole file; null when it cannot be mapped (an empty file cannot).
void* PL_MapFile(PL_FileHandle file, bool writable, size_t* length);
void PL_UnmapFile(void* view, size_t length);

// Descriptors 0-2 that are closed are opened on /dev/null, so no file the program
// opens later takes their place (and collects what is written to standard error).
void PL_OpenStandardFiles();
