#pragma once
// File syscalls below the file layer. Access bits and dispositions take the
// file layer's values; backslashes in paths are folder separators.
#include <cstddef>
#include <cstdint>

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

// Nobody else may open the file while this open lasts (an exclusive lock,
// also against other opens in this process). PL_INVALID_FILE on failure.
PL_FileHandle PL_OpenFile(const char* path, uint32_t access, uint32_t disposition);
bool PL_CloseFile(PL_FileHandle file);

// Reads until count bytes arrived or the file ended; -1 on failure.
int64_t PL_ReadFile(PL_FileHandle file, void* buffer, uint32_t count);
bool PL_WriteFile(PL_FileHandle file, const void* buffer, uint32_t count);

// Positions are 32-bit: a move to before the start or past 0xFFFFFFFE fails
// and leaves the position where it was.
bool PL_SeekFile(PL_FileHandle file, int32_t distance, uint32_t origin, uint32_t* position);
uint32_t PL_GetFileSize(PL_FileHandle file);

// A view of the whole file; null when it cannot be mapped (an empty file cannot).
void* PL_MapFile(PL_FileHandle file, bool writable, size_t* length);
void PL_UnmapFile(void* view, size_t length);
