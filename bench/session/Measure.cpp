// Whole-process figures of the real game on a private X display, for one or
// more builds side by side in interleaved rounds: CPU in front for three still
// scenes with the sound server's CPU beside them, a scene whose pointer moves pieces,
// memory against a bare GL window's, the close after a burst of input, the first
// picture against the bare window's, where the start-up time goes, and from click
// to sound through a PulseAudio of its own at the server's default latency; optionally a puzzle of another collection
// measured the same way as a yardstick.
// Usage: mv_measure [options] <bare window program> <label>=<measured program>:<game folder>...
//   --rounds N      rounds of the scenes (3)      --pairs N   first-picture pairs (14)
//   --seconds S     length of each CPU sample (10) --work DIR  temporary folder (required)
//   --other PATH    another collection's puzzle (a GTK program) to measure beside ours
//   --screen WxH    the display's size (1280x800)  --full-screen  the game and the bare window full screen
#include <signal.h>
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
#include <vector>

#include "bench/session/Launch.h"
#include "tests/e2e/GameRun.h"
#include "tests/e2e/Layout.h"
#include "tests/e2e/SoundServer.h"
#include "tests/e2e/XSession.h"

namespace {

// Takes a copy so that the caller's runs keep their order. An even count gives the mean of the
// middle two: 1, 2, 3, 10 gives 2.5. An empty list gives 0, which looks like a real figure, so
// callers that must tell the two apart test for empty first.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// One line of the sampler's output, in the order of its columns. StrategyRun subtracts two of
// these to get the frames between them, so presents has to be a running total.
struct Sample {
    double ms = 0, presents = 0, drawCalls = 0, cpuUs = 0;
};

// Reads the whole file and keeps the last complete line. A line is copied to last only once all
// four numbers were read, so one that is cut short while the game is still writing is dropped. A
// missing or empty file gives zeros.
Sample LastSample(const std::string& file) {
    std::ifstream in(file);
    Sample s, last;
    while (in >> s.ms >> s.presents >> s.drawCalls >> s.cpuUs) last = s;
    return last;
}

// utime + stime from a /proc stat file, in milliseconds; the name in brackets goes to name.
double StatCpuMs(const std::string& file, std::string* name = nullptr) {
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The name may itself hold spaces or brackets, so it ends at the last closing bracket, not the
    // first.
    size_t open = text.find('('), close = text.rfind(')');
    // A thread can end between the listing and this read. The file is then empty, the result is 0
    // and name is left as it was.
    if (open == std::string::npos || close == std::string::npos || close < open) return 0;
    if (name) *name = text.substr(open + 1, close - open - 1);
    std::istringstream fields(text.substr(close + 2));
    std::string f;
    double utime = 0, stime = 0;
    // The text after the bracket begins with field 3 of the stat line, so the count starts there.
    // utime is field 14 and stime field 15.
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14) utime = std::atof(f.c_str());
        if (i == 15) stime = std::atof(f.c_str());
    }
    // Ticks to milliseconds: 250 + 50 ticks at 100 ticks a second are 3000 ms.
    return (utime + stime) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// Each thread's CPU milliseconds by thread id, with its name: from schedstat, which counts
// nanoseconds, where the kernel has it (stat counts ticks of 10 ms, coarse for a quiet thread).
struct ThreadCpu {
    std::string name;
    double ms = 0;
};
// Takes a snapshot of running totals, so a caller needs two of them and the time between. The map
// is keyed by thread id because several threads may share a name. When the task folder cannot be
// opened, the error code keeps the iterator from throwing and the map is empty.
std::map<std::string, ThreadCpu> ThreadsCpuMs(pid_t pid) {
    std::map<std::string, ThreadCpu> threads;
    std::error_code error;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        ThreadCpu t;
        t.ms = StatCpuMs(task.path().string() + "/stat", &t.name);
        std::ifstream sched(task.path().string() + "/schedstat");
        double ns = 0;
        // The first number in schedstat is the time spent running, in nanoseconds. It replaces the
        // tick count from stat, which is still read for the name and stays as the fallback.
        if (sched >> ns) t.ms = ns / 1e6;
        threads[task.path().filename().string()] = t;
    }
    return threads;
}

// Threads of one pool ("llvmpipe-0", "llvmpipe-1" ...) count as one.
std::string ThreadGroup(const std::string& name) {
    // Cuts trailing digits and puts a star in their place: "llvmpipe-12" becomes "llvmpipe-*". A
    // name without trailing digits, or made of nothing but digits, is returned unchanged.
    size_t end = name.size();
    while (end > 0 && std::isdigit(static_cast<unsigned char>(name[end - 1]))) --end;
    return end < name.size() && end > 0 ? name.substr(0, end) + "*" : name;
}

