// A soak of the real game on a private X display: a first run (fresh files) full
// screen that visits every screen a player can reach, then random play at a
// human pace for the rest of the time, with the game's resident memory (VmRSS
// and VmHWM) sampled every two seconds. It prints resident on the first still
// Strategy board, the highest, on a still Strategy board once every screen has
// been visited and at the end, per phase, and a verdict of growth.
// Usage: mv_soak --work DIR [--minutes M] [--screen WxH] [--shots DIR] <measured program>:<game folder>
//   --minutes M   the whole soak, tour included (3)   --screen WxH  the display's size (1920x1080)
//   --shots DIR   a screenshot of each screen as it is recognised, to check where the clicks landed
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/session/Launch.h"
#include "tests/e2e/Art.h"
#include "tests/e2e/GameRun.h"
#include "tests/e2e/Layout.h"
#include "tests/e2e/XSession.h"

namespace {

const char* const kTitle = "Mervane Demo";
const int kSampleMs = 2000;
// A still board: the level has fallen into place, then this long untouched.
const int kStillMs = 4000;
// Growth from the first still Strategy board to the last one that still counts as holding.
const double kHoldsMib = 10.0;

// The screens recognised on the way, each by a picture that only it shows (wood-coloured frames
// look alike, so headers and buttons), or by either of two (a button under the pointer looks lit).
struct Screen {
    const char* name;
    const char* path;  // where the layout puts the pictures; empty for a fixed place
    const char* pictures[2];
    int x, y;  // the fixed place
};
const Screen kScreens[] = {
    {"welcome", "WelcomePanel->WelcomeHeaderPanel", {"WelcomeHeaderPanel"}, 0, 0},
    {"start screen", "StartPanel->GameModePanel", {"GameModePanel"}, 0, 0},
    {"credits", "CreditsPanel->CreditsHeaderPanel", {"CreditsHeaderPanel"}, 0, 0},
    {"help", "HelpPanel->HelpHeaderPanel", {"HelpHeaderPanel"}, 0, 0},
    {"options", "OptionsPanel->OptionsHeaderPanel", {"OptionsHeaderPanel"}, 0, 0},
    {"high scores", "HighScoreTablePanel->HighScoreTimetrial", {"HighScoreTimetrial", "HighScoreStrategy"}, 0, 0},
    {"exit dialog", "ExitPanel->EndGameButton", {"EndGameButton_0", "EndGameButton_1"}, 0, 0},
    {"paused", "", {"GamePaused"}, 92, 250},
    {"level complete", "LevelStatsPanel->LevelCompletePanel", {"LevelCompletePanel"}, 0, 0},
    {"name entry", "HighScoreInboxPanel->WellDonePanel", {"WellDonePanel"}, 0, 0},
    // Only a Strategy game shows Cancel move; both show the field of time or moves left.
    {"Strategy board", "MainPanel->CancelMoveButton", {"CancelMoveButton_0", "CancelMoveButton_1"}, 0, 0},
    {"Timetrial board", "MainPanel->TimeOutbox", {"TimeOutbox"}, 0, 0},
};
// The 1× pictures are compared with the screen at its scale: this share alike means the picture shows.
const double kShown = 0.8;
// What can show over a board is looked for first: the board's strip stays beside every dialog.
const char* const kOverTheBoard[] = {"name entry",     "high scores", "exit dialog", "paused",
                                     "level complete", "help",        "options",     "credits"};

struct Sample {
    double seconds = 0;
    LN_Memory memory;
    size_t phase = 0;
};

struct Mark {
    std::string what;
    double residentMib = -1;
};

XSession* g_x = nullptr;
std::map<std::string, LayoutRect> g_layout;
std::map<std::string, Picture> g_pictures;
ScreenMap g_map;
pid_t g_pid = -1;
std::string g_shots, g_work;
std::set<std::string> g_seen;
std::vector<std::string> g_notes;  // what did not go as planned
std::vector<Mark> g_marks;
std::mt19937 g_random(20261231);
LN_Clock::time_point g_begin;

std::mutex g_lock;  // guards the samples and the phases
std::vector<Sample> g_samples;
std::vector<std::string> g_phases;

void Phase(const std::string& name) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_phases.push_back(name);
}

