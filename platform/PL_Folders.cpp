/*
 * Decides where the game's data is read and where the player's files go, then makes the player's
 * folder the working directory. PL_ChooseGameFolders looks for the archive, tests whether the
 * program's folder can be written and, if needed, builds and creates a folder per user. The
 * outcome stays in the globals below, which the getters hand out. The helpers set g_error and
 * g_readOnly on the way, so a new choice resets both first.
 */
#include "platform/PL_Folders.h"

#include <SDL.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
std::string g_data;
std::string g_player;
std::string g_error;
bool g_perUser = false;
bool g_readOnly = false;

std::string m_plWithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

bool m_plIsAbsolute(const char* path) { return path && path[0] == '/'; }

bool m_plIsFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Without "..", as the log shows it.
std::string m_plResolved(const std::string& folder) {
    char* real = realpath(folder.c_str(), nullptr);
    if (!real) return folder;
    // realpath drops the trailing slash that the other paths here rely on.
    std::string out = m_plWithSlash(real);
    std::free(real);
    return out;
}

// $XDG_DATA_HOME, else ~/.local/share; a relative value does not count. Empty without a home.
std::string m_plDataHome() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (m_plIsAbsolute(xdg)) return m_plWithSlash(xdg);
    const char* home = std::getenv("HOME");
    if (!m_plIsAbsolute(home)) {
        // Without a usable HOME, the user database is asked for the home folder.
        const passwd* entry = getpwuid(getuid());
        home = entry ? entry->pw_dir : nullptr;
    }
    return m_plIsAbsolute(home) ? m_plWithSlash(home) + ".local/share/" : std::string();
}

bool m_plFail(const std::string& what, const std::string& folder, int error) {
    g_error = "the folder \"" + folder + "\" " + what + ": " + std::strerror(error);
    return false;
}

// Every missing folder along the path is made private to the player.
bool m_plMakeFolders(const std::string& folder) {
    // The search starts at 1 to skip the root. For /home/a/x/ it makes /home, /home/a and
    // /home/a/x; the last one is reached only because the path ends in a slash.
    for (size_t at = folder.find('/', 1); at != std::string::npos; at = folder.find('/', at + 1)) {
        const std::string part = folder.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return m_plFail("cannot be made", part, errno);
    }
    struct stat st;
    if (stat(folder.c_str(), &st) != 0) return m_plFail("cannot be made", folder, errno);
    // mkdir also reports EEXIST when a plain file has the name, so the kind is checked here.
    if (!S_ISDIR(st.st_mode)) return m_plFail("cannot be made", folder, ENOTDIR);
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        // The next access call can overwrite errno.
        const int error = errno;
        // Its files may still be read.
        g_readOnly = access(folder.c_str(), R_OK | X_OK) == 0;
        return m_plFail("cannot be written", folder, error);
    }
    return true;
}

bool m_plChoosePlayerFolder(const char* name) {
    const std::string home = m_plDataHome();
    if (home.empty()) {
        g_error = "there is no home folder for the player's files";
        return false;
    }
    g_player = home + name + "/";
    return m_plMakeFolders(g_player);
}
}  // namespace

bool PL_ChooseGameFolders(const char* programFolder, const char* archiveName, const char* name) {
    g_error.clear();
    g_readOnly = false;
    const std::string program = m_plWithSlash(programFolder);
    const std::string tree = program + "../share/games/" + name + "/";
    const bool beside = m_plIsFile(program + archiveName);
    // An archive beside the program wins over the install tree. When neither place has it, the
    // program's folder is still the data folder.
    g_data = !beside && m_plIsFile(tree + archiveName) ? m_plResolved(tree) : program;
    g_perUser = g_data != program || access(program.c_str(), W_OK) != 0;
    g_player = program;
    bool ok = !g_perUser || m_plChoosePlayerFolder(name);
    if (ok && chdir(g_player.c_str()) != 0) ok = m_plFail("cannot be entered", g_player, errno);
    // The result stays false here, with g_readOnly and the error text kept, so the caller can tell
    // this case from having no folder at all.
    if (!ok && g_readOnly && chdir(g_player.c_str()) == 0) return false;
    g_readOnly = false;
    if (!ok) {
        // An empty name tells callers that there is no player's folder; the working directory
        // falls back to the data.
        g_player.clear();
        if (chdir(g_data.c_str()) != 0) errno = 0;
    }
    return ok;
}

bool PL_EnterGameFolders(const char* archiveName, const char* name) {
    char* base = SDL_GetBasePath();
    if (!base) {
        g_error = std::string("the program's folder is unknown: ") + SDL_GetError();
        return false;
    }
    const bool ok = PL_ChooseGameFolders(base, archiveName, name);
    // SDL allocated this string and the caller must free it; the choice has made its own copy.
    SDL_free(base);
    return ok;
}

// The pointers lead into the globals, so a later choice of folders can make them invalid.
const char* PL_GetDataFolder() { return g_data.c_str(); }
const char* PL_GetPlayerFolder() { return g_player.c_str(); }
bool PL_IsPerUserFolder() { return g_perUser; }
const char* PL_GetFolderError() { return g_error.c_str(); }
bool PL_IsPlayerFolderReadOnly() { return g_readOnly; }
