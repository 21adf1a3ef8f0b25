#include "platform/PL_XErrors.h"

// No X server here: nothing to catch.
void PL_BeginCatchingXErrors() {}

bool PL_EndCatchingXErrors(SDL_Window*, char*, size_t) { return true; }
