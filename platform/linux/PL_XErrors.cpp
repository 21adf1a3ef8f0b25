/*
 * Catches X errors between a begin and an end call, where Xlib's default handler would end the
 * program. The handler is process-wide, and the first error's text is kept for the caller.
 */
#include "platform/PL_XErrors.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xlib.h>

#include <cstdio>

namespace {
int (*m_previous)(Display*, XErrorEvent*) = nullptr;
bool m_catching = false;
bool m_caught = false;
char m_text[160];

int m_plNoteError(Display* display, XErrorEvent* error) {
    if (m_caught) return 0;
    m_caught = true;
    char what[96] = "";
    XGetErrorText(display, error->error_code, what, sizeof what);
    std::snprintf(m_text, sizeof m_text, "%s (request %u.%u)", what, unsigned(error->request_code),
                  unsigned(error->minor_code));
    return 0;
}
}  // namespace

void PL_BeginCatchingXErrors() {
    // A second begin would save our own handler as the previous one.
    if (m_catching) return;
    m_catching = true;
    m_caught = false;
    m_text[0] = '\0';
    m_previous = XSetErrorHandler(m_plNoteError);
}

bool PL_EndCatchingXErrors(SDL_Window* window, char* reason, size_t size) {
    if (!m_catching) return true;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // Errors arrive late: XSync waits until the server has answered every request sent, while our
    // handler is still in place.
    if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
        XSync(info.info.x11.display, False);
    XSetErrorHandler(m_previous);
    m_catching = false;
    // The reason is written only after an error; otherwise the buffer stays as it was.
    if (m_caught && reason && size) std::snprintf(reason, size, "%s", m_text);
    return !m_caught;
}
