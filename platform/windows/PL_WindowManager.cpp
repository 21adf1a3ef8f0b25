#include "platform/PL_WindowManager.h"

// The desktop always looks after a full screen window here.
bool PL_HasFullScreenManager(SDL_Window*) { return true; }
