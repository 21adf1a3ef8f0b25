/*
 * Runs a private Xvfb server as a child process, talks to it over one Xlib connection and sends
 * input by running xdotool on the same display. The constructor starts the server, learns its
 * display number through a pipe and connects; when a step fails the display stays null, and the
 * methods that use the connection return early. XS_Spawn and XS_WaitExit start and reap the
 * xdotool and window manager children, and the destructor stops the manager before the server.
 * Windows are found by walking the tree from the root, and the id found is what the later calls
 * take.
 */
#include "tests/e2e/XSession.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "tools/lib/PngWriter.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Entries of extra have the form NAME=value and win over inherited ones of the same name. The
// comparison runs through the '=', so DISPLAY=:5 drops DISPLAY=:0 but keeps DISPLAY_X=1.
std::vector<std::string> CurrentEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        bool replaced = false;
        for (const std::string& x : extra) {
            size_t eq = x.find('=');
            if (strncmp(*e, x.c_str(), eq + 1) == 0) replaced = true;
        }
        if (!replaced) env.push_back(*e);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// The result points into the given strings, so they must outlive it and stay unchanged while it is
// used. The closing null ends the list for posix_spawnp.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (std::string& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

// IsViewable asks that the window and its ancestors are mapped, so a mapped child of an unmapped
// parent does not count.
bool Viewable(Display* d, Window w) {
    XWindowAttributes a;
    return XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
}

// Of any text type: SDL's message box names its window in UTF-8, which XFetchName does not read.
bool TitleIs(Display* d, Window w, const char* title) {
    XTextProperty name{};
    if (!XGetWMName(d, w, &name) || !name.value) return false;
    const size_t length = strlen(title);
    // The lengths are compared first, so a title that merely begins with the wanted text does not
    // match, and memcmp stays within the property.
    bool same = name.format == 8 && name.nitems == length && memcmp(name.value, title, length) == 0;
    XFree(name.value);
    return same;
}

// Depth first: SDL's window is a child of the root here, but a window manager would reparent it.
bool FindTitled(Display* d, Window w, const char* title, Window& found) {
    if (TitleIs(d, w, title) && Viewable(d, w)) {
        found = w;
        return true;
    }
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    // A window can vanish between being listed and being asked about. That counts as no match, and
    // the caller's loop goes on with its siblings.
    if (!XQueryTree(d, w, &root, &parent, &children, &count)) return false;
    bool hit = false;
    for (unsigned int i = 0; i < count && !hit; ++i) hit = FindTitled(d, children[i], title, found);
    if (children) XFree(children);
    return hit;
}

// Xlib's default handler ends the process on an error such as BadWindow. With this one the failing
// lookup just returns zero, which the lookups here test for. The handler applies to the whole
// process, not to one connection.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

uint32_t Screenshot::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    // In a picture 4 pixels wide, (2, 1) is pixel 1 * 4 + 2 = 6 and starts at byte 18.
    const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

