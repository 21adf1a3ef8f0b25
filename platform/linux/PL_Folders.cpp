/*
 * Finds the game's data folder and the player's own, and makes, tests and enters folders. The two
 * functions that build paths create nothing; PL_MakeFolders does that, and it relies on the
 * closing slash they put on each path. An empty user folder means no home was found, with the
 * error already set.
 */
#include "platform/PL_Folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/PL_FolderError.h"

namespace {
// An empty folder becomes "/", the root.
std::string m_plWithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

bool m_plIsAbsolute(const char* path) { return path && path[0] == '/'; }

// Program names in shared folders are lower case here.
std::string m_plLowerCase(const char* name) {
    std::string lower(name);
    // The cast matters: tolower is undefined for a negative char, which bytes above 127 can be.
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Without "..", as the log shows it.
std::string m_plResolved(const std::string& folder) {
    char* real = realpath(folder.c_str(), nullptr);
    // realpath fails when the folder does not exist, so a path that is not there comes back with
    // its ".." still in it.
    if (!real) return folder;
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
        const passwd* entry = getpwuid(getuid());
        home = entry ? entry->pw_dir : nullptr;
    }
    return m_plIsAbsolute(home) ? m_plWithSlash(home) + ".local/share/" : std::string();
}
}  // namespace

std::string PL_GetInstalledDataFolder(const std::string& programFolder, const char* name) {
    // For "/usr/bin" and "Foo" this builds "/usr/bin/../share/games/foo/", which resolves to
    // "/usr/share/games/foo/" if it exists.
    return m_plResolved(m_plWithSlash(programFolder) + "../share/games/" + m_plLowerCase(name) + "/");
}

std::string PL_GetUserDataFolder(const char* name) {
    const std::string home = m_plDataHome();
    if (home.empty()) {
        PL_SetFolderError("there is no home folder for the player's files");
        return std::string();
    }
    return home + m_plLowerCase(name) + "/";
}

bool PL_IsRegularFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool PL_MakeFolders(const std::string& folder) {
    // Makes one level per slash: "/a/b/" gives "/a", then "/a/b". The search starts at 1 to skip
    // the root's slash. A name after the last slash is not made, and the stat below then fails.
    for (size_t at = folder.find('/', 1); at != std::string::npos; at = folder.find('/', at + 1)) {
        const std::string part = folder.substr(0, at);
        // EEXIST also comes back for a plain file of that name, so the type is checked at the end.
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return PL_FailFolder("cannot be made", part, std::strerror(errno));
    }
    struct stat st;
    if (stat(folder.c_str(), &st) != 0) return PL_FailFolder("cannot be made", folder, std::strerror(errno));
    if (!S_ISDIR(st.st_mode)) return PL_FailFolder("cannot be made", folder, std::strerror(ENOTDIR));
    return true;
}

bool PL_IsFolderWritable(const std::string& folder) {
    // Making files in a folder takes search permission (X_OK) as well as write.
    return access(folder.c_str(), W_OK | X_OK) == 0 || PL_FailFolder("cannot be written", folder, std::strerror(errno));
}

bool PL_IsFolderReadable(const std::string& folder) { return access(folder.c_str(), R_OK | X_OK) == 0; }

bool PL_EnterFolder(const std::string& folder) {
    return chdir(folder.c_str()) == 0 || PL_FailFolder("cannot be entered", folder, std::strerror(errno));
}
