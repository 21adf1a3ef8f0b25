// Whole-process figures of the real game on a private X display, each the
// median of several runs. Usage: mv_measure <measured program> [runs]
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

// utime + stime of a running process, in milliseconds.
double ProcessCpuMs(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string f;
    double utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14) utime = std::atof(f.c_str());
        if (i == 15) stime = std::atof(f.c_str());
    }
    return (utime + stime) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

double CpuShare(pid_t pid, int ms) {
    double before = ProcessCpuMs(pid);
    auto t0 = Clock::now();
    Sleep(ms);
    return (ProcessCpuMs(pid) - before) / Ms(t0, Clock::now()) * 100.0;
}

bool HasPicture(const XSession& x, const WindowBox& w) {
    Screenshot shot = x.grab(w.x, w.y, w.width, w.height);
    for (size_t i = 0; i < shot.rgb.size(); i += 97)
        if (shot.rgb[i] > 16) return true;
    return false;
}

struct Run {
    double startupMs = 0, shutdownMs = 0, maxRssMb = 0;
    double fps = 0, cpuMsPerFrame = 0, drawCallsPerFrame = 0;
    double dragFps = 0, dragCpuMsPerFrame = 0;
    double backgroundCpu = 0, minimisedCpu = 0;
    int exitCode = -1;
};

// One run from process start to exit; false when the game did not come up.
bool MeasureOnce(const XSession& x, const std::string& program, const std::string& player, const std::string& folder,
                 const std::map<std::string, LayoutRect>& layout, const std::vector<std::string>& extraEnv, Run& out,
                 bool full) {
    GameRun game(folder);
    std::filesystem::copy_file(program, game.path("mervane"), std::filesystem::copy_options::overwrite_existing);
    if (!player.empty()) game.write("Player.dat", player);
    const std::string samples = game.path("samples.txt");

    std::vector<std::string> env{"DISPLAY=" + x.name(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                                 "XDG_RUNTIME_DIR=" + folder + "/runtime"};
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) vars.push_back(*e);
    vars.insert(vars.end(), env.begin(), env.end());
    std::vector<char*> envp, argv{const_cast<char*>(game.path("mervane").c_str()), nullptr};
    std::string path = game.path("mervane");
    argv[0] = path.data();
    for (std::string& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 3, samples.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const auto t0 = Clock::now();
    int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;

    WindowBox window;
    bool shown = false;
    while (!shown && Ms(t0, Clock::now()) < 20000) {
        if (x.findWindow("Mervane Demo", window, 0) && HasPicture(x, window)) shown = true;
        else Sleep(1);
    }
    out.startupMs = Ms(t0, Clock::now());
    if (!shown) {
        kill(pid, SIGKILL);
        XS_WaitExit(pid, 5000);
        return false;
    }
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
        out.backgroundCpu = CpuShare(pid, 3000);
        xs.dropFocus();
        xs.xdotool({"windowfocus", std::to_string(window.id)});
        Sleep(500);
        xs.iconify(window.id);
        Sleep(500);
        out.minimisedCpu = CpuShare(pid, 3000);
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

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: mv_measure <measured program> [runs]\n");
        return 2;
    }
    const std::string program = std::filesystem::absolute(argv[1]).string();
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    XSession x(1280, 800);
    if (!x.ok()) {
        std::fprintf(stderr, "mv_measure: Xvfb did not start\n");
        return 1;
    }
    const auto layout = LAYOUT_Read(MV_MEASURE_SOURCE_DIR "/data/panels");
    const std::string base = (std::filesystem::temp_directory_path() / "mervane-measure").string();

    // A first run writes the player file; the measured runs are later runs (no welcome screen).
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
    }

    std::vector<Run> results, noVsync;
    for (int i = 0; i < runs; ++i) {
        Run r;
        const std::string folder = base + "/run" + std::to_string(i);
        std::filesystem::remove_all(folder);
        if (MeasureOnce(x, program, player, folder, layout, {}, r, true)) results.push_back(r);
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
    std::printf("runs: %zu (+%zu with vsync off in the driver), display: Xvfb 1280x800, full screen, refresh 60 Hz\n",
                results.size(), noVsync.size());
    std::printf("start-up (process start to first picture): %.0f ms\n", median(results, &Run::startupMs));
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
    if (bad) std::printf("runs that did not end with exit code 2:    %d\n", bad);
    return results.empty() ? 1 : 0;
}
