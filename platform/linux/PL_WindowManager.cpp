#include "platform/PL_WindowManager.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

bool m_plBadRequest = false;

int m_plNoteError(Display*, XErrorEvent*) {
    m_plBadRequest = true;
    return 0;
}

// Up to limit 32-bit values of a property: their count, 0 when it is missing or not of that
// type. The values stay in data until XFree.
unsigned long m_plReadValues(Display* display, Window window, const char* name, Atom type, long limit,
                             unsigned char*& data) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, limit, False, type, &actualType,
                           &format, &count, &remaining, &data) == Success &&
        actualType == type && format == 32 && data)
        return count;
    return 0;
}

// The first value of a 32-bit property, 0 when it is missing or not of that type.
unsigned long m_plReadLong(Display* display, Window window, const char* name, Atom type) {
    unsigned char* data = nullptr;
    unsigned long value = 0;
    if (m_plReadValues(display, window, name, type, 1, data) == 1) value = *reinterpret_cast<unsigned long*>(data);
    if (data) XFree(data);
    return value;
}

bool m_plSupports(Display* display, Window root, const char* state) {
    const Atom wanted = XInternAtom(display, state, False);
    unsigned char* data = nullptr;
    const unsigned long count = m_plReadValues(display, root, "_NET_SUPPORTED", XA_ATOM, 4096, data);
    const Atom* atoms = reinterpret_cast<const Atom*>(data);
    bool found = false;
    for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == wanted;
    if (data) XFree(data);
    return found;
}

bool m_plX11Manager(Display* display) {
    const Window root = DefaultRootWindow(display);
    const Window check = m_plReadLong(display, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (!check) return false;
    // A manager that has gone leaves the root's property behind, but its check window goes with it.
    XSync(display, False);
    m_plBadRequest = false;
    int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(m_plNoteError);
    const Window self = m_plReadLong(display, check, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    XSync(display, False);
    XSetErrorHandler(previous);
    return !m_plBadRequest && self == check && m_plSupports(display, root, "_NET_WM_STATE_FULLSCREEN");
}

}  // namespace

bool PL_HasFullScreenManager(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info)) return false;
    if (info.subsystem == SDL_SYSWM_X11) return m_plX11Manager(info.info.x11.display);
    return info.subsystem == SDL_SYSWM_WAYLAND;
}
