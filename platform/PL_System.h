#pragma once
// Operating-system services below the game: debugger output, message boxes,
// local time, sleep, the periodic tick thread, the single-instance lock,
// process priority and full paths.
#include <cstddef>
#include <cstdint>

struct PL_Window;

void PL_DebugOutput(const char* text);

// Modal box with one OK button; caption null means the system's default.
// Without a display the text goes to standard error. The last box is kept for tests.
void PL_MessageBox(PL_Window* owner, const char* text, const char* caption);
const char* PL_GetLastMessageBoxText();
const char* PL_GetLastMessageBoxCaption();
int PL_GetMessageBoxCount();
// Tests record boxes without showing them.
void PL_SetMessageBoxRecordOnly(bool recordOnly);

struct PL_LocalTime {
    int year, month, day, hour, minute, second;
};
PL_LocalTime PL_GetLocalTime();

// Plays a named system alert and returns when it has finished (best effort).
void PL_PlaySystemSound(const char* name);

void PL_Sleep(uint32_t milliseconds);

// A thread that calls back about once per period with the whole milliseconds
// since the timer started. Returns 0 when refused.
typedef void (*PL_TimerCallback)(uint32_t elapsedMs);
uint32_t PL_StartPeriodicTimer(uint32_t periodMs, PL_TimerCallback callback);
void PL_StopPeriodicTimer(uint32_t id);
// Tests make the next starts fail.
void PL_SetTimerRefused(bool refused);

enum PL_LockResult { PL_LOCK_OK, PL_LOCK_TAKEN, PL_LOCK_FAILED };
// A lock the system frees when the process dies.
PL_LockResult PL_AcquireInstanceLock(const char* name);
void PL_ReleaseInstanceLock();

void PL_RaisePriority();

// The absolute path of an existing file, links resolved; false when it cannot be told.
bool PL_GetFullPath(const char* name, char* out, size_t size);
