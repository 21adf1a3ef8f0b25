/*
 * Decides whether full screen can be asked of a window manager for a given SDL window. Wayland is
 * answered at once; on X the root window must name a check window, that window must name itself,
 * and the root's list of supported features must hold the full-screen state. While the check
 * window is probed, a temporary error handler sets a flag instead of letting Xlib end the process.
 */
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

// The first value of a 32-bit property, 0 when it is missing or not of that type.
unsigned long m_plReadLong(Display* display, Window window, const char* name, Atom type) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    unsigned long value = 0;
    // Xlib hands format 32 data back as an array of longs, so the value is read as unsigned long
    // even where that is 64 bits wide.
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1, False, type, &actualType,
                           &format, &count, &remaining, &data) == Success &&
        actualType == type && format == 32 && count == 1 && data)
        value = *reinterpret_cast<unsigned long*>(data);
    if (data) XFree(data);
    return value;
}

bool m_plSupports(Display* display, Window root, const char* state) {
    const Atom wanted = XInternAtom(display, state, False);
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display, root, XInternAtom(display, "_NET_SUPPORTED", False), 0, 4096, False, XA_ATOM,
                           &actualType, &format, &count, &remaining, &data) == Success &&
        actualType == XA_ATOM && format == 32 && data) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == wanted;
    }
    if (data) XFree(data);
    return found;
}

bool m_plX11Manager(Display* display) {
    const Window root = DefaultRootWindow(display);
    const Window check = m_plReadLong(display, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (!check) return false;
    // A manager that has gone leaves the root's property behind, but its check window goes with it.
    XSync(display, False);
    // The sync above lets errors of earlier requests reach the old handler, so the flag tells of
    // this probe alone.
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
    // SDL checks this version to know the structure's layout, so it must be filled in before the
    // call.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info)) return false;
    if (info.subsystem == SDL_SYSWM_X11) return m_plX11Manager(info.info.x11.display);
    return info.subsystem == SDL_SYSWM_WAYLAND;
}
