#pragma once
// Folders as the system keeps them. Paths are UTF-8; a folder's path ends in the
// system's separator, so a file's name is simply appended.
#include <string>

// The running program's own folder, absolute; empty, with the reason in
// PL_GetFolderError, when the system cannot tell.
std::string PL_GetProgramFolder();
// Where the system's installs keep the data of the program in programFolder:
// "../share/games/<name in lower case>/" beside it on Linux (links resolved when it
// exists), the program's own folder on Windows.
std::string PL_GetInstalledDataFolder(const std::string& programFolder, const char* name);
// The account's own folder for the named program's files: "$XDG_DATA_HOME/<name in
// lower case>/" (a relative value does not count; else "~/.local/share/") on Linux,
// "%APPDATA%\<name>\" on Windows. Empty, with the reason in PL_GetFolderError, without one.
std::string PL_GetUserDataFolder(const char* name);

bool PL_IsRegularFile(const std::string& path);
// Makes every missing folder along the path, private to the account; one that exists
// keeps its permissions. False when one cannot be made or the path is no folder.
bool PL_MakeFolders(const std::string& folder);
// Whether this account may make files in the folder, and may read the folder's files.
bool PL_IsFolderWritable(const std::string& folder);
bool PL_IsFolderReadable(const std::string& folder);
// Makes the folder the working directory.
bool PL_EnterFolder(const std::string& folder);
// Why the last of these calls failed: "the folder "…" cannot be made: <the system's words>".
const char* PL_GetFolderError();