double Seconds() { return LN_Ms(g_begin, LN_Clock::now()) / 1000.0; }

void SampleEvery(const std::atomic<bool>& stop) {
    while (!stop) {
        const LN_Memory m = LN_ReadMemory(g_pid);
        {
            std::lock_guard<std::mutex> hold(g_lock);
            if (m.residentMib > 0) g_samples.push_back({Seconds(), m, g_phases.size() - 1});
        }
        for (int waited = 0; waited < kSampleMs && !stop; waited += 100) LN_Sleep(100);
    }
}

int Random(int from, int to) { return std::uniform_int_distribution<int>(from, to)(g_random); }

const LayoutRect& At(const std::string& path) {
    static const LayoutRect none;
    auto it = g_layout.find(path);
    if (it == g_layout.end()) g_notes.push_back(path + " is not in the layout");
    return it == g_layout.end() ? none : it->second;
}

void ClickAt(double backX, double backY) { g_x->click(g_map.x(backX), g_map.y(backY)); }
// The options panel's lower controls stand higher on screen than in the layout (see its .lay).
void Click(const std::string& path, int dy = 0) {
    const LayoutRect& r = At(path);
    ClickAt(r.centreX(), r.centreY() + dy);
    LN_Sleep(150);
}

void Keep(const Screenshot& shot, const std::string& name) {
    if (!g_shots.empty()) shot.savePng(g_shots + "/" + name + ".png");
}

// The picture once it holds still, the window found afresh: full screen and back move it.
// With a screenshots folder, one of these every few seconds shows the way the soak went.
Screenshot Settled() {
    static double kept = -10;
    WindowBox box = g_map.window;
    if (!g_x->findWindow(kTitle, box, 2000)) box = g_map.window;
    Screenshot shot = GR_Settled(*g_x, box, 15000);
    g_map = GR_MapWindow(box);
    if (Seconds() - kept >= 5) {
        kept = Seconds();
        char name[32];
        std::snprintf(name, sizeof name, "at-%04d-s", int(kept));
        Keep(shot, name);
    }
    return shot;
}

bool Shows(const Screenshot& shot, const Screen& screen) {
    int x = screen.x, y = screen.y;
    if (*screen.path) {
        const LayoutRect& r = At(screen.path);
        x = r.x, y = r.y;
    }
    for (const char* name : screen.pictures) {
        if (!name) continue;
        Picture& picture = g_pictures[name];
        if (picture.empty()) picture = ART_Load(std::string(MV_E2E_PICTURES_DIR) + "/" + name + ".png");
        if (!picture.empty() && ART_Match(shot, g_map, picture, x, y) > kShown) return true;
    }
    return false;
}

const Screen& ScreenNamed(const std::string& name) {
    for (const Screen& s : kScreens)
        if (name == s.name) return s;
    return kScreens[0];
}

void Seen(const Screenshot& shot, const std::string& name) {
    if (!g_seen.insert(name).second) return;
    std::string file = name;
    std::replace(file.begin(), file.end(), ' ', '-');
    Keep(shot, "seen-" + std::to_string(g_seen.size()) + "-" + file);
}

// Whether the screen shows now, noted as seen when it does and as a surprise when it does not.
bool Expect(const std::string& name) {
    const Screenshot shot = Settled();
    if (Shows(shot, ScreenNamed(name))) {
        Seen(shot, name);
        return true;
    }
    g_notes.push_back("expected " + name + " at " + std::to_string(int(Seconds())) + " s, not shown");
    Keep(shot, "note-" + std::to_string(g_notes.size()));
    return false;
}

// The first screen that shows, of those over the board and then of these, or "" for none.
std::string Showing(const Screenshot& shot, std::initializer_list<const char*> names) {
    std::vector<const char*> all(std::begin(kOverTheBoard), std::end(kOverTheBoard));
    all.insert(all.end(), names);
    for (const char* name : all)
        if (Shows(shot, ScreenNamed(name))) {
            Seen(shot, name);
            return name;
        }
    return "";
}

