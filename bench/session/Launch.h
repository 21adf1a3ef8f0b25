#pragma once
// Starting the measured game and the bare window on a private X display, each
// from a fresh folder, and reading what they hold: the parts that mv_measure
// and mv_soak share.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/XSession.h"

using LN_Clock = std::chrono::steady_clock;

void LN_Sleep(int ms);
double LN_Ms(LN_Clock::time_point from, LN_Clock::time_point to);

// A build to run: its measured program and the game folder its data comes from.
struct LN_Program {
    std::string label, path, gameFolder;
};

// How every game and bare window is started from now on: full screen or windowed at scale 1,
// and the variables that choose its sound output (SDL's dummy driver until told).
void LN_SetFullScreen(bool fullScreen);
void LN_SetSoundEnvironment(const std::vector<std::string>& env);

// Starts argv[0] with the extra variables, descriptors opened onto files, stderr to /dev/null;
// started is when. -1 when it cannot start.
pid_t LN_Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               const std::vector<std::pair<int, std::string>>& outputs, LN_Clock::time_point& started);

// Milliseconds from started until the titled window shows a picture (anything but black in a
// strip across its middle); negative when it never does.
double LN_WaitForPicture(const XSession& x, const char* title, LN_Clock::time_point started, WindowBox& window);

// An xdotool script written to file and run on the display; true when it ran through in time.
bool LN_RunScript(const XSession& x, const std::string& file, const std::string& text, int timeoutMs);

// Resident memory now and its high-water mark, in MiB; zeros once the process has gone.
struct LN_Memory {
    double residentMib = 0, highestMib = 0;
};
LN_Memory LN_ReadMemory(pid_t pid);

// A fresh copy of a build's game folder with its measured program as the game: with a player
// record unless it is empty (no record: a first run), and with the settings of a mode (1 Timetrial,
// 2 Strategy; 0 writes none, the first run's defaults) at difficulty 10.
std::string LN_PrepareFolder(const LN_Program& p, const std::string& folder, const std::string& player, int mode);

struct LN_Started {
    pid_t pid = -1;
    LN_Clock::time_point t0;
    double pictureMs = -1;
    WindowBox window;
    std::string samples, startup;  // the sampler's two outputs (bench/session/Sampler.cpp)
};
// The game of a prepared folder, waited for until it shows its picture.
LN_Started LN_StartGame(const XSession& x, const std::string& game, const std::string& folder);
// A fresh game of the mode, started and showing its picture; false, with nothing left running, when it shows none.
bool LN_StartShown(const XSession& x, const LN_Program& p, const std::string& player, int mode,
                   const std::string& folder, LN_Started& s);

// Asks the process to end, kills it when it does not; its exit code, and its peak when asked.
int LN_Stop(pid_t pid, double* peakMib = nullptr);

// The first picture of the bare window (bench/session/BareWindow.cpp), full screen when games
// are; with its memory when asked.
double LN_BareWindowPicture(const XSession& x, const std::string& program, const std::string& folder,
                            double* steadyMib = nullptr, double* peakMib = nullptr);