bool Screenshot::savePng(const std::string& path) const {
    std::vector<uint8_t> rgba;
    rgba.reserve(size_t(width) * height * 4);
    for (size_t i = 0; i < rgb.size(); i += 3) rgba.insert(rgba.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
    std::vector<uint8_t> png;
    if (!PNGW_Write(uint32_t(width), uint32_t(height), rgba, png)) return false;
    FILE* out = fopen(path.c_str(), "wb");
    if (!out) return false;
    bool ok = fwrite(png.data(), 1, png.size(), out) == png.size();
    // fclose comes first so that the file is closed even after a short write. Its result counts
    // too, because buffered bytes may fail only when they are flushed.
    return fclose(out) == 0 && ok;
}

XSession::XSession(int width, int height) : m_width(width), m_height(height) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return;
    // Xvfb picks a free display number and writes it to the pipe once it accepts clients.
    std::vector<std::string> argv{
        "Xvfb",      "-displayfd", std::to_string(pipeFds[1]),
        "-screen",   "0",          std::to_string(width) + "x" + std::to_string(height) + "x24",
        "-nolisten", "tcp",        "-noreset"};
    std::vector<char*> args = Pointers(argv);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int spawned = posix_spawnp(&m_server, "Xvfb", &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's copy of the write end closed, read returns 0 if the server ends without
    // writing a number. Otherwise it would wait for ever.
    close(pipeFds[1]);
    if (spawned != 0) {
        // A failed spawn leaves the pid unspecified, and the destructor signals any positive
        // value.
        m_server = -1;
        close(pipeFds[0]);
        return;
    }
    char number[16] = {};
    size_t got = 0;
    ssize_t n;
    // The number may come in pieces, so reading goes on until the newline. At most 15 bytes are
    // taken, which leaves a terminating zero.
    while (got < sizeof number - 1 && (n = read(pipeFds[0], number + got, sizeof number - 1 - got)) > 0) {
        got += size_t(n);
        if (memchr(number, '\n', got)) break;
    }
    close(pipeFds[0]);
    if (got == 0) return;
    // Cut at the newline, so the bytes "99\n" give ":99".
    m_name = ":" + std::string(number, strcspn(number, "\n"));
    m_display = XOpenDisplay(m_name.c_str());
    if (m_display) XSetErrorHandler(IgnoreErrors);
}

XSession::~XSession() {
    // The focus window can only be destroyed while the connection is open, so this comes before
    // XCloseDisplay.
    dropFocus();
    if (m_manager > 0) {
        kill(m_manager, SIGTERM);
        if (XS_WaitExit(m_manager, 5000) < 0) {
            kill(m_manager, SIGKILL);
            XS_WaitExit(m_manager, 5000);
        }
    }
    if (m_display) XCloseDisplay(m_display);
    if (m_server > 0) {
        kill(m_server, SIGTERM);
        // A negative result after 5 seconds leads to SIGKILL, and the second wait reaps the child.
        if (XS_WaitExit(m_server, 5000) < 0) {
            kill(m_server, SIGKILL);
            XS_WaitExit(m_server, 5000);
        }
    }
}

Screenshot XSession::grab(int x, int y, int width, int height) const {
    Screenshot shot;
    if (!m_display) return shot;
    // The rectangle must lie inside the root window. If the server refuses it, the empty shot is
    // returned, whose at() gives 0 everywhere.
    XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), x, y, unsigned(width), unsigned(height),
                              AllPlanes, ZPixmap);
    if (!image) return shot;
    shot.width = width;
    shot.height = height;
    shot.rgb.resize(size_t(width) * height * 3);
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            unsigned long p = XGetPixel(image, col, row);
            uint8_t* out = &shot.rgb[(size_t(row) * width + col) * 3];
            // The shifts fit masks of 0xFF0000, 0xFF00 and 0xFF, the usual layout of the 24-bit
            // screen the constructor asks for.
            out[0] = uint8_t((p & image->red_mask) >> 16);
            out[1] = uint8_t((p & image->green_mask) >> 8);
            out[2] = uint8_t(p & image->blue_mask);
        }
    XDestroyImage(image);
    return shot;
}