// Pulls with the left button held, in eight steps over a third of a second, as a hand would.
void Drag(double fromX, double fromY, double byX, double byY) {
    std::ostringstream script;
    script << "mousemove " << g_map.x(fromX) << " " << g_map.y(fromY) << "\nsleep 0.06\nmousedown 1\n";
    for (int i = 1; i <= 8; ++i)
        script << "sleep 0.04\nmousemove " << g_map.x(fromX + byX * i / 8) << " " << g_map.y(fromY + byY * i / 8) << "\n";
    script << "sleep 0.08\nmouseup 1\n";
    LN_RunScript(*g_x, g_work + "/drag.xdo", script.str(), 10000);
}

// A row or a column of the 10 × 10 board of 60-pixel cells pulled one to three cells either way.
void RandomDrag() {
    const double x = Random(0, 9) * 60 + 30, y = Random(0, 9) * 60 + 30;
    const double by = Random(1, 3) * 60 * (Random(0, 1) ? 1 : -1);
    if (Random(0, 1)) Drag(x, y, by, 0);
    else Drag(x, y, 0, by);
    LN_Sleep(Random(300, 900));
}

void PointerAway() { g_x->moveTo(g_map.x(790), g_map.y(590)); }

// Resident memory on a still board: the level fallen into place, then left alone.
void StillBoard(const std::string& what) {
    PointerAway();
    Settled();
    LN_Sleep(kStillMs);
    g_marks.push_back({what, LN_ReadMemory(g_pid).residentMib});
}

void StartGame(const char* mode) {
    Click(std::string("StartPanel->") + mode + "Checkbox");
    Click("StartPanel->StartButton");
    LN_Sleep(500);
}

// Help, options, credits or the exit dialog closed as Escape closes them; false for another screen.
bool CloseDialog(const std::string& shown) {
    if (shown != "help" && shown != "options" && shown != "credits" && shown != "exit dialog") return false;
    g_x->key("Escape");
    LN_Sleep(300);
    return true;
}

// The name entry after a game that made the high scores: a name and Space; the table, when
// it follows, closed. Ends on the start screen.
void AfterGameOver() {
    for (int tries = 0; tries < 20; ++tries) {
        const Screenshot shot = Settled();
        const std::string shown = Showing(shot, {"start screen"});
        if (shown == "start screen") return;
        if (shown == "name entry") {
            g_x->xdotool({"type", "--delay", "120", "soak"});
            g_x->key("space");
        } else if (shown == "high scores") {
            Click("HighScoreTablePanel->CloseHighscoresButton");
        } else if (!CloseDialog(shown)) {
            LN_Sleep(1000);  // the game-over sequence
        }
    }
    g_notes.push_back("no start screen after the game over");
    Keep(Settled(), "note-" + std::to_string(g_notes.size()));
}

// Drags until the moves run out (difficulty 1 gives few) and the game is over.
void PlayStrategyToTheEnd() {
    for (int drags = 0; drags < 60; ++drags) {
        const Screenshot shot = Settled();
        const std::string shown = Showing(shot, {"start screen", "Strategy board"});
        if (shown == "name entry" || shown == "high scores" || shown == "start screen") return AfterGameOver();
        if (shown == "Strategy board") RandomDrag();
        else if (!CloseDialog(shown)) LN_Sleep(1000);  // the level statistics, the level change or the game over
    }
    g_notes.push_back("the Strategy game did not end after 60 drags");
}

