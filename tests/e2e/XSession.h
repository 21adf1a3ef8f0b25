#pragma once
// A private X server for driving the real game: Xvfb on a display number of its
// own, screenshots of the root window, and real input through xdotool.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

struct Screenshot {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;         // rows top to bottom, 3 bytes a pixel
    uint32_t at(int x, int y) const;  // 0xRRGGBB, 0 outside
    bool savePng(const std::string& path) const;
};

struct WindowBox {
    unsigned long id = 0;
    int x = 0, y = 0, width = 0, height = 0;  // root coordinates
};

class XSession {
public:
    // Starts Xvfb with one screen of that size; check ok() afterwards.
    XSession(int width, int height);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    bool ok() const { return m_display != nullptr; }
    const std::string& name() const { return m_name; }  // ":N"
    int width() const { return m_width; }
    int height() const { return m_height; }

    Screenshot grab(int x, int y, int width, int height) const;
    Screenshot grab() const { return grab(0, 0, m_width, m_height); }
    // The mapped top-level window with this title, waiting up to timeoutMs.
    bool findWindow(const char* title, WindowBox& box, int timeoutMs) const;
    bool windowExists(unsigned long id) const;

    // xdotool with these arguments on this display; true when it exited 0 within the time.
    // One still running then is killed, so none sends input into what comes next.
    bool xdotool(const std::vector<std::string>& args, int timeoutMs = 10000) const;
    void moveTo(int x, int y) const;
    void press(int button = 1) const;
    void release(int button = 1) const;
    void click(int x, int y) const;
    void key(const char* keys) const;

    // What a window manager sends when the window's close box is clicked.
    void closeBox(unsigned long window) const;

    // A small window of its own that takes the keyboard focus away from the
    // game (there is no window manager), and gives it back when it goes.
    void takeFocus();
    void dropFocus();
    // What a window manager does to minimise and restore a window.
    void iconify(unsigned long window);
    void restore(unsigned long window);

    // Starts Debian's openbox on this display and waits until it manages windows.
    bool startWindowManager();
    // Asks the window manager to maximise a window, or to make it normal again.
    void maximise(unsigned long window, bool on);

private:
    pid_t m_server = -1;
    pid_t m_manager = -1;
    struct _XDisplay* m_display = nullptr;
    unsigned long m_focusWindow = 0;
    std::string m_name;
    int m_width = 0, m_height = 0;
};

// Runs a program with the given extra environment, its output to a file when one is named; -1 when it cannot start.
pid_t XS_Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               const std::string& output = "");
// The exit code, 128 + signal when killed, or -1 when it has not ended by then.
int XS_WaitExit(pid_t pid, int timeoutMs, struct rusage* usage = nullptr);
