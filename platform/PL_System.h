#pragma once
// Operating-system services below the game: debugger output, message boxes,
// local time, sleep, the millisecond stopwatch, a lock by name,
// process priority and full paths.
#include <cstddef>
#include <cstdint>

struct PL_Window;

// The debugger output, standard error here: a problem (a warning or an error) always
// shows, any other line only while notes show (PL_ShowDebugNotes, on until told).
void PL_DebugOutput(const char* text, bool problem = true);
void PL_ShowDebugNotes(bool shown);
// The sound library's own error lines (ALSA's, when it finds no sound card or server)
// become notes of the debugger output instead of going straight to standard error.
void PL_QuietSoundLibrary();

// Modal box with one OK button; caption null means the system's default.
// Without a display the text goes to standard error. The last box is kept for tests.
// An end signal takes the box away, and after one no box is shown. The box may be
// shown from a forked child: see PL_FinishPngDecoding and PL_WaitForTasks for what comes first.
void PL_MessageBox(PL_Window* owner, const char* text, const char* caption);

struct PL_LocalTime {
    int year, month, day, hour, minute, second;
};
PL_LocalTime PL_GetLocalTime();

// Plays a named system alert and returns when it has finished (best effort).
void PL_PlaySystemSound(const char* name);

void PL_Sleep(uint32_t milliseconds);

// The whole milliseconds since a start, read from the monotonic clock when
// asked, so no thread has to wake to keep a count. False when refused.
struct PL_Stopwatch {
    int64_t startNs;
};
bool PL_StartStopwatch(PL_Stopwatch& watch);
uint64_t PL_GetStopwatchMs(const PL_Stopwatch& watch);

enum PL_LockResult { PL_LOCK_OK, PL_LOCK_TAKEN, PL_LOCK_FAILED };
// A lock by name that one process of this account holds at most, freed by the system
// when the process dies. Linux: a file in $XDG_RUNTIME_DIR, or else in folder (the
// account's own: a shared one such as /tmp would let another account hold the lock or
// lay a link in its place), never opened through a link. Windows: the session's named
// mutex "Local\<name>"; folder is not used.
PL_LockResult PL_TakeAccountLock(const char* name, const char* folder);
// After PL_LOCK_FAILED: the lock's path and why it could not be made there.
const char* PL_GetAccountLockFailure();
void PL_ReleaseAccountLock();
// Inside the platform layer, in a forked child: closes the child's copy of the lock; the
// parent keeps holding it.
void PL_CloseAccountLockCopy();

void PL_RaisePriority();
// Large blocks (decoded pictures, texel copies) come from the system and go back to it when
// freed, rather than staying in the heap; best effort.
void PL_ReturnLargeBlocksToSystem();

// The absolute path of an existing file, links resolved; false when it cannot be told.
bool PL_GetFullPath(const char* name, char* out, size_t size);
