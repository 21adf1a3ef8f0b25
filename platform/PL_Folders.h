#pragma once
// Where the game's files lie. A portable game folder holds the archive beside the
// program and is writable: everything is read and written there. Otherwise the game
// is installed: its data is read from the program's folder or, when the archive is not
// there, from the install tree "../share/games/<name>/" next to the program's folder,
// and the player's own files are written in "$XDG_DATA_HOME/<name>/"
// ("~/.local/share/<name>/" when that is unset), made with mode 0700 when missing.

// Chooses the folders for a program that lies in programFolder (absolute) and reads
// archiveName, and makes the folder written the working directory. False when the
// player's folder cannot be made, entered or written, and PL_GetFolderError says why:
// a folder that exists and can be read but not written is still the working directory
// (PL_IsPlayerFolderReadOnly), so the player's files are read; otherwise the data
// folder is.
bool PL_ChooseGameFolders(const char* programFolder, const char* archiveName, const char* name);
// The same for the running program's own folder.
bool PL_EnterGameFolders(const char* archiveName, const char* name);

// Absolute, ending in '/'.
const char* PL_GetDataFolder();
// Absolute, ending in '/': the working directory once chosen; empty when it could not be.
const char* PL_GetPlayerFolder();
// True when the player's files are kept apart from the data.
bool PL_IsPerUserFolder();
// Empty after a choice that succeeded.
const char* PL_GetFolderError();
// The player's folder is the working directory but cannot be written.
bool PL_IsPlayerFolderReadOnly();
