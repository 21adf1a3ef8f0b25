#pragma once
// A Wayland compositor of its own for the real game: sway headless with
// Xwayland, run as an unprivileged account (sway refuses root) in a folder of
// its own, ended by its pid; a keyboard and a pointer for its seat, which a
// headless compositor lacks; screenshots with grim, input and closing with swaymsg.
#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/e2e/XSession.h"

// A window as the compositor's tree tells it.
struct WaylandWindow {
    bool found = false, visible = false, focused = false;
    std::string shell;  // "xdg_shell" natively, "xwayland" through Xwayland
    WindowBox box;      // output coordinates
};

class WaylandSession {
public:
    // Starts sway in a folder of its own below the system's temporary folder, where the account
    // can reach it; check ok() and why().
    WaylandSession();
    ~WaylandSession();  // ends what it started and removes its folder
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;

    bool ok() const { return m_sway > 0 && m_keyboard > 0 && m_pointer > 0 && !m_xDisplay.empty(); }
    const std::string& why() const { return m_why; }
    // Where the clients' own folders go: the account owns it.
    const std::string& folder() const { return m_folder; }

    // What runs a program as the session's account (empty when the tests already are one).
    std::string asAccount() const;
    // Gives a folder and everything in it to the session's account.
    void own(const std::string& path) const;
    // The variables a client needs: the compositor's socket, natively or through Xwayland.
    std::vector<std::string> nativeEnvironment() const;
    std::vector<std::string> xwaylandEnvironment() const;

    // swaymsg with these arguments; its output.
    bool swaymsg(const std::vector<std::string>& args, std::string* output = nullptr) const;
    WaylandWindow findWindow(const char* title, int timeoutMs) const;
    bool grab(Screenshot& shot) const;
    void click(int x, int y) const;

private:
    std::string m_folder, m_runtime, m_why, m_xDisplay, m_ipc, m_wayland;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    bool m_switch = false;  // run as another account
    pid_t m_sway = -1, m_keyboard = -1, m_pointer = -1;
};
