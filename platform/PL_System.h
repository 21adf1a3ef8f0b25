#pragma once
// Operating-system services below the game: debugger output, message boxes,
// local time, sleep, the millisecond stopwatch, the single-instance lock,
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
// shown from a forked child: see PL_FinishPngDecoding for what comes first.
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
// A lock the system frees when the process dies, in $XDG_RUNTIME_DIR or else in the
// player's folder (the data folder when there is none); never through a link.
PL_LockResult PL_AcquireInstanceLock(const char* name);
void PL_ReleaseInstanceLock();
// Inside the platform layer, in a forked child: closes the child's copy of the lock; the
// parent keeps holding it.
void PL_CloseInstanceLockCopy();

void PL_RaisePriority();

// The absolute path of an existing file, links resolved; false when it cannot be told.
bool PL_GetFullPath(const char* name, char* out, size_t size);
