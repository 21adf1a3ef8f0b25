/*
 * Gives the game its Windows services: the local time, system sounds, a lock against a second
 * running copy, process priority and full paths. The lock is the one state kept between calls;
 * taking it fills m_lock, releasing it empties it, and a failure leaves its text for
 * PL_GetAccountLockFailure.
 */
#include "platform/PL_System.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/windows/PL_Wide.h"

namespace {
// Non-null while this process holds the lock. The mutex is never waited on: its name existing is
// the lock, and the system closes the handle if the process dies.
HANDLE m_lock = nullptr;
std::string m_lockFailure;
}  // namespace

PL_LocalTime PL_GetLocalTime() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return PL_LocalTime{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

void PL_PlaySystemSound(const char* name) {
    // SND_SYNC holds the caller until the sound has ended.
    if (!PlaySoundW(PL_Wide(name).c_str(), nullptr, SND_ALIAS | SND_SYNC | SND_NODEFAULT)) MessageBeep(MB_ICONWARNING);
}

PL_LockResult PL_TakeAccountLock(const char* name, const char*) {
    if (m_lock) return PL_LOCK_OK;
    HANDLE mutex = CreateMutexW(nullptr, FALSE, PL_Wide(std::string("Local\\") + name).c_str());
    if (!mutex) {
        const DWORD error = GetLastError();
        // A mutex of this name exists but may not be opened from here, so it counts as taken.
        if (error == ERROR_ACCESS_DENIED) return PL_LOCK_TAKEN;
        m_lockFailure = std::string("Local\\") + name + ": " + PL_SystemErrorText(error);
        return PL_LOCK_FAILED;
    }
    // CreateMutexW hands out a valid handle even then; keeping it would hold the name after its
    // first owner let go.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return PL_LOCK_TAKEN;
    }
    m_lock = mutex;
    return PL_LOCK_OK;
}

const char* PL_GetAccountLockFailure() { return m_lockFailure.c_str(); }

void PL_ReleaseAccountLock() {
    if (!m_lock) return;
    CloseHandle(m_lock);
    m_lock = nullptr;
}

// Nothing is forked here.
void PL_CloseAccountLockCopy() {}

void PL_RaisePriority() {
    // Best effort: the game runs anyway.
    SetPriorityClass(GetCurrentProcess(), ABOVE_NORMAL_PRIORITY_CLASS);
}

// The system's heap gives large freed blocks back by itself.
void PL_ReturnLargeBlocksToSystem() {}

bool PL_GetFullPath(const char* name, char* out, size_t size) {
    // Asking for no access rights is enough to query the name, and FILE_FLAG_BACKUP_SEMANTICS lets
    // folders be opened too. What is named must exist.
    HANDLE file = CreateFileW(PL_Wide(name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    wchar_t full[MAX_PATH * 4];
    const DWORD length = GetFinalPathNameByHandleW(file, full, DWORD(sizeof full / sizeof full[0]), FILE_NAME_NORMALIZED);
    CloseHandle(file);
    // A buffer too small gives the size needed instead of the length written.
    if (length == 0 || length >= sizeof full / sizeof full[0]) return false;
    std::wstring path(full, length);
    // "\\?\C:\..." and "\\?\UNC\server\..." as the player writes them.
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) path = L"\\" + path.substr(7);
    else if (path.rfind(L"\\\\?\\", 0) == 0) path = path.substr(4);
    const std::string utf8 = PL_Utf8(path);
    const int written = std::snprintf(out, size, "%s", utf8.c_str());
    return written >= 0 && size_t(written) < size;
}
