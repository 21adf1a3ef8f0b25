// Whole-process figures of the real game on a private X display, each the
// median of several runs, with where the start-up time goes, which threads use
// the CPU while the game is away, and the first picture of a bare GL window
// started the same way as a yardstick.
// Usage: mv_measure <measured program> <bare window program> [runs] [screen WxH, 1280x800]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/GameRun.h"
#include "tests/e2e/Layout.h"
#include "tests/e2e/XSession.h"

namespace {

using Clock = std::chrono::steady_clock;

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

double Ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Sample {
    double ms = 0, presents = 0, drawCalls = 0, cpuUs = 0;
};

Sample LastSample(const std::string& file) {
    std::ifstream in(file);
    Sample s, last;
    while (in >> s.ms >> s.presents >> s.drawCalls >> s.cpuUs) last = s;
    return last;
}

// Frames per second, CPU per frame and (if asked) draw calls per frame between two samples.
void FrameFigures(const Sample& a, const Sample& b, double& fps, double& cpuMsPerFrame, double* drawCallsPerFrame) {
    const double frames = b.presents - a.presents;
    if (frames <= 0 || b.ms <= a.ms) return;
    fps = frames * 1000.0 / (b.ms - a.ms);
    cpuMsPerFrame = (b.cpuUs - a.cpuUs) / 1000.0 / frames;
    if (drawCallsPerFrame) *drawCallsPerFrame = (b.drawCalls - a.drawCalls) / frames;
}

// utime + stime from a /proc stat file, in milliseconds; the name in brackets goes to name.
double StatCpuMs(const std::string& file, std::string* name = nullptr) {
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t open = text.find('('), close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return 0;
    if (name) *name = text.substr(open + 1, close - open - 1);
    std::istringstream fields(text.substr(close + 2));
    std::string f;
    double utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14) utime = std::atof(f.c_str());
        if (i == 15) stime = std::atof(f.c_str());
    }
    return (utime + stime) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// Each thread's CPU milliseconds by thread id, with its name: from schedstat, which counts
// nanoseconds, where the kernel has it (stat counts ticks of 10 ms, coarse for a quiet thread).
struct ThreadCpu {
    std::string name;
    double ms = 0;
};
std::map<std::string, ThreadCpu> ThreadsCpuMs(pid_t pid) {
    std::map<std::string, ThreadCpu> threads;
    std::error_code error;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        ThreadCpu t;
        t.ms = StatCpuMs(task.path().string() + "/stat", &t.name);
        std::ifstream sched(task.path().string() + "/schedstat");
        double ns = 0;
        if (sched >> ns) t.ms = ns / 1e6;
        threads[task.path().filename().string()] = t;
    }
    return threads;
}

// Threads of one pool ("llvmpipe-0", "llvmpipe-1" ...) count as one.
std::string ThreadGroup(const std::string& name) {
    size_t end = name.size();
    while (end > 0 && std::isdigit(static_cast<unsigned char>(name[end - 1]))) --end;
    return end < name.size() && end > 0 ? name.substr(0, end) + "*" : name;
}

// The sampler's own thread is the measurement, not the game: it is left out of the total.
const char* const kSamplerThread = "mv-sampler";

struct CpuUse {
    double total = 0;                        // % of one core, the whole process but the sampler
    std::map<std::string, double> byThread;  // % of one core per thread group
};

CpuUse CpuShare(pid_t pid, int ms) {
    auto before = ThreadsCpuMs(pid);
    auto t0 = Clock::now();
    Sleep(ms);
    auto after = ThreadsCpuMs(pid);
    const double elapsed = Ms(t0, Clock::now());
    CpuUse use;
    for (const auto& [tid, t] : after) {
        auto was = before.find(tid);
        const double share = (t.ms - (was != before.end() ? was->second.ms : 0.0)) / elapsed * 100.0;
        use.byThread[ThreadGroup(t.name)] += share;
        if (t.name != kSamplerThread) use.total += share;
    }
    return use;
}

