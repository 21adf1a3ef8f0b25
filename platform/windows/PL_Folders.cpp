/*
 * Finds, makes and tests folders for the game's files, turning UTF-8 paths into UTF-16 for the
 * system calls. Making and probing work on a folder path that ends in a separator, because names
 * are appended to it directly. Failures to make, enter or write to a folder are reported with the
 * system's error text; the read and file tests just answer false.
 */
#include "platform/PL_Folders.h"

#include <shlobj.h>
#include <windows.h>

#include "platform/PL_FolderError.h"
#include "platform/windows/PL_Wide.h"

namespace {
bool m_plIsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Reads the thread's last error, so it has to run straight after the failed call or after
// SetLastError.
bool m_plFail(const char* what, const std::string& folder) {
    return PL_FailFolder(what, folder, PL_SystemErrorText(GetLastError()).c_str());
}

DWORD m_plAttributes(const std::string& path) { return GetFileAttributesW(PL_Wide(path).c_str()); }

// Where the folders along a path begin: past "C:\" or "\\server\share\".
size_t m_plFirstFolder(const std::wstring& path) {
    // "\\server\share\saves" gives 15, just past the share's separator; "C:\Games" gives 3 and a
    // relative path 0.
    if (path.size() >= 2 && m_plIsSeparator(path[0]) && m_plIsSeparator(path[1])) {
        size_t at = 2, separators = 0;
        while (at < path.size() && separators < 2)
            if (m_plIsSeparator(path[at++])) ++separators;
        return at;
    }
    return path.size() >= 3 && path[1] == L':' ? 3 : 0;
}
}  // namespace

std::string PL_GetInstalledDataFolder(const std::string& programFolder, const char*) { return programFolder; }

std::string PL_GetUserDataFolder(const char* name) {
    wchar_t* roaming = nullptr;
    if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &roaming) != S_OK) {
        // The string is the caller's to free even when the call fails.
        if (roaming) CoTaskMemFree(roaming);
        PL_SetFolderError("there is no application data folder for the player's files");
        return std::string();
    }
    std::string folder = PL_Utf8(roaming);
    CoTaskMemFree(roaming);
    // Keeps exactly one separator before the name. The folder is only named here, not made.
    if (folder.empty() || !m_plIsSeparator(wchar_t(folder.back()))) folder += '\\';
    return folder + name + "\\";
}

bool PL_IsRegularFile(const std::string& path) {
    const DWORD attributes = m_plAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
}

// A folder made in the account's own profile inherits its permissions: the player's alone.
bool PL_MakeFolders(const std::string& folder) {
    const std::wstring wide = PL_Wide(folder);
    // Each separator past the root closes one folder, parents first: "C:\Games\Save\" makes
    // "C:\Games" at 8 and "C:\Games\Save" at 13. A last part with no separator after it is not
    // made.
    for (size_t at = m_plFirstFolder(wide); at < wide.size(); ++at) {
        if (!m_plIsSeparator(wide[at])) continue;
        const std::wstring part = wide.substr(0, at);
        if (!CreateDirectoryW(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            return m_plFail("cannot be made", PL_Utf8(part));
    }
    // ERROR_ALREADY_EXISTS also comes back when a plain file has the name, so the attributes must
    // show that a folder stands there.
    const DWORD attributes = m_plAttributes(folder);
    if (attributes == INVALID_FILE_ATTRIBUTES) return m_plFail("cannot be made", folder);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return true;
    SetLastError(ERROR_DIRECTORY);  // a file has its name
    return m_plFail("cannot be made", folder);
}

// Only a file made there tells: folder permissions are lists of rules, and the read-only
// attribute of a folder means nothing to the system.
bool PL_IsFolderWritable(const std::string& folder) {
    const std::string probe = folder + "mervane-" + std::to_string(GetCurrentProcessId()) + ".tmp";
    // CREATE_NEW refuses to touch an existing file, and closing the handle deletes the probe.
    HANDLE file = CreateFileW(PL_Wide(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return m_plFail("cannot be written", folder);
    CloseHandle(file);
    return true;
}

bool PL_IsFolderReadable(const std::string& folder) {
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW(PL_Wide(folder + "*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return true;
}

bool PL_EnterFolder(const std::string& folder) {
    return SetCurrentDirectoryW(PL_Wide(folder).c_str()) || m_plFail("cannot be entered", folder);
}