// The sampler's own thread is the measurement, not the game: it is left out of the total.
const char* const kSamplerThread = "mv-sampler";

// Shares are of one core, so several busy threads can take the total above 100. The sampler is
// missing from total but still has its entry in byThread.
struct CpuUse {
    double total = 0;                        // % of one core, the whole process but the sampler
    std::map<std::string, double> byThread;  // % of one core per thread group
    double server = 0;                       // % of one core the sound server took meanwhile
};

// The games play through a sound server of the measurement's own, at its default latency.
SoundServer* g_sound = nullptr;

// Reads the CPU totals, sleeps for ms and reads them again; the differences over the time that
// really passed are the shares. The caller has to bring the game into the state to be measured
// first, since nothing here waits for it to settle.
CpuUse CpuShare(pid_t pid, int ms) {
    auto before = ThreadsCpuMs(pid);
    const double serverBefore = g_sound && g_sound->ok() ? g_sound->cpuSeconds() : 0;
    auto t0 = LN_Clock::now();
    LN_Sleep(ms);
    auto after = ThreadsCpuMs(pid);
    const double elapsed = LN_Ms(t0, LN_Clock::now());
    CpuUse use;
    // Seconds of CPU to percent of a core: 0.05 s used in 10000 ms is 50 / 10000 * 100 = 0.5.
    if (g_sound && g_sound->ok()) use.server = (g_sound->cpuSeconds() - serverBefore) * 1000.0 / elapsed * 100.0;
    for (const auto& [tid, t] : after) {
        // A thread born during the sample has no earlier reading and counts from zero. One that
        // ended during it is not in the second snapshot and adds nothing.
        auto was = before.find(tid);
        const double share = (t.ms - (was != before.end() ? was->second.ms : 0.0)) / elapsed * 100.0;
        use.byThread[ThreadGroup(t.name)] += share;
        if (t.name != kSamplerThread) use.total += share;
    }
    return use;
}

// The start-up parts, in the order they happen: what each is, and how it is found in the sampler's lines.
struct StartupPart {
    const char* key;
    const char* what;
};
// The order here is the order of the printed rows. Each key must be spelled as StartupParts stores
// it; a key it never stores prints as "-". The leading spaces in a text mark a part that lies
// within the line above.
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
std::map<std::string, double> StartupParts(const std::string& file, LN_Clock::time_point started, double shownMs) {
    // at holds when each mark first came, counted from the start of the process, and spent holds
    // how long the work of a line took, both in milliseconds.
    std::map<std::string, double> at, spent, parts;
    // The sampler's times are microseconds, so the start is brought to the same unit. The
    // subtraction below has a meaning only because both sides count on the same steady clock.
    const double origin = double(
        std::chrono::duration_cast<std::chrono::microseconds>(started.time_since_epoch()).count());
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string what;
        double us = 0, us2 = 0;
        if (!(fields >> what >> us)) continue;
        // A step carries its name after the time, and the name may hold spaces. "step 5000000 full
        // screen" is therefore filed under "full screen", with the rest of the line read whole.
        if (what == "step") {
            std::string name;
            std::getline(fields >> std::ws, name);
            what = name;
        } else if (fields >> us2) {
            // A second number is a duration: "display 5000000 12000" means 12 ms spent. When a
            // name comes again, the later duration replaces the earlier one, while the time in at
            // stays that of the first line.
            spent[what] = us2 / 1000.0;
        }
        if (!at.count(what)) at[what] = (us - origin) / 1000.0;
    }
    auto has = [&](std::initializer_list<const char*> keys) {
        for (const char* k : keys)
            if (!at.count(k)) return false;
        return true;
    };
    // Without all six marks the parts cannot be told apart, and reading a missing one through []
    // would quietly give 0. The empty map makes the run drop out of the medians instead.
    if (!has({"instance lock", "graphics", "priority", "game", "full screen", "present-2"})) return parts;
    parts["loading"] = at["instance lock"];
    parts["early"] = at["graphics"] - at["instance lock"];
    parts["display"] = spent["display"];
    parts["context"] = spent["context"];
    // The window part is what remains between the two marks. With graphics at 40, priority at 160,
    // display 70 and context 30, it is 160 - 40 - 70 - 30 = 20 ms.
    parts["window"] = at["priority"] - at["graphics"] - spent["display"] - spent["context"];
    parts["devices"] = at["game"] - at["priority"];
    parts["panels"] = at["full screen"] - at["game"];
    // These four overlap the panels part and must not be added to the sum. A name the sampler
    // never reported counts as 0 here.
    for (const char* k : {"decode-main", "wait-decoded", "upload", "decode-other"}) parts[k] = spent[k];
    // Without the completion mark the part "settle" becomes 0 and its time goes to the first
    // frame.
    const double complete = at.count("startup complete") ? at["startup complete"] : at["full screen"];
    parts["settle"] = complete - at["full screen"];
    parts["first-frame"] = at["present-2"] - complete;
    // With this last piece the parts that are not indented add up to shownMs, since each begins at
    // the mark where the one before it ended.
    parts["shown"] = shownMs - at["present-2"];
    return parts;
}

