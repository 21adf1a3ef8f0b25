#pragma once
#include <string>

// Where the game's files lie. A portable game folder holds the archive beside the
// program and is writable: everything is read and written there. Otherwise the game
// is installed: its data is read from the program's folder or, when the archive is not
// there, from where the system's installs keep it (PL_GetInstalledDataFolder), and the
// player's own files are written in the account's folder for the game
// (PL_GetUserDataFolder), made private to the player when missing.

// Chooses the folders for a program that lies in programFolder (absolute, ending in the
// system's separator) and reads archiveName, and makes the folder written the working
// directory. False when the player's folder cannot be made, entered or written, and
// APP_GetFolderError says why: a folder that exists and can be read but not written is
// still the working directory (APP_IsPlayerFolderReadOnly), so the player's files are
// read; otherwise the data folder is.
bool APP_ChooseGameFolders(const std::string& programFolder, const char* archiveName, const char* name);
// The same for the running program's own folder.
bool APP_EnterGameFolders(const char* archiveName, const char* name);

// Absolute, ending in the separator.
const char* APP_GetDataFolder();
// Absolute, ending in the separator: the working directory once chosen; empty when it could not be.
const char* APP_GetPlayerFolder();
// True when the player's files are kept apart from the data.
bool APP_IsPerUserFolder();
// Empty after a choice that succeeded.
const char* APP_GetFolderError();
// The player's folder is the working directory but cannot be written.
bool APP_IsPlayerFolderReadOnly();
