#include "platform/PL_Cursor.h"

#include <SDL.h>

void PL_SetArrowCursor() {
    // Kept for the whole run: the cursor must outlive every window that shows it.
    static SDL_Cursor* arrow = nullptr;
    if (!arrow) arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    if (arrow) SDL_SetCursor(arrow);
}