// Every figure of one build, a value per run.
struct Figures {
    // A run that fails adds no value, so these lists can differ in length and an index does not
    // stand for the same run in all of them.
    std::vector<double> stillStart, stillStrategy, stillTimetrial, background;
    std::vector<double> serverStart, serverStrategy, serverTimetrial;  // the sound server's CPU beside them
    // soundLate gets a value per click heard, the other two one value per run.
    std::vector<double> soundLate, soundLatest, soundFirst;            // click to sound (ms)
    int soundProblems = 0;
    std::vector<double> playFps, playCpu;
    std::vector<double> firstPicture, ratio;
    std::vector<double> rssSteady, rssPeak;
    std::vector<double> closeMs;
    // One map for each pair whose game showed a picture; a map is empty when marks were missing.
    std::vector<std::map<std::string, double>> startup;
    int badExits = 0;
};

struct Options {
    int rounds = 3, pairs = 14, seconds = 10;
    int screenWidth = 1280, screenHeight = 800;
    bool fullScreen = false;
    std::string work, other, bare;
    std::vector<LN_Program> programs;
};

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const double at = p * double(v.size() - 1);
    const size_t low = size_t(at);
    // At the largest value there is no next one, and without this limit the line below would read
    // past the end.
    const size_t high = std::min(low + 1, v.size() - 1);
    return v[low] + (v[high] - v[low]) * (at - double(low));
}

// A script that holds a row and pulls it to and fro at 60 pointer events a second.
std::string PullScript(const ScreenMap& map, double seconds) {
    std::ostringstream out;
    const double rowY = 330, startX = 270;
    out << "mousemove " << map.x(startX) << " " << map.y(rowY) << "\nmousedown 1\n";
    // Four seconds give 240 moves, which is six full swings of 40 moves each.
    const int events = int(seconds * 60);
    for (int i = 0; i < events; ++i) {
        // The offset rises by 6 a move to 120 at phase 20 and falls again to 6 at phase 39, so the
        // next swing starts from 0 without a jump.
        const int phase = i % 40;
        out << "mousemove " << map.x(startX + 6.0 * (phase < 20 ? phase : 40 - phase)) << " " << map.y(rowY)
            << "\nsleep 0.0166\n";
    }
    // Goes back to the starting column before letting go, so the row is released where it was
    // taken up.
    out << "mousemove " << map.x(startX) << " " << map.y(rowY) << "\nmouseup 1\n";
    return out.str();
}

// Drags on the board and keys, as fast as xdotool sends them.
std::string BurstScript(const ScreenMap& map, int rounds) {
    std::ostringstream out;
    for (int i = 0; i < rounds; ++i) {
        // The rows go round from 0 to 9, and 37 steps along a width of 500 spread the columns. For
        // i = 14 that is row 4, x = 30 + 518 % 500 = 48 and y = 270, before mapping to the screen.
        // Nothing is random, so every build gets the same burst for the same window.
        const int row = i % 10, x = map.x(30 + (i * 37) % 500), y = map.y(row * 60 + 30);
        out << "mousemove " << x << " " << y << "\nmousedown 1\nmousemove " << x + 45 << " " << y << "\nmousemove "
            << x + 70 << " " << y + 3 << "\nmouseup 1\n";
        // One key after every eighth drag, beginning with the first: 75 keys in 600 rounds.
        if (i % 8 == 0) out << "key --delay 0 a\n";
    }
    return out.str();
}

