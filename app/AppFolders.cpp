/*
 * Settles where the game reads its data and where it keeps the player's files, then makes the
 * player's folder the working directory. The result stays in file-level state that the getters
 * hand out, so the choice must come first. A failing step stores the platform's reason and returns
 * false, and the choice then falls back to reading only.
 */
#include "app/AppFolders.h"

#include "platform/PL_Folders.h"

namespace {
std::string m_data;
std::string m_player;
std::string m_error;
bool m_perUser = false;
bool m_readOnly = false;

// Returns false so that a caller can store the reason and fail in one statement.
bool m_appFail() {
    m_error = PL_GetFolderError();
    return false;
}

// A folder that exists but may only be read still gives the player's files to read.
bool m_appMakePlayerFolder() {
    if (!PL_MakeFolders(m_player)) return m_appFail();
    if (PL_IsFolderWritable(m_player)) return true;
    m_readOnly = PL_IsFolderReadable(m_player);
    return m_appFail();
}

bool m_appChoosePlayerFolder(const char* name) {
    m_player = PL_GetUserDataFolder(name);
    return m_player.empty() ? m_appFail() : m_appMakePlayerFolder();
}
}  // namespace

bool APP_ChooseGameFolders(const std::string& program, const char* archiveName, const char* name) {
    m_error.clear();
    m_readOnly = false;
    const std::string installed = PL_GetInstalledDataFolder(program, name);
    const bool beside = PL_IsRegularFile(program + archiveName);
    // An archive beside the program wins over an installed one; with neither, the program's folder
    // stands.
    m_data = !beside && PL_IsRegularFile(installed + archiveName) ? installed : program;
    m_perUser = m_data != program || !PL_IsFolderWritable(program);
    m_player = program;
    bool ok = !m_perUser || m_appChoosePlayerFolder(name);
    if (ok && !PL_EnterFolder(m_player)) ok = m_appFail();
    // The error stays set: the player's files can be read here, but not kept.
    if (!ok && m_readOnly && PL_EnterFolder(m_player)) return false;
    m_readOnly = false;
    if (!ok) {
        m_player.clear();
        PL_EnterFolder(m_data);
    }
    return ok;
}

bool APP_EnterGameFolders(const char* archiveName, const char* name) {
    const std::string program = PL_GetProgramFolder();
    if (program.empty()) {
        m_appFail();
        return false;
    }
    return APP_ChooseGameFolders(program, archiveName, name);
}

// The pointer is good only until the next choice changes the string.
const char* APP_GetDataFolder() { return m_data.c_str(); }
const char* APP_GetPlayerFolder() { return m_player.c_str(); }
bool APP_IsPerUserFolder() { return m_perUser; }
const char* APP_GetFolderError() { return m_error.c_str(); }
bool APP_IsPlayerFolderReadOnly() { return m_readOnly; }
