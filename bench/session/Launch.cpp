/*
 * Starts the game and a bare window as child processes on an X display and times how long each
 * takes to show a picture. A game run goes from a rebuilt folder with its record and settings,
 * through a spawn with the display and sound variables, to polling the window until its middle
 * strip is no longer black. The full-screen flag and the sound variables are shared by later
 * starts, so set them before a folder is prepared or a process spawned. A process from
 * LN_StartGame stays the caller's to end, even when no picture came.
 */
#include "bench/session/Launch.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/e2e/GameRun.h"

namespace {

bool m_fullScreen = false;
std::vector<std::string> m_soundEnvironment{"SDL_AUDIODRIVER=dummy"};

// Anything but black in a strip across the middle of the window (a small grab keeps the polling quick).
bool m_lnHasPicture(const XSession& x, const WindowBox& w) {
    const int rows = 8;
    Screenshot shot = x.grab(w.x, w.y + w.height / 2 - rows / 2, w.width, rows);
    // With three bytes to a pixel, a step of 7 falls on a different colour channel each time
    // (bytes 0, 7 and 14 are channels 0, 1 and 2), so a picture in one pure colour is still
    // noticed. An empty grab counts as black.
    for (size_t i = 0; i < shot.rgb.size(); i += 7)
        if (shot.rgb[i] > 16) return true;
    return false;
}

void m_lnPutInt(std::string& bytes, int32_t v) {
    // Lowest byte first whatever the host's order: 800 becomes 20 03 00 00 in hex. The cast to
    // unsigned keeps the shifts well defined for negative values.
    for (int i = 0; i < 4; ++i) bytes.push_back(char((uint32_t(v) >> (8 * i)) & 0xFF));
}

// Settings: the mode, difficulty 10, windowed at scale 1 (or full screen), volume 60.
std::string m_lnSettings(int mode) {
    std::string bytes;
    for (int32_t v : {mode, 10, m_fullScreen ? 0 : 1, 60, 60}) m_lnPutInt(bytes, v);
    return bytes;
}

}  // namespace

void LN_Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