// The Strategy run: the start screen and the board left alone, a row pulled, the background, a burst and the close.
void StrategyRun(XSession& x, const Options& o, const LN_Program& p, const std::string& player,
                 const std::map<std::string, LayoutRect>& layout, const std::string& folder, Figures& f) {
    // Mode 2 is Strategy. The steps below share one process and depend on their order: the still
    // samples come before any input to the board, and the close comes last because it ends the
    // process.
    const std::string game = LN_PrepareFolder(p, folder, player, 2);
    LN_Started s = LN_StartGame(x, game, folder);
    if (s.pictureMs < 0) {
        std::fprintf(stderr, "mv_measure: %s showed no picture\n", p.label.c_str());
        if (s.pid > 0) LN_Stop(s.pid);
        return;
    }
    const ScreenMap map = GR_MapWindow(s.window);
    const int ms = o.seconds * 1000;
    // Its entrance over, the pointer away from every control.
    x.moveTo(map.x(790), map.y(590));
    // Waits out the entrance so that its animation does not count as CPU of a still screen.
    LN_Sleep(2000);
    CpuUse use = CpuShare(s.pid, ms);
    f.stillStart.push_back(use.total);
    f.serverStart.push_back(use.server);
    auto start = layout.find("StartPanel->StartButton");
    if (start != layout.end()) x.click(map.x(start->second.centreX()), map.y(start->second.centreY()));
    // Takes the pointer off the button again, to the same resting place as before, so both still
    // samples have it there.
    x.moveTo(map.x(790), map.y(590));
    LN_Sleep(4000);
    use = CpuShare(s.pid, ms);
    f.stillStrategy.push_back(use.total);
    f.serverStrategy.push_back(use.server);
    // Read before the pull and the burst, so it is the memory of the board at rest.
    f.rssSteady.push_back(LN_ReadMemory(s.pid).residentMib);

    // The pull lasts as long as its script runs, so CpuShare with its fixed sleep does not fit.
    // The same difference of two thread snapshots is taken here around the script.
    const Sample a = LastSample(s.samples);
    const auto before = ThreadsCpuMs(s.pid);
    const auto t0 = LN_Clock::now();
    LN_RunScript(x, folder + "/pull.xdo", PullScript(map, 4.0), 30000);
    const double elapsed = LN_Ms(t0, LN_Clock::now());
    const auto after = ThreadsCpuMs(s.pid);
    // Gives the sampler time to write a line that covers the end of the pull. The CPU figure is
    // not affected, as its second snapshot is already taken.
    LN_Sleep(150);
    const Sample b = LastSample(s.samples);
    double cpu = 0;
    for (const auto& [tid, t] : after) {
        if (t.name == kSamplerThread) continue;
        auto was = before.find(tid);
        cpu += (t.ms - (was != before.end() ? was->second.ms : 0.0)) / elapsed * 100.0;
    }
    // Frames are divided by the sampler's own time between its two lines, not by elapsed: 240
    // presents in 4000 ms are 60 a second. Without a newer line there is no span to divide by, and
    // no value is added.
    if (b.ms > a.ms) f.playFps.push_back((b.presents - a.presents) * 1000.0 / (b.ms - a.ms));
    f.playCpu.push_back(cpu);
    LN_Sleep(1000);

    // Moves the focus away from the game, so the next sample sees it in the background.
    x.takeFocus();
    LN_Sleep(500);
    f.background.push_back(CpuShare(s.pid, 3000).total);
    x.dropFocus();
    // The keys of the burst go to the window that has the focus, so the game must have it back
    // first.
    x.xdotool({"windowfocus", std::to_string(s.window.id)});
    LN_Sleep(500);

    LN_RunScript(x, folder + "/burst.xdo", BurstScript(map, 600), 60000);
    struct rusage usage {};
    // The clock starts just before the request and right after the burst, so input still waiting
    // in the game counts towards the close.
    const auto asked = LN_Clock::now();
    x.closeBox(s.window.id);
    int code = XS_WaitExit(s.pid, 20000, &usage);
    f.closeMs.push_back(LN_Ms(asked, LN_Clock::now()));
    // The game did not end by itself within 20 seconds: LN_Stop makes sure it is gone before the
    // next run, and its code is the one judged. The time already stored includes the full wait.
    if (code < 0) code = LN_Stop(s.pid);
    f.rssPeak.push_back(usage.ru_maxrss / 1024.0);
    // The comparison adds 1 for any exit code but 2.
    f.badExits += code != 2;
}

void TimetrialRun(XSession& x, const Options& o, const LN_Program& p, const std::string& player,
                  const std::map<std::string, LayoutRect>& layout, const std::string& folder, Figures& f) {
    LN_Started s;
    // Mode 1 is Timetrial. When no picture comes, LN_StartShown has already ended the process, so
    // there is nothing to stop here.
    if (!LN_StartShown(x, p, player, 1, folder, s)) return;
    const ScreenMap map = GR_MapWindow(s.window);
    LN_Sleep(1500);
    auto start = layout.find("StartPanel->StartButton");
    if (start != layout.end()) x.click(map.x(start->second.centreX()), map.y(start->second.centreY()));
    x.moveTo(map.x(790), map.y(590));
    // The same wait as on the Strategy board, so the two still figures are taken at the same point
    // after the click.
    LN_Sleep(4000);
    const CpuUse use = CpuShare(s.pid, o.seconds * 1000);
    f.stillTimetrial.push_back(use.total);
    f.serverTimetrial.push_back(use.server);
    f.badExits += LN_Stop(s.pid) != 2;
}