// The difficulty slider's handle pulled past the left end: difficulty 1, so a Strategy game
// ends after a few moves. It starts at the first run's difficulty 10.
void LowestDifficulty() {
    const LayoutRect& track = At("StartPanel->DifficultySlider");
    const LayoutRect& handle = At("StartPanel->DifficultySlider->SliderHandleButton");
    const double from = handle.x + (track.width - handle.width) * 10 / 100.0 + handle.width / 2.0;
    g_x->moveTo(g_map.x(from), g_map.y(track.centreY()));
    LN_Sleep(60);
    g_x->press();
    for (double x = from; x > 10; x -= 20) {
        LN_Sleep(30);
        g_x->moveTo(g_map.x(x), g_map.y(track.centreY()));
    }
    g_x->moveTo(g_map.x(10), g_map.y(track.centreY()));
    LN_Sleep(60);
    g_x->release();
}

void HelpPages() {
    Click("MainPanel->HelpButton");
    if (!Expect("help")) return;
    for (int page = 2; page <= 6; ++page) {
        Click("HelpPanel->PlusButton");
        Settled();
    }
    Click("HelpPanel->MinusButton");
    Click("HelpPanel->HelpCloseButton");
}

void OptionsAndTables() {
    Click("MainPanel->OptionsButton");
    if (!Expect("options")) return;
    Click("OptionsPanel->HighScoreButton", -135);
    if (Expect("high scores")) {
        Click("HighScoreTablePanel->HighScoreHeaderButton");
        Settled();
        Click("HighScoreTablePanel->CloseHighscoresButton");
        Expect("options");
    }
    Click("OptionsPanel->CloseButtonSmall", -130);
}

// Every screen a player reaches from a first run, in the order a player might.
void Tour() {
    Phase("welcome (first run)");
    Expect("welcome");
    Click("WelcomePanel->CloseButtonSmall");
    Phase("start screen, credits, help, options, high scores");
    Expect("start screen");
    Click("LogoPanel->CreditsButton");
    if (Expect("credits")) Click("CreditsPanel->CloseCreditsButton");
    HelpPages();
    OptionsAndTables();
    Expect("start screen");
    LowestDifficulty();

    Phase("Strategy game: drags, Cancel move, dialogs, game over");
    StartGame("Strategy");
    if (Expect("Strategy board")) StillBoard("the first still Strategy board");
    RandomDrag();
    RandomDrag();
    Click("MainPanel->CancelMoveButton");
    Settled();
    HelpPages();
    OptionsAndTables();
    Click("MainPanel->MainExitButton");
    if (Expect("exit dialog")) Click("ExitPanel->CancelExitButton");
    PlayStrategyToTheEnd();

    Phase("Timetrial game: drags, pause, away, exit");
    StartGame("Timetrial");
    Expect("Timetrial board");
    for (int i = 0; i < 4; ++i) RandomDrag();
    Click("MainPanel->PauseCheckbox");
    Expect("paused");
    Click("MainPanel->PauseCheckbox");
    Settled();
    g_x->takeFocus();
    Expect("paused");
    g_x->dropFocus();
    g_x->xdotool({"windowfocus", std::to_string(g_map.window.id)});
    Click("MainPanel->PauseCheckbox");
    RandomDrag();
    Click("MainPanel->MainExitButton");
    if (Expect("exit dialog")) Click("ExitPanel->EndGameButton");
    Expect("start screen");

    Phase("windowed by Ctrl+F, full screen again by Options");
    g_x->xdotool({"windowfocus", std::to_string(g_map.window.id)});
    g_x->key("ctrl+f");
    Settled();
    if (g_map.window.width >= g_x->width() && g_map.window.height >= g_x->height())
        g_notes.push_back("Ctrl+F left the game full screen");
    Click("MainPanel->OptionsButton");
    if (Expect("options")) {
        Click("OptionsPanel->FullScreenCheckbox", -135);
        Settled();
        Click("OptionsPanel->CloseButtonSmall", -130);
    }
    Expect("start screen");
    if (g_map.window.width < g_x->width()) g_notes.push_back("Options did not bring full screen back");

    Phase("Strategy board, every screen visited");
    StartGame("Strategy");
    if (Expect("Strategy board")) StillBoard("still Strategy board, every screen visited");
}