bool XSession::findWindow(const char* title, WindowBox& box, int timeoutMs) const {
    if (!m_display) return false;
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // The body runs before the time is looked at, so a timeout of 0 still makes one search.
    do {
        Window found = 0;
        if (FindTitled(m_display, DefaultRootWindow(m_display), title, found)) {
            XWindowAttributes a;
            Window child;
            // The attributes give a position relative to the parent, so the window's own origin is
            // translated to the root instead. If the window has gone meanwhile, the search starts
            // again.
            if (XGetWindowAttributes(m_display, found, &a) &&
                XTranslateCoordinates(m_display, found, DefaultRootWindow(m_display), 0, 0, &box.x, &box.y, &child)) {
                box.id = found;
                box.width = a.width;
                box.height = a.height;
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (Clock::now() < end);
    return false;
}

// An unmapped window still exists for this test, unlike for findWindow.
bool XSession::windowExists(unsigned long id) const {
    XWindowAttributes a;
    return m_display && XGetWindowAttributes(m_display, id, &a) != 0;
}

bool XSession::xdotool(const std::vector<std::string>& args, int timeoutMs) const {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_t pid = XS_Spawn(argv, {"DISPLAY=" + m_name});
    if (pid <= 0) return false;
    const int code = XS_WaitExit(pid, timeoutMs);
    if (code < 0) {
        kill(pid, SIGKILL);
        XS_WaitExit(pid, 5000);
    }
    return code == 0;
}

void XSession::moveTo(int x, int y) const { xdotool({"mousemove", std::to_string(x), std::to_string(y)}); }
// The button stays down in the server after xdotool has ended, so press, moveTo and release in
// turn make a drag.
void XSession::press(int button) const { xdotool({"mousedown", std::to_string(button)}); }
void XSession::release(int button) const { xdotool({"mouseup", std::to_string(button)}); }
void XSession::key(const char* keys) const { xdotool({"key", keys}); }

void XSession::click(int x, int y) const {
    // Moving first lets the control see the pointer enter before the press.
    moveTo(x, y);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    xdotool({"click", "1"});
}

void XSession::closeBox(unsigned long window) const {
    if (!m_display) return;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the message goes to the client that created the window. That client
    // decides what to do, so the window may still be there on return.
    XSendEvent(m_display, window, False, NoEventMask, &e);
    XSync(m_display, False);
}

void XSession::takeFocus() {
    if (!m_display || m_focusWindow) return;
    Window w = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 16, 16, 0, 0, 0);
    XStoreName(m_display, w, "focus holder");
    XMapRaised(m_display, w);
    XSync(m_display, False);
    // The server refuses the focus to a window that is not viewable, so this follows the mapping.
    XSetInputFocus(m_display, w, RevertToPointerRoot, CurrentTime);
    XSync(m_display, False);
    m_focusWindow = w;
}

void XSession::dropFocus() {
    if (!m_display || !m_focusWindow) return;
    // The focus was set with RevertToPointerRoot, so once its window is destroyed the keyboard
    // goes to whichever window the pointer is in.
    XDestroyWindow(m_display, m_focusWindow);
    m_focusWindow = 0;
    XSync(m_display, False);
}

void XSession::iconify(unsigned long window) {
    if (!m_display) return;
    Atom state = XInternAtom(m_display, "_NET_WM_STATE", False);
    Atom hidden = XInternAtom(m_display, "_NET_WM_STATE_HIDDEN", False);
    Atom wmState = XInternAtom(m_display, "WM_STATE", False);
    // Xlib takes format 32 property data as an array of long, even where long has 64 bits.
    long iconic[2] = {IconicState, None};
    XChangeProperty(m_display, window, wmState, wmState, 32, PropModeReplace, reinterpret_cast<unsigned char*>(iconic),
                    2);
    XChangeProperty(m_display, window, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&hidden), 1);
    // Unmapped last, so a client that reads the properties when it sees the unmap event finds the
    // iconic state already there.
    XUnmapWindow(m_display, window);
    XSync(m_display, False);
}

void XSession::restore(unsigned long window) {
    if (!m_display) return;
    Atom state = XInternAtom(m_display, "_NET_WM_STATE", False);
    Atom wmState = XInternAtom(m_display, "WM_STATE", False);
    long normal[2] = {NormalState, None};
    XChangeProperty(m_display, window, wmState, wmState, 32, PropModeReplace, reinterpret_cast<unsigned char*>(normal),
                    2);
    XDeleteProperty(m_display, window, state);
    // Mapped before it is given the focus, which a window that is not viewable cannot take.
    XMapRaised(m_display, window);
    XSync(m_display, False);
    XSetInputFocus(m_display, window, RevertToPointerRoot, CurrentTime);
    XSync(m_display, False);
}

bool XSession::startWindowManager() {
    if (!m_display || m_manager > 0) return m_manager > 0;
    m_manager = XS_Spawn({"openbox", "--sm-disable"}, {"DISPLAY=" + m_name});
    if (m_manager <= 0) return false;
    // A manager announces itself with a check window named on the root.
    const Atom check = XInternAtom(m_display, "_NET_SUPPORTING_WM_CHECK", False);
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < end) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        const bool found = XGetWindowProperty(m_display, DefaultRootWindow(m_display), check, 0, 1, False, XA_WINDOW,
                                              &type, &format, &count, &remaining, &data) == Success &&
                           count == 1;
        if (data) XFree(data);
        if (found) return true;
        // This wait is also the 20 ms pause between two looks, and it ends the loop early when the
        // manager exits.
        if (XS_WaitExit(m_manager, 20) >= 0) break;
    }
    return false;
}

void XSession::maximise(unsigned long window, bool on) {
    if (!m_display) return;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(m_display, "_NET_WM_STATE", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = on ? 1 : 0;  // add, remove
    e.xclient.data.l[1] = long(XInternAtom(m_display, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    e.xclient.data.l[2] = long(XInternAtom(m_display, "_NET_WM_STATE_MAXIMIZED_VERT", False));
    e.xclient.data.l[3] = 1;  // from an application
    // Sent to the root with these masks, the request reaches the window manager, which does the
    // resizing. Without a manager nothing changes.
    XSendEvent(m_display, DefaultRootWindow(m_display), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XSync(m_display, False);
}

pid_t XS_Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& output) {
    std::vector<std::string> args = argv;
    std::vector<std::string> vars = CurrentEnvironment(env);
    std::vector<char*> a = Pointers(args), e = Pointers(vars);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!output.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        // Duplicated after descriptor 1 is opened, so errors and normal output go to the same open
        // file. O_APPEND keeps what earlier runs wrote there.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, a[0], &actions, nullptr, a.data(), e.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

// The call that returns a code also reaps the child, so asking again for the same pid gives -1. A
// child ended by SIGKILL gives 128 + 9 = 137.
int XS_WaitExit(pid_t pid, int timeoutMs, struct rusage* usage) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        struct rusage local;
        pid_t r = wait4(pid, &status, WNOHANG, usage ? usage : &local);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // Looked at after wait4, so even a timeout of 0 reports a child that has already ended.
        if (r < 0 || Clock::now() >= end) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}
