#pragma once
// X errors while the GL driver is loaded or makes a context: caught and told, so the
// start-up that needed them fails as any other, instead of Xlib ending the process.
#include <cstddef>

struct SDL_Window;

void PL_BeginCatchingXErrors();
// Waits for the X server's answers on the window's connection (when there is one) and
// stops catching: true when no error came, else false with the first one's text in reason.
bool PL_EndCatchingXErrors(SDL_Window* window, char* reason, size_t size);