// One step of a player who clicks about: mostly drags on the board, now and then a dialog.
void RandomStep(int& games) {
    const Screenshot shot = g_x->grab(g_map.window.x, g_map.window.y, g_map.window.width, g_map.window.height);
    const std::string shown = Showing(shot, {"start screen", "Strategy board", "Timetrial board"});
    if (shown == "start screen") {
        StartGame(games++ % 2 ? "Timetrial" : "Strategy");
    } else if (shown == "name entry" || shown == "high scores") {
        AfterGameOver();
    } else if (shown == "paused") {
        Click("MainPanel->PauseCheckbox");
    } else if (shown == "Strategy board" || shown == "Timetrial board") {
        const int pick = Random(0, 99);
        if (pick < 85) return RandomDrag();
        if (pick < 90) Click(shown[0] == 'S' ? "MainPanel->CancelMoveButton" : "MainPanel->PauseCheckbox");
        else if (pick < 94) HelpPages();
        else if (pick < 97) OptionsAndTables();
        else Click("MainPanel->MainExitButton");
        Settled();
    } else if (!CloseDialog(shown)) {
        LN_Sleep(1000);  // a sequence or a level change
    }
}

// Back to a Strategy board from wherever the random play stopped.
void BackToAStrategyBoard() {
    for (int tries = 0; tries < 10; ++tries) {
        const Screenshot shot = Settled();
        const std::string shown = Showing(shot, {"start screen", "Strategy board", "Timetrial board"});
        if (shown == "start screen") {
            StartGame("Strategy");
            if (Expect("Strategy board")) return StillBoard("still Strategy board at the end");
        } else if (shown == "name entry" || shown == "high scores") {
            AfterGameOver();
        } else if (shown == "exit dialog") {
            Click("ExitPanel->EndGameButton");
        } else if (shown == "Strategy board" || shown == "Timetrial board") {
            Click("MainPanel->MainExitButton");
        } else if (shown == "paused") {
            Click("MainPanel->PauseCheckbox");
        } else if (!CloseDialog(shown)) {
            LN_Sleep(1000);
        }
    }
    g_notes.push_back("no Strategy board at the end");
    Keep(Settled(), "note-" + std::to_string(g_notes.size()));
}

struct Options {
    int minutes = 3, width = 1920, height = 1080;
    std::string work, shots;
    LN_Program program;
};

bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--minutes") o.minutes = std::max(1, std::atoi(next().c_str()));
        else if (a == "--work") o.work = next();
        else if (a == "--shots") o.shots = next();
        else if (a == "--screen") {
            if (std::sscanf(next().c_str(), "%dx%d", &o.width, &o.height) != 2 || o.width < 400 || o.height < 300)
                return false;
        } else {
            const size_t colon = a.rfind(':');
            if (colon == std::string::npos || !o.program.path.empty()) return false;
            o.program = {"soak", std::filesystem::absolute(a.substr(0, colon)).string(),
                         std::filesystem::absolute(a.substr(colon + 1)).string()};
        }
    }
    return !o.work.empty() && !o.program.path.empty();
}

void Row(const std::string& figure, const std::string& value) {
    std::printf("| %-66s | %-16s |\n", figure.c_str(), value.c_str());
}

