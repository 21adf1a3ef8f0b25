#pragma once
// The real program started from a fresh copy of the game folder on a private
// X display, and the files it leaves beside itself.
#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/e2e/XSession.h"

// The back buffer is 800 × 600; the window shows it scaled with the aspect kept.
struct ScreenMap {
    WindowBox window;
    double scale = 1.0;
    int left = 0, top = 0;  // root position of back-buffer pixel (0, 0)
    int x(double backX) const { return left + int(backX * scale); }
    int y(double backY) const { return top + int(backY * scale); }
};
ScreenMap GR_MapWindow(const WindowBox& window);

// What a wait for the program allows: it only catches a hang. On two cores loaded by four busy
// loops a start-up took up to 1.5 s and an end 1.0 s under the sanitizers (1.3 s and 0.5 s
// optimised); a second clone's test run may load them more, and this is far more than ten times it.
const int GR_HANG_MS = 60000;

// The game's data as it ships (every art set, the icon, the loose panels), from a game folder
// into an existing folder; not the program.
void GR_CopyShippedFiles(const std::string& from, const std::string& to);

class GameRun {
public:
    // Copies the game folder into folder (emptied first).
    explicit GameRun(const std::string& folder);
    ~GameRun();  // kills a copy still running

    const std::string& folder() const { return m_folder; }
    std::string path(const std::string& name) const { return m_folder + "/" + name; }
    std::string read(const std::string& name) const;
    void write(const std::string& name, const std::string& bytes) const;
    bool exists(const std::string& name) const;
    void remove(const std::string& name) const;

    // Starts the program from another working folder; wrapper (e.g. valgrind) goes in front.
    // Variables in env take the place of the ones of the same name it would have.
    bool start(const XSession& x, const std::string& wrapper = "", const std::vector<std::string>& env = {});
    // The same on a display that env names (DISPLAY or WAYLAND_DISPLAY with SDL_VIDEODRIVER).
    bool startOn(const std::vector<std::string>& env, const std::string& wrapper = "");
    // Waits for the window and maps the back buffer onto it.
    bool waitWindow(const XSession& x, ScreenMap& map, int timeoutMs = GR_HANG_MS) const;
    // Waits for a line in the log.
    bool waitLog(const std::string& text, int timeoutMs = GR_HANG_MS) const;
    // Exit code, or -1 when still running after timeoutMs.
    int waitExit(int timeoutMs = GR_HANG_MS);
    // Presses OK on a message box of the program's until the program ends; its exit code.
    // A key sent before the box listens for keys is lost, so it is sent again until the box goes.
    int answerBox(const XSession& x, const WindowBox& box);
    pid_t pid() const { return m_pid; }

private:
    std::string m_folder;
    std::string m_runtime;  // the instance lock lives here, so other runs on this machine do not count
    pid_t m_pid = -1;
};

// Presses OK on a program's box until the program ends: its exit code, or -1 when it runs on past
// the hang limit. A key sent before the box listens for keys is lost, so it is sent again until the
// box goes. AnswerBox first waits for the box with this caption (it fills box when given); a program
// that ends before any box shows gives its code as it is.
int GR_PressOk(const XSession& x, pid_t pid, const WindowBox& box);
int GR_AnswerBox(const XSession& x, pid_t pid, const char* caption, WindowBox* box = nullptr);

// A picture that stays the same for a while: animations and fades are over, and the
// window has stopped moving. Updates box to where the window now is; the last picture.
Screenshot GR_Settled(const XSession& x, WindowBox& box, int timeoutMs = 15000);

// Where the built game folder is.
std::string GR_GameFolder();
// A fresh folder for one test below the tests' temporary folder.
std::string GR_TestFolder(const std::string& name);
