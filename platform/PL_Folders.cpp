/*
 * Holds the one shared text of the latest recorded folder failure and gets the program's folder
 * from SDL.
 */
#include "platform/PL_Folders.h"

#include <SDL.h>

#include "platform/PL_FolderError.h"

namespace {
std::string m_folderError;
}  // namespace

void PL_SetFolderError(const std::string& text) { m_folderError = text; }

bool PL_FailFolder(const char* what, const std::string& folder, const char* reason) {
    m_folderError = "the folder \"" + folder + "\" " + what + ": " + reason;
    return false;
}

const char* PL_GetFolderError() { return m_folderError.c_str(); }

std::string PL_GetProgramFolder() {
    char* base = SDL_GetBasePath();
    if (!base) {
        PL_SetFolderError(std::string("the program's folder is unknown: ") + SDL_GetError());
        return std::string();
    }
    // Copied before the free, since SDL's buffer belongs to the caller and must go back through
    // SDL_free.
    std::string folder = base;
    SDL_free(base);
    return folder;
}