std::string Mib(double v) {
    if (v < 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

double MarkOf(const std::string& what) {
    for (const Mark& m : g_marks)
        if (m.what == what) return m.residentMib;
    return -1;
}

void Report(const Options& o, double exitPeakMib, int exitCode) {
    double highest = 0, hwm = 0, highestAt = 0;
    for (const Sample& s : g_samples) {
        if (s.memory.residentMib > highest) highest = s.memory.residentMib, highestAt = s.seconds;
        hwm = std::max(hwm, s.memory.highestMib);
    }
    std::printf(
        "soak: Xvfb %dx%d, the game full screen from a first run (fresh files), %d min (%.0f s); resident sampled\n"
        "every %d s (%zu samples); a still board is %d s untouched after its level has fallen into place\n\n",
        o.width, o.height, o.minutes, Seconds(), kSampleMs / 1000, g_samples.size(), kStillMs / 1000);
    Row("figure", "MiB");
    std::printf("|%s|%s|\n", std::string(68, '-').c_str(), std::string(18, '-').c_str());
    const double first = MarkOf("the first still Strategy board");
    const double visited = MarkOf("still Strategy board, every screen visited");
    const double end = MarkOf("still Strategy board at the end");
    Row("resident, the first still Strategy board", Mib(first));
    Row("resident, the highest sampled (VmRSS), at " + std::to_string(int(highestAt)) + " s", Mib(highest));
    Row("resident, high-water mark (VmHWM) / peak at exit (ru_maxrss)", Mib(hwm) + " / " + Mib(exitPeakMib));
    Row("resident, still Strategy board after every screen was visited", Mib(visited));
    Row("resident, still Strategy board at the end", Mib(end));
    std::printf("\nper phase (s from start, resident at its end / the highest in it, MiB):\n");
    for (size_t p = 0; p < g_phases.size(); ++p) {
        double from = -1, last = 0, top = 0;
        for (const Sample& s : g_samples)
            if (s.phase == p) {
                if (from < 0) from = s.seconds;
                last = s.memory.residentMib;
                top = std::max(top, last);
            }
        if (from < 0) continue;
        std::printf("  %-60s %5.0f  %7.1f / %7.1f\n", g_phases[p].c_str(), from, last, top);
    }
    std::string seen, missed;
    for (const Screen& s : kScreens) (g_seen.count(s.name) ? seen : missed) += std::string(s.name) + ", ";
    auto trim = [](std::string t) { return t.empty() ? std::string("none") : t.substr(0, t.size() - 2); };
    std::printf("screens recognised: %s\nnot recognised: %s\n", trim(seen).c_str(), trim(missed).c_str());
    for (const std::string& n : g_notes) std::printf("note: %s\n", n.c_str());
    if (exitCode != 2) std::printf("note: the game ended with code %d, not 2\n", exitCode);
    if (first < 0 || end < 0) {
        std::printf("verdict: no figure, the soak did not reach a still Strategy board %s\n",
                    first < 0 ? "first" : "at the end");
        return;
    }
    const double growth = end - first;
    std::printf(
        "verdict: %s: resident on a still Strategy board %.1f -> %.1f after every screen -> %.1f MiB at the end, "
        "%+.1f MiB (%+.0f %%) over %.0f s%s\n",
        growth <= kHoldsMib ? "holds" : "grows", first, visited, end, growth, growth / first * 100.0, Seconds(),
        growth <= kHoldsMib ? "" : ": what a screen no longer shown holds is not all given back");
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: mv_soak --work DIR [--minutes M] [--screen WxH] [--shots DIR] <measured program>:<game "
                     "folder>\n");
        return 2;
    }
    XSession x(o.width, o.height);
    if (!x.ok()) {
        std::fprintf(stderr, "mv_soak: Xvfb did not start\n");
        return 1;
    }
    g_x = &x;
    g_layout = LAYOUT_Read(MV_SOAK_SOURCE_DIR "/data/panels");
    g_shots = o.shots;
    g_work = o.work;
    if (!g_shots.empty()) std::filesystem::create_directories(g_shots);
    // Fresh files: no player record and no settings, so the game starts as a first run does, full screen.
    LN_Started s;
    if (!LN_StartShown(x, o.program, "", 0, o.work + "/soak", s)) {
        std::fprintf(stderr, "mv_soak: the game showed no picture\n");
        return 1;
    }
    g_pid = s.pid;
    g_map = GR_MapWindow(s.window);
    g_begin = s.t0;
    Phase("start-up");
    std::atomic<bool> stop{false};
    std::thread sampler(SampleEvery, std::cref(stop));

    Tour();
    Phase("random play");
    const double endAt = o.minutes * 60.0 - 25.0;  // time left to reach a still board at the end
    int games = 0;
    while (Seconds() < endAt) RandomStep(games);
    Phase("back to a still Strategy board");
    BackToAStrategyBoard();

    stop = true;
    sampler.join();
    double peak = 0;
    const int code = LN_Stop(g_pid, &peak);
    Report(o, peak, code);
    return 0;
}