// Six clicks on Help and Close, the first after ten seconds of stillness, timed through the sound
// server at its default latency: from each click to its sound.
void SoundRun(XSession& x, const LN_Program& p, const std::string& player,
              const std::map<std::string, LayoutRect>& layout, const std::string& folder, Figures& f) {
    auto help = layout.find("MainPanel->HelpButton"), close = layout.find("HelpPanel->HelpCloseButton");
    // Without a sound server or either of the two buttons there is nothing to time. The run is
    // left out and its cells stay empty.
    if (!g_sound || !g_sound->ok() || help == layout.end() || close == layout.end()) return;
    LN_Started s;
    if (!LN_StartShown(x, p, player, 2, folder, s)) return;
    const ScreenMap map = GR_MapWindow(s.window);
    LN_Sleep(2000);
    const ClickSounds sounds = SND_TimeClicks(*g_sound, 6, 10000, 1500, [&](int i) {
        // Even clicks open Help and odd ones close it, so each click finds its button and the
        // sixth leaves the panel closed.
        const LayoutRect& r = (i % 2 == 0 ? help : close)->second;
        x.moveTo(map.x(r.centreX()), map.y(r.centreY()));
        // The pointer is moved and given time to arrive before the clock is read, so only the
        // click itself is timed. The time xdotool needs to send it is part of the figure.
        LN_Sleep(60);
        const SoundClock::time_point at = SoundClock::now();
        x.xdotool({"click", "1"});
        return at;
    });
    if (!sounds.problem.empty()) {
        std::fprintf(stderr, "mv_measure: %s, sound check: %s\n", p.label.c_str(), sounds.problem.c_str());
        // Only notes the problem. The clicks that were heard are still used below.
        ++f.soundProblems;
    }
    double latest = 0;
    for (double late : sounds.late) {
        // The delays come in seconds and are kept in milliseconds.
        f.soundLate.push_back(late * 1000);
        latest = std::max(latest, late * 1000);
    }
    if (!sounds.late.empty()) {
        f.soundLatest.push_back(latest);
        f.soundFirst.push_back(sounds.late.front() * 1000);
    }
    f.badExits += LN_Stop(s.pid) != 2;
}

// One first picture of the game and one of the bare window right after it.
void PicturePair(XSession& x, const Options& o, const LN_Program& p, const std::string& player,
                 const std::string& folder, Figures& f, Figures& bare) {
    const std::string game = LN_PrepareFolder(p, folder, player, 2);
    LN_Started s = LN_StartGame(x, game, folder);
    if (s.pid < 0) return;
    // Leaves the sampler a moment to write the lines around the first picture before they are read
    // and the game is stopped.
    LN_Sleep(300);
    if (s.pictureMs >= 0) f.startup.push_back(StartupParts(s.startup, s.t0, s.pictureMs));
    f.badExits += LN_Stop(s.pid) != 2;
    // Runs straight after the game so that both pictures meet much the same load on the machine,
    // which is what makes their ratio worth taking.
    const double b = LN_BareWindowPicture(x, o.bare, folder + "-bare");
    // A pair counts only when both sides showed a picture: 300 ms against 200 ms gives 1.5. The
    // bare figures go to one list shared by all builds, so 14 pairs of two builds can give it 28
    // values.
    if (s.pictureMs >= 0 && b > 0) {
        f.firstPicture.push_back(s.pictureMs);
        bare.firstPicture.push_back(b);
        f.ratio.push_back(s.pictureMs / b);
    }
}

// A first run writes the player file, so the measured runs are later runs (no welcome screen).
std::string FirstRunPlayer(XSession& x, const LN_Program& p, const std::string& folder) {
    // An empty record and mode 0 leave out both files, so the game starts as it would for a new
    // player.
    const std::string game = LN_PrepareFolder(p, folder, "", 0);
    LN_Started s = LN_StartGame(x, game, folder);
    if (s.pid < 0) return "";
    LN_Sleep(500);
    // The game is ended before its record is read, so the file is no longer being written. If the
    // game left no record, the result is empty and main gives up on the build.
    LN_Stop(s.pid);
    std::ifstream in(game + "/Player.dat", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Moves i on to the option's value. At the end of the line it gives an empty string, which
        // atoi turns into 0 and the lower limit of 1 then raises for the counts.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--rounds") o.rounds = std::max(1, std::atoi(next().c_str()));
        else if (a == "--pairs") o.pairs = std::max(1, std::atoi(next().c_str()));
        else if (a == "--seconds") o.seconds = std::max(1, std::atoi(next().c_str()));
        else if (a == "--work") o.work = next();
        else if (a == "--other") o.other = next();
        else if (a == "--full-screen") o.fullScreen = true;
        else if (a == "--screen") {
            if (std::sscanf(next().c_str(), "%dx%d", &o.screenWidth, &o.screenHeight) != 2 || o.screenWidth < 400 ||
                o.screenHeight < 300)
                return false;
        } else if (o.bare.empty()) o.bare = std::filesystem::absolute(a).string();
        else {
            // Splits at the first equals sign and the last colon: "new=/b/mv:/g/data" gives the
            // label new, the program /b/mv and the folder /g/data. A colon may thus stand in the
            // program's path, but not in the folder's.
            const size_t eq = a.find('='), colon = a.rfind(':');
            if (eq == std::string::npos || colon == std::string::npos || colon < eq) return false;
            // The paths are made absolute here, against the folder the tool was called from.
            o.programs.push_back({a.substr(0, eq), std::filesystem::absolute(a.substr(eq + 1, colon - eq - 1)).string(),
                                  std::filesystem::absolute(a.substr(colon + 1)).string()});
        }
    }
    return !o.work.empty() && !o.bare.empty() && !o.programs.empty();
}