double LN_Ms(LN_Clock::time_point from, LN_Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

void LN_SetFullScreen(bool fullScreen) { m_fullScreen = fullScreen; }
void LN_SetSoundEnvironment(const std::vector<std::string>& env) { m_soundEnvironment = env; }

pid_t LN_Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               const std::vector<std::pair<int, std::string>>& outputs, LN_Clock::time_point& started) {
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) vars.push_back(*e);
    vars.insert(vars.end(), env.begin(), env.end());
    std::vector<char*> envp;
    // The pointer lists point into vars and args, so neither vector may change once its pointers
    // are taken. Both lists need the closing null.
    for (std::string& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (std::string& a : args) argp.push_back(a.data());
    argp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (const auto& [fd, file] : outputs)
        posix_spawn_file_actions_addopen(&actions, fd, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    started = LN_Clock::now();
    // Returns an error number rather than -1, hence the test against 0. The path is taken as
    // given, without a search of PATH, and argv must not be empty.
    int spawned = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

double LN_WaitForPicture(const XSession& x, const char* title, LN_Clock::time_point started, WindowBox& window) {
    while (LN_Ms(started, LN_Clock::now()) < 20000) {
        // The clock is read again after the grab, so the figure includes the grab that found the
        // picture.
        if (x.findWindow(title, window, 0) && m_lnHasPicture(x, window)) return LN_Ms(started, LN_Clock::now());
        LN_Sleep(1);
    }
    return -1;
}

bool LN_RunScript(const XSession& x, const std::string& file, const std::string& text, int timeoutMs) {
    // The temporary stream closes at the end of this statement, so the script is completely
    // written before xdotool opens it.
    std::ofstream(file) << text;
    return x.xdotool({file}, timeoutMs);
}

LN_Memory LN_ReadMemory(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    LN_Memory memory;
    std::string key;
    double kb = 0;
    while (in >> key) {
        if (key == "VmHWM:" && in >> kb) memory.highestMib = kb / 1024.0;
        if (key == "VmRSS:" && in >> kb) memory.residentMib = kb / 1024.0;
        // Drops the rest of the line, so the next word read is a key again. key is only scratch
        // space here.
        std::getline(in, key);
    }
    return memory;
}

std::string LN_PrepareFolder(const LN_Program& p, const std::string& folder, const std::string& player, int mode) {
    namespace fs = std::filesystem;
    fs::remove_all(folder);
    fs::create_directories(folder + "/runtime");
    // XDG_RUNTIME_DIR is expected to be open to its owner alone.
    fs::permissions(folder + "/runtime", fs::perms::owner_all, fs::perm_options::replace);
    const std::string game = folder + "/game";
    fs::create_directories(game);
    // The game as it ships, its larger art sets too.
    GR_CopyShippedFiles(p.gameFolder, game);
    fs::copy_file(p.path, game + "/mervane");
    if (!player.empty()) std::ofstream(game + "/Player.dat", std::ios::binary) << player;
    if (mode) std::ofstream(game + "/Mervane.cfg", std::ios::binary) << m_lnSettings(mode);
    return game;
}

LN_Started LN_StartGame(const XSession& x, const std::string& game, const std::string& folder) {
    LN_Started s;
    s.samples = game + "/samples.txt";
    s.startup = game + "/startup.txt";
    std::vector<std::string> env{"DISPLAY=" + x.name(), "SDL_VIDEODRIVER=x11", "XDG_RUNTIME_DIR=" + folder + "/runtime"};
    env.insert(env.end(), m_soundEnvironment.begin(), m_soundEnvironment.end());
    s.pid = LN_Spawn({game + "/mervane"}, env, {{3, s.samples}, {4, s.startup}}, s.t0);
    // A picture time of -1 with a positive pid means the process runs but showed nothing in time.
    if (s.pid > 0) s.pictureMs = LN_WaitForPicture(x, "Mervane Demo", s.t0, s.window);
    return s;
}

int LN_Stop(pid_t pid, double* peakMib) {
    struct rusage usage {};
    // The pid must be a real one: kill with -1 would signal every process the user may signal.
    // Callers test it first.
    kill(pid, SIGTERM);
    int code = XS_WaitExit(pid, 20000, &usage);
    if (code < 0) {
        kill(pid, SIGKILL);
        code = XS_WaitExit(pid, 5000, &usage);
    }
    // Linux gives ru_maxrss in KiB.
    if (peakMib) *peakMib = usage.ru_maxrss / 1024.0;
    return code;
}

bool LN_StartShown(const XSession& x, const LN_Program& p, const std::string& player, int mode,
                   const std::string& folder, LN_Started& s) {
    s = LN_StartGame(x, LN_PrepareFolder(p, folder, player, mode), folder);
    if (s.pictureMs >= 0) return true;
    if (s.pid > 0) LN_Stop(s.pid);
    return false;
}

double LN_BareWindowPicture(const XSession& x, const std::string& program, const std::string& folder, double* steadyMib,
                            double* peakMib) {
    std::filesystem::create_directories(folder);
    std::vector<std::string> argv{program};
    if (m_fullScreen) argv.push_back("--full-screen");
    LN_Clock::time_point t0;
    const pid_t pid = LN_Spawn(argv,
                               {"DISPLAY=" + x.name(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                                "XDG_RUNTIME_DIR=" + folder, "HOME=" + folder},
                               {}, t0);
    if (pid < 0) return -1;
    WindowBox window;
    const double ms = LN_WaitForPicture(x, "bare window", t0, window);
    if (steadyMib) {
        // Lets the memory settle, and only when it is asked for, so plain picture timings stay
        // short.
        LN_Sleep(1500);
        *steadyMib = LN_ReadMemory(pid).residentMib;
    }
    LN_Stop(pid, peakMib);
    return ms;
}