// Anything but black in a strip across the middle of the window (a small grab keeps the polling quick).
bool HasPicture(const XSession& x, const WindowBox& w) {
    const int rows = 8;
    Screenshot shot = x.grab(w.x, w.y + w.height / 2 - rows / 2, w.width, rows);
    for (size_t i = 0; i < shot.rgb.size(); i += 7)
        if (shot.rgb[i] > 16) return true;
    return false;
}

pid_t Spawn(const std::string& path, const std::vector<std::string>& env,
            const std::vector<std::pair<int, std::string>>& outputs, Clock::time_point& started) {
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) vars.push_back(*e);
    vars.insert(vars.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (std::string& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string program = path;
    std::vector<char*> argv{program.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (const auto& [fd, file] : outputs)
        posix_spawn_file_actions_addopen(&actions, fd, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    started = Clock::now();
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

// Milliseconds from started until the titled window shows a picture; negative when it never does.
double WaitForPicture(const XSession& x, const char* title, Clock::time_point started, WindowBox& window) {
    while (Ms(started, Clock::now()) < 20000) {
        if (x.findWindow(title, window, 0) && HasPicture(x, window)) return Ms(started, Clock::now());
        Sleep(1);
    }
    return -1;
}

// The start-up parts, in the order they happen: what each is, and how it is found in the sampler's lines.
struct StartupPart {
    const char* key;
    const char* what;
};
const StartupPart kParts[] = {
    {"loading", "program loading, until main begins"},
    {"early", "log, files, archive, clock, settings"},
    {"display", "display connection and OpenGL driver loading"},
    {"window", "window, icon, video modes"},
    {"context", "OpenGL context"},
    {"devices", "input, sound, toolkit"},
    {"panels", "panels and pictures (the game step)"},
    {"decode-main", "  PNG decoding on the main thread (until the first picture)"},
    {"wait-decoded", "  waiting for pictures decoded ahead"},
    {"upload", "  texture upload"},
    {"decode-other", "  (PNG decoding on other threads meanwhile, CPU not wall time)"},
    {"settle", "full screen, version font, start-up complete"},
    {"first-frame", "first frame, drawn and presented"},
    {"shown", "until the X server shows it"},
};

// The sampler's start-up lines turned into the parts above, in milliseconds.
std::map<std::string, double> StartupParts(const std::string& file, Clock::time_point started, double shownMs) {
    std::map<std::string, double> at, spent, parts;
    const double origin = double(std::chrono::duration_cast<std::chrono::microseconds>(
                                     started.time_since_epoch())
                                     .count());
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string what;
        double us = 0, us2 = 0;
        if (!(fields >> what >> us)) continue;
        if (what == "step") {
            std::string name;
            std::getline(fields >> std::ws, name);
            what = name;
        } else if (fields >> us2) {
            spent[what] = us2 / 1000.0;
        }
        if (!at.count(what)) at[what] = (us - origin) / 1000.0;
    }
    auto has = [&](std::initializer_list<const char*> keys) {
        for (const char* k : keys)
            if (!at.count(k)) return false;
        return true;
    };
    if (!has({"instance lock", "graphics", "priority", "game", "full screen", "present-2"})) return parts;
    parts["loading"] = at["instance lock"];
    parts["early"] = at["graphics"] - at["instance lock"];
    parts["display"] = spent["display"];
    parts["context"] = spent["context"];
    parts["window"] = at["priority"] - at["graphics"] - spent["display"] - spent["context"];
    parts["devices"] = at["game"] - at["priority"];
    parts["panels"] = at["full screen"] - at["game"];
    for (const char* k : {"decode-main", "wait-decoded", "upload", "decode-other"}) parts[k] = spent[k];
    const double complete = at.count("startup complete") ? at["startup complete"] : at["full screen"];
    parts["settle"] = complete - at["full screen"];
    parts["first-frame"] = at["present-2"] - complete;
    parts["shown"] = shownMs - at["present-2"];
    return parts;
}

struct Run {
    double startupMs = 0, shutdownMs = 0, maxRssMb = 0;
    double fps = 0, cpuMsPerFrame = 0, drawCallsPerFrame = 0;
    double dragFps = 0, dragCpuMsPerFrame = 0;
    double backgroundCpu = 0, minimisedCpu = 0;
    std::map<std::string, double> backgroundThreads, minimisedThreads, startup;
    int exitCode = -1;
};

// One run from process start to exit; false when the game did not come up.
bool MeasureOnce(const XSession& x, const std::string& program, const std::string& player, const std::string& folder,
                 const std::map<std::string, LayoutRect>& layout, const std::vector<std::string>& extraEnv, Run& out,
                 bool full) {
    GameRun game(folder);
    std::filesystem::copy_file(program, game.path("mervane"), std::filesystem::copy_options::overwrite_existing);
    if (!player.empty()) game.write("Player.dat", player);
    const std::string samples = game.path("samples.txt"), startup = game.path("startup.txt");

    std::vector<std::string> env{"DISPLAY=" + x.name(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                                 "XDG_RUNTIME_DIR=" + folder + "/runtime"};
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    Clock::time_point t0;
    const pid_t pid = Spawn(game.path("mervane"), env, {{3, samples}, {4, startup}}, t0);
    if (pid < 0) {
        std::fprintf(stderr, "mv_measure: %s did not start\n", game.path("mervane").c_str());
        return false;
    }

    WindowBox window;
    out.startupMs = WaitForPicture(x, "Mervane Demo", t0, window);
    if (out.startupMs < 0) {
        const std::string shot = std::filesystem::temp_directory_path() / "mervane-measure-no-picture.png";
        x.grab().savePng(shot);
        std::fprintf(stderr, "mv_measure: the game in %s showed no picture (the screen: %s)\n", folder.c_str(),
                     shot.c_str());
        kill(pid, SIGKILL);
        XS_WaitExit(pid, 5000);
        return false;
    }
    // The sampler writes its last start-up line just before the picture can be seen.
    Sleep(50);
    out.startup = StartupParts(startup, t0, out.startupMs);
    if (full) {
        // A Strategy game, then the board settles after the level's entrance.
        ScreenMap map = GR_MapWindow(window);
        auto click = [&](const char* path) {
            auto it = layout.find(path);
            if (it != layout.end()) x.click(map.x(it->second.centreX()), map.y(it->second.centreY()));
        };
        Sleep(500);
        click("StartPanel->StrategyCheckbox");
        click("StartPanel->StartButton");
        Sleep(4000);
        Sample a = LastSample(samples);
        // The pointer wanders over the board meanwhile, as a player's would.
        for (int i = 0; i < 40; ++i) {
            x.moveTo(map.x(100 + 10 * i), map.y(300 + (i % 5) * 7));
            Sleep(100);
        }
        Sample b = LastSample(samples);
        FrameFigures(a, b, out.fps, out.cpuMsPerFrame, &out.drawCallsPerFrame);

        // A row held and pulled to and fro for four seconds, then let go where it started.
        const double rowY = 330, startX = 270;
        x.moveTo(map.x(startX), map.y(rowY));
        Sleep(100);
        x.press();
        Sleep(300);
        Sample c = LastSample(samples);
        for (int i = 0; i < 160; ++i) {
            const int phase = i % 40;
            x.moveTo(map.x(startX + 12.0 * (phase < 20 ? phase : 40 - phase)), map.y(rowY));
            Sleep(25);
        }
        Sample d = LastSample(samples);
        x.moveTo(map.x(startX), map.y(rowY));
        Sleep(100);
        x.release();
        Sleep(500);
        FrameFigures(c, d, out.dragFps, out.dragCpuMsPerFrame, nullptr);

        XSession& xs = const_cast<XSession&>(x);
        xs.takeFocus();
        Sleep(500);
        CpuUse background = CpuShare(pid, 3000);
        out.backgroundCpu = background.total;
        out.backgroundThreads = background.byThread;
        xs.dropFocus();
        xs.xdotool({"windowfocus", std::to_string(window.id)});
        Sleep(500);
        xs.iconify(window.id);
        Sleep(500);
        CpuUse minimised = CpuShare(pid, 3000);
        out.minimisedCpu = minimised.total;
        out.minimisedThreads = minimised.byThread;
        xs.restore(window.id);
        Sleep(500);
    }

    struct rusage usage {};
    const auto t1 = Clock::now();
    kill(pid, SIGTERM);  // the close box
    out.exitCode = XS_WaitExit(pid, 20000, &usage);
    out.shutdownMs = Ms(t1, Clock::now());
    out.maxRssMb = usage.ru_maxrss / 1024.0;
    return true;
}

// The first picture of the bare window, from process start; negative when it shows none.
double MeasureBare(const XSession& x, const std::string& program, const std::string& folder) {
    std::filesystem::create_directories(folder);
    Clock::time_point t0;
    const pid_t pid = Spawn(program, {"DISPLAY=" + x.name(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                                      "XDG_RUNTIME_DIR=" + folder},
                            {}, t0);
    if (pid < 0) return -1;
    WindowBox window;
    const double ms = WaitForPicture(x, "bare window", t0, window);
    kill(pid, SIGTERM);
    if (XS_WaitExit(pid, 5000) < 0) {
        kill(pid, SIGKILL);
        XS_WaitExit(pid, 5000);
    }
    return ms;
}

// "name 1.23 %, other 0.01 %" for the thread groups, the busiest first; the medians of the runs.
std::string ThreadShares(const std::vector<Run>& runs, std::map<std::string, double> Run::*field) {
    std::map<std::string, std::vector<double>> values;
    for (const Run& r : runs)
        for (const auto& [name, share] : r.*field) values[name];
    for (const Run& r : runs)
        for (auto& [name, v] : values) {
            auto it = (r.*field).find(name);
            v.push_back(it != (r.*field).end() ? it->second : 0.0);
        }
    std::vector<std::pair<double, std::string>> shares;
    for (const auto& [name, v] : values) shares.push_back({Median(v), name});
    std::sort(shares.rbegin(), shares.rend());
    std::string text;
    char item[128];
    for (const auto& [share, name] : shares) {
        std::snprintf(item, sizeof item, "%s%s %.2f %%", text.empty() ? "" : ", ", name.c_str(), share);
        text += item;
    }
    return text.empty() ? "-" : text;
}

}  // namespace

int main(int argc, char** argv) {
    // The game runs full screen on the screen, 1280 × 800 unless told another size.
    int screenWidth = 1280, screenHeight = 800;
    if (argc < 3 || (argc > 4 && (std::sscanf(argv[4], "%dx%d", &screenWidth, &screenHeight) != 2 ||
                                  screenWidth < 400 || screenHeight < 300))) {
        std::fprintf(stderr, "usage: mv_measure <measured program> <bare window program> [runs] [screen WxH]\n");
        return 2;
    }
    const std::string program = std::filesystem::absolute(argv[1]).string();
    const std::string bare = std::filesystem::absolute(argv[2]).string();
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    XSession x(screenWidth, screenHeight);
    if (!x.ok()) {
        std::fprintf(stderr, "mv_measure: Xvfb did not start\n");
        return 1;
    }
    const auto layout = LAYOUT_Read(MV_MEASURE_SOURCE_DIR "/data/panels");
    const std::string base = (std::filesystem::temp_directory_path() / "mervane-measure").string();

    // A first run writes the player file; the measured runs are later runs (no welcome screen).
    // It and a first bare window also leave the drivers in the file cache for the runs that count.
    Run warm;
    std::string player;
    {
        const std::string folder = base + "/first";
        std::filesystem::remove_all(folder);
        if (!MeasureOnce(x, program, "", folder, layout, {}, warm, false)) {
            std::fprintf(stderr, "mv_measure: the game did not show a picture\n");
            return 1;
        }
        std::ifstream in(folder + "/game/Player.dat", std::ios::binary);
        player.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        MeasureBare(x, bare, base + "/bare");
    }

    std::vector<Run> results, noVsync;
    std::vector<double> bareMs;
    for (int i = 0; i < runs; ++i) {
        Run r;
        const std::string folder = base + "/run" + std::to_string(i);
        std::filesystem::remove_all(folder);
        if (MeasureOnce(x, program, player, folder, layout, {}, r, true)) results.push_back(r);
        // The yardstick right after, under the same load of the machine.
        double b = MeasureBare(x, bare, folder + "-bare");
        if (b >= 0) bareMs.push_back(b);
        // The driver told not to wait for the refresh: the device must pace itself.
        Run n;
        if (MeasureOnce(x, program, player, folder + "-novsync", layout, {"vblank_mode=0"}, n, true))
            noVsync.push_back(n);
    }
    std::filesystem::remove_all(base);
    auto median = [](const std::vector<Run>& v, double Run::*field) {
        std::vector<double> values;
        for (const Run& r : v) values.push_back(r.*field);
        return Median(values);
    };
    int bad = 0;
    for (const Run& r : results) bad += r.exitCode != 2;
    const double startup = median(results, &Run::startupMs), bareStartup = Median(bareMs);
    std::printf("runs: %zu (+%zu with vsync off in the driver), display: Xvfb %dx%d, full screen, refresh 60 Hz\n",
                results.size(), noVsync.size(), screenWidth, screenHeight);
    std::printf("start-up (process start to first picture): %.0f ms\n", startup);
    std::printf("shut-down (close request to process end):  %.0f ms\n", median(results, &Run::shutdownMs));
    std::printf("frame rate while playing:                  %.1f frames/s (vsync off: %.1f)\n",
                median(results, &Run::fps), median(noVsync, &Run::fps));
    std::printf("CPU time per frame while playing:          %.2f ms (vsync off: %.2f)\n",
                median(results, &Run::cpuMsPerFrame), median(noVsync, &Run::cpuMsPerFrame));
    std::printf("frame rate while dragging a row:           %.1f frames/s (vsync off: %.1f)\n",
                median(results, &Run::dragFps), median(noVsync, &Run::dragFps));
    std::printf("CPU time per frame while dragging a row:   %.2f ms (vsync off: %.2f)\n",
                median(results, &Run::dragCpuMsPerFrame), median(noVsync, &Run::dragCpuMsPerFrame));
    std::printf("draw calls per frame while playing:        %.1f\n", median(results, &Run::drawCallsPerFrame));
    std::printf("CPU use in the background:                 %.2f %%\n", median(results, &Run::backgroundCpu));
    std::printf("CPU use minimised:                         %.2f %%\n", median(results, &Run::minimisedCpu));
    std::printf("peak resident memory:                      %.1f MiB\n", median(results, &Run::maxRssMb));
    std::printf("bare 800x600 GL window, first picture:     %.0f ms (%zu runs; game / bare = %.2f)\n", bareStartup,
                bareMs.size(), bareStartup > 0 ? startup / bareStartup : 0.0);
    std::printf("CPU in the background by thread:           %s\n",
                ThreadShares(results, &Run::backgroundThreads).c_str());
    std::printf("CPU minimised by thread:                   %s\n", ThreadShares(results, &Run::minimisedThreads).c_str());
    std::printf("start-up, where the time goes (ms, medians; indented lines are parts of the line above them):\n");
    for (const StartupPart& part : kParts) {
        std::vector<double> values;
        for (const Run& r : results) {
            auto it = r.startup.find(part.key);
            if (it != r.startup.end()) values.push_back(it->second);
        }
        if (values.empty()) std::printf("  %-62s -\n", part.what);
        else std::printf("  %-62s %6.1f\n", part.what, Median(values));
    }
    std::ifstream load("/proc/loadavg");
    std::string l1, l5, l15;
    load >> l1 >> l5 >> l15;
    std::printf("machine load average after the runs:       %s %s %s\n", l1.c_str(), l5.c_str(), l15.c_str());
    if (bad) std::printf("runs that did not end with exit code 2:    %d\n", bad);
    return results.empty() ? 1 : 0;
}
