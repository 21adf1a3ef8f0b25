#pragma once
// The read-only data archive: opened once at start-up, its entries found by
// name, each entry's bytes copied into a buffer that the handle owns.
#include <cstdint>

#include "files/FS_ArtSets.h"

struct DataFile;
// A reference to one of the archive's handle slots; null when clear.
typedef DataFile** DataFileHandle;

// RESULT_NOT_OPENED when the file could not be opened (FS_GetLastError says why).
int32_t FD_Startup(const char* archivePath);
// Reports and closes the handles left open, then closes the archives.
void FD_Shutdown();

// After the main archive: the archive of its pictures drawn at a larger scale, under
// the same names, checked as the main one is. RESULT_NOT_OPENED when there is no such
// file, RESULT_FAILED when it is damaged; either writes nothing (the caller tells it in
// one line, with FD_GetRefusal) and leaves the pictures at 1×.
inline constexpr int32_t FD_LARGEST_SCALE = FD_ART_SET_COUNT;
int32_t FD_StartupScaled(int32_t scale, const char* archivePath);
// The same in two steps, so a set that no screen asks for is never read: where the
// archive lies (RESULT_NOT_OPENED, writing nothing, when there is no file), then its
// opening and check when its scale is first wanted. A refusal then is told in one line
// and the set is not offered again.
int32_t FD_FindScaled(int32_t scale, const char* archivePath);
// Its check, without waiting: the file is opened here and its bytes summed on another
// thread. True while that goes on; false once FD_OpenFoundScale answers at once (the check
// is done, or the file could not be opened: told then), or for a set not found or open.
bool FD_BeginScaleCheck(int32_t scale);
// Open and checked, waiting for the check under way (or making it here).
int32_t FD_OpenFoundScale(int32_t scale);
// Found, and not refused so far (it may not be open yet, or be being checked).
bool FD_IsScaleFound(int32_t scale);
// Why the last archive was refused.
const char* FD_GetRefusal();
// The same in a few words for a line that names the file: "missing", "in use by another
// program", "not opened (<the system's words>)" or "damaged (<what is wrong>)".
const char* FD_GetRefusalReason();
// Open and checked; 1 is the main archive.
bool FD_HasScale(int32_t scale);

// The name matches a stored path that ends with it after a backslash
// ("Diff.dat" and "Data\Diff.dat" find ".\Data\Diff.dat"); case matters and the
// earlier entry wins. RESULT_FAILED without a log line when nothing matches.
int32_t FD_OpenFile(const char* name, DataFileHandle* handle);
// The same from the archive of that scale (1 is the main one).
int32_t FD_OpenScaledFile(int32_t scale, const char* name, DataFileHandle* handle);
// Copies the whole entry into a buffer owned by the handle, valid until
// FD_UnmapFile or FD_CloseFile. Mapping again replaces the earlier buffer.
int32_t FD_MapFile(DataFileHandle handle, uint8_t** bytes);
void FD_UnmapFile(DataFileHandle handle);
// Clears the handle; returns the number of handles still open.
int32_t FD_CloseFile(DataFileHandle& handle);

// The entry's full stored path.
const char* FD_GetFilePath(DataFileHandle handle);

// Loose copies of the entries lie at their stored paths below the archive's folder
// ("" for an archive named without one), which is at most this long.
enum : uint32_t { FD_FOLDER_LENGTH = 4095 };
// Writes where the loose copy of a stored path lies, cut to size; false when it did not fit.
bool FD_GetLoosePath(const char* storedPath, char* path, uint32_t size);
uint32_t FD_GetFileSize(DataFileHandle handle);
// The scale of the archive the entry lies in (0 for no entry).
int32_t FD_GetFileScale(DataFileHandle handle);

// The entries in stored order, for reading ahead of need: their number and each
// one's stored path ("" outside the directory or without an archive).
int32_t FD_GetEntryCount();
const char* FD_GetEntryPath(int32_t index);