// "1.23 [0.98–1.50]": the median and the range of the runs; "-" for none.
std::string Cell(const std::vector<double>& v, const char* format) {
    if (v.empty()) return "-";
    // format must take exactly one double. Three texts of at most 31 characters with the four
    // signs between and around them fit into 112.
    char median[32], low[32], high[32], text[112];
    std::snprintf(median, sizeof median, format, Median(v));
    // A single run has no range to show.
    if (v.size() == 1) return median;
    std::snprintf(low, sizeof low, format, *std::min_element(v.begin(), v.end()));
    std::snprintf(high, sizeof high, format, *std::max_element(v.begin(), v.end()));
    std::snprintf(text, sizeof text, "%s [%s-%s]", median, low, high);
    return text;
}

std::string Value(double v, const char* format) {
    char text[32];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

// What a build holds beyond the bare window, a value per run against the bare window's median.
std::vector<double> OwnShare(const std::vector<double>& total, const std::vector<double>& bare) {
    std::vector<double> own;
    // With no bare window to compare with, an empty list prints as "-"; going on would subtract 0
    // and show the whole memory as the build's own.
    if (bare.empty()) return own;
    // 180 MiB against a bare median of 120 leaves 60. A value can be negative when the build holds
    // less than the bare window.
    for (double t : total) own.push_back(t - Median(bare));
    return own;
}

// The widths 78 and 26, each with a space on both sides, match the 80 and 28 dashes that main
// prints under the headings. Change them together.
void Row(const char* figure, const std::vector<std::string>& cells) {
    std::printf("| %-78s |", figure);
    for (const std::string& c : cells) std::printf(" %-26s |", c.c_str());
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: mv_measure --work DIR [--rounds N] [--pairs N] [--seconds S] [--other PROGRAM]\n"
                     "                  [--screen WxH] [--full-screen]\n"
                     "                  <bare window program> <label>=<measured program>:<game folder>...\n");
        return 2;
    }
    // This and the sound variables below are read at each start, so both are set before the first
    // game runs.
    LN_SetFullScreen(o.fullScreen);
    // Lives until main returns, so the pointer in g_sound stays valid for all the runs.
    SoundServer sound(o.work + "/pulse");
    if (sound.ok()) {
        g_sound = &sound;
        LN_SetSoundEnvironment(sound.clientEnvironment());
    } else
        std::printf("no sound server of its own (%s): the games play on SDL's dummy driver, no click-to-sound figure\n",
                    sound.why().c_str());
    XSession x(o.screenWidth, o.screenHeight);
    if (!x.ok()) {
        std::fprintf(stderr, "mv_measure: Xvfb did not start\n");
        return 1;
    }
    // The buttons' places come from one source tree, named when the tool is built, and are used
    // for every build measured.
    const auto layout = LAYOUT_Read(MV_MEASURE_SOURCE_DIR "/data/panels");
    const std::string base = o.work;
    // figures, players and o.programs share one index: entry i of each belongs to the same build.
    std::vector<Figures> figures(o.programs.size());
    Figures bare, other;
    std::vector<std::string> players;
    for (size_t i = 0; i < o.programs.size(); ++i) {
        // The record made here is reused for all later runs of this build, so they start from the
        // same state.
        players.push_back(FirstRunPlayer(x, o.programs[i], base + "/first-" + std::to_string(i)));
        if (players.back().empty()) {
            std::fprintf(stderr, "mv_measure: %s did not start\n", o.programs[i].label.c_str());
            return 1;
        }
    }
    // It and a first bare window also leave the drivers in the file cache for the runs that count.
    LN_BareWindowPicture(x, o.bare, base + "/first-bare");

    // Each round runs every build once before the next begins, so a slow drift of the machine
    // falls on all of them and not on one.
    for (int round = 0; round < o.rounds; ++round) {
        for (size_t i = 0; i < o.programs.size(); ++i) {
            const std::string folder = base + "/r" + std::to_string(round) + "-" + std::to_string(i);
            StrategyRun(x, o, o.programs[i], players[i], layout, folder + "-strategy", figures[i]);
            TimetrialRun(x, o, o.programs[i], players[i], layout, folder + "-timetrial", figures[i]);
            SoundRun(x, o.programs[i], players[i], layout, folder + "-sound", figures[i]);
            // The copies hold the whole game folder, so they are removed as soon as their figures
            // are taken and do not pile up over the rounds.
            std::filesystem::remove_all(folder + "-strategy");
            std::filesystem::remove_all(folder + "-timetrial");
            std::filesystem::remove_all(folder + "-sound");
        }
        double steady = 0, peak = 0;
        // One bare window a round gives the memory to compare with. A run without a picture leaves
        // both lists alone, so they stay equally long.
        if (LN_BareWindowPicture(x, o.bare, base + "/bare-memory", &steady, &peak) > 0) {
            bare.rssSteady.push_back(steady);
            bare.rssPeak.push_back(peak);
        }
        if (!o.other.empty()) {
            const std::string folder = base + "/other-" + std::to_string(round);
            std::filesystem::create_directories(folder);
            LN_Clock::time_point t0;
            // Started without extra descriptors, as it has no sampler in it. Its figures therefore
            // come only from the display and from /proc.
            const pid_t pid = LN_Spawn({o.other},
                                       {"DISPLAY=" + x.name(), "HOME=" + folder, "XDG_RUNTIME_DIR=" + folder}, {}, t0);
            WindowBox window;
            const double ms = pid > 0 ? LN_WaitForPicture(x, "Sixteen", t0, window) : -1;
            if (ms >= 0) {
                other.firstPicture.push_back(ms);
                LN_Sleep(2000);
                other.stillStart.push_back(CpuShare(pid, o.seconds * 1000).total);
                other.rssSteady.push_back(LN_ReadMemory(pid).residentMib);
            }
            // Stopped whether or not it showed a picture, so it cannot disturb later runs; its
            // peak counts only when it did.
            if (pid > 0) {
                double peakMib = 0;
                LN_Stop(pid, &peakMib);
                if (ms >= 0) other.rssPeak.push_back(peakMib);
            }
            std::filesystem::remove_all(folder);
        }
    }
    for (int pair = 0; pair < o.pairs; ++pair)
        for (size_t i = 0; i < o.programs.size(); ++i) {
            const std::string folder = base + "/p" + std::to_string(pair) + "-" + std::to_string(i);
            // The start-up pairs have a loop of their own after the rounds, and the file cache is
            // warm by then.
            PicturePair(x, o, o.programs[i], players[i], folder, figures[i], bare);
            std::filesystem::remove_all(folder);
            std::filesystem::remove_all(folder + "-bare");
        }

    std::printf(
        "display: Xvfb %dx%d, %s, in front with the focus, no input unless said; sound through a PulseAudio\n"
        "of its own (a null sink, recorded at the server's default latency);\n"
        "%d rounds of %d s CPU samples, %d first-picture pairs; median [range]\n\n",
        o.screenWidth, o.screenHeight, o.fullScreen ? "full screen" : "windowed 800x600 at scale 1", o.rounds,
        o.seconds, o.pairs);
    std::vector<std::string> heads;
    for (const LN_Program& p : o.programs) heads.push_back(p.label);
    // The extra column appears only if the other program showed its picture at least once. Each
    // row below adds its cell under the same condition, or the columns would not line up.
    const bool withOther = !o.other.empty() && !other.firstPicture.empty();
    if (withOther) heads.push_back("Sixteen (other collection)");
    Row("figure", heads);
    std::printf("|%s|", std::string(80, '-').c_str());
    for (size_t i = 0; i < heads.size(); ++i) std::printf("%s|", std::string(28, '-').c_str());
    std::printf("\n");
    // Takes a pointer to a member of Figures, so one call prints the same list for each build.
    // otherHasIt is false where the other program was not measured, and its cell stays blank.
    auto row = [&](const char* figure, std::vector<double> Figures::*field, const char* format, bool otherHasIt) {
        std::vector<std::string> cells;
        for (const Figures& f : figures) cells.push_back(Cell(f.*field, format));
        if (withOther) cells.push_back(otherHasIt ? Cell(other.*field, format) : "");
        Row(figure, cells);
    };
    row("CPU in front, start screen left alone (% of a core)", &Figures::stillStart, "%.2f", true);
    row("  the sound server's CPU meanwhile (%)", &Figures::serverStart, "%.2f", false);
    row("CPU in front, Strategy board left alone (%)", &Figures::stillStrategy, "%.2f", false);
    row("  the sound server's CPU meanwhile (%)", &Figures::serverStrategy, "%.2f", false);
    row("CPU in front, Timetrial board left alone (%)", &Figures::stillTimetrial, "%.2f", false);
    row("  the sound server's CPU meanwhile (%)", &Figures::serverTimetrial, "%.2f", false);
    row("click to sound, PulseAudio at default latency: each (ms)", &Figures::soundLate, "%.0f", false);
    row("click to sound: the first, after 10 s still (ms)", &Figures::soundFirst, "%.0f", false);
    row("click to sound: the latest of six, per run (ms)", &Figures::soundLatest, "%.0f", false);
    row("pulling a row at 60 pointer events/s: frames/s", &Figures::playFps, "%.1f", false);
    row("pulling a row at 60 pointer events/s: CPU (%)", &Figures::playCpu, "%.1f", false);
    row("CPU in the background (%)", &Figures::background, "%.2f", false);
    row("first picture from process start (ms)", &Figures::firstPicture, "%.0f", true);
    {
        std::vector<std::string> cells;
        for (const Figures& f : figures) cells.push_back(Cell(f.ratio, "%.2f"));
        if (withOther && !bare.firstPicture.empty())
            cells.push_back(Value(Median(other.firstPicture) / Median(bare.firstPicture), "%.2f") + " (medians)");
        Row("first picture / bare GL window's, pairs", cells);
    }
    Row(o.fullScreen ? "bare GL window, full screen: first picture (ms), resident steady / peak (MiB)"
                     : "bare GL window, 800x600: first picture (ms), resident steady / peak (MiB)",
        {Cell(bare.firstPicture, "%.0f") + ", " + Value(Median(bare.rssSteady), "%.1f") + " / " +
         Value(Median(bare.rssPeak), "%.1f")});
    row("resident memory, Strategy board steady (MiB)", &Figures::rssSteady, "%.1f", true);
    row("resident memory, peak (MiB)", &Figures::rssPeak, "%.1f", true);
    {
        std::vector<std::string> steady, peak;
        for (const Figures& f : figures) {
            // Every run is set against the bare window's median, so the range shown is that of the
            // build's runs alone.
            steady.push_back(Cell(OwnShare(f.rssSteady, bare.rssSteady), "%.1f"));
            peak.push_back(Cell(OwnShare(f.rssPeak, bare.rssPeak), "%.1f"));
        }
        // The other collection draws without OpenGL: the bare GL window is no yardstick for it.
        if (withOther) {
            steady.push_back("(no GL window)");
            peak.push_back("(no GL window)");
        }
        Row("own share of memory, steady: total - bare window (MiB)", steady);
        Row("own share of memory, peak: total - bare window (MiB)", peak);
    }
    {
        std::vector<std::string> cells;
        for (const Figures& f : figures)
            cells.push_back(f.closeMs.empty()
                                ? "-"
                                : Value(Median(f.closeMs), "%.0f") + " / " + Value(Percentile(f.closeMs, 0.95), "%.0f"));
        Row("close after a burst of input: median / 95th pct (ms)", cells);
    }
    std::printf(
        "\nstart-up, where the time goes (ms, medians of the pairs; indented lines are parts of the line above):\n");
    for (const StartupPart& part : kParts) {
        std::printf("  %-62s", part.what);
        for (const Figures& f : figures) {
            std::vector<double> values;
            for (const auto& parts : f.startup) {
                // Looks the part up without creating it: runs whose marks were missing have an
                // empty map and are passed over, not counted as 0.
                auto it = parts.find(part.key);
                if (it != parts.end()) values.push_back(it->second);
            }
            if (values.empty()) std::printf(" %10s", "-");
            else std::printf(" %10.1f", Median(values));
        }
        std::printf("\n");
    }
    for (size_t i = 0; i < figures.size(); ++i)
        if (figures[i].soundProblems)
            std::printf("%s: sound checks that did not hear one sound per click (timed as far as they did): %d\n",
                        o.programs[i].label.c_str(), figures[i].soundProblems);
    int bad = 0;
    for (size_t i = 0; i < figures.size(); ++i)
        if (figures[i].badExits) {
            std::printf("%s: runs that did not end with exit code 2: %d\n", o.programs[i].label.c_str(),
                        figures[i].badExits);
            bad += figures[i].badExits;
        }
    // Shows how busy the machine was, the runs' own work included, so a reader can judge how far
    // to rely on the figures.
    std::ifstream load("/proc/loadavg");
    std::string l1, l5, l15;
    load >> l1 >> l5 >> l15;
    std::printf("machine load average after the runs: %s %s %s\n", l1.c_str(), l5.c_str(), l15.c_str());
    return 0;
}
