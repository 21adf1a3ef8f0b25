// The real program on a private X display, driven by real input and judged by
// real screenshots and the files it writes.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include "tests/e2e/Art.h"
#include "tests/e2e/GameRun.h"
#include "tests/e2e/Layout.h"
#include "tests/e2e/XSession.h"

namespace {

const int kScreenWidth = 1280, kScreenHeight = 800;  // wider than 4:3, so full screen is letterboxed

XSession* g_x = nullptr;
std::map<std::string, LayoutRect> g_layout;

class Environment : public ::testing::Environment {
public:
    void SetUp() override {
        g_x = new XSession(kScreenWidth, kScreenHeight);
        g_layout = LAYOUT_Read(MV_E2E_SOURCE_DIR "/data/panels");
    }
    void TearDown() override {
        delete g_x;
        g_x = nullptr;
    }
};
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new Environment);

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

Picture Art(const std::string& name) { return ART_Load(MV_E2E_PICTURES_DIR "/" + name + ".png"); }

std::string Le32(std::initializer_list<int32_t> values) {
    std::string out;
    for (int32_t v : values)
        for (int i = 0; i < 4; ++i) out += char(uint32_t(v) >> (8 * i) & 0xFF);
    return out;
}

int32_t ReadLe32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(bytes[at + i])) << (8 * i);
    return int32_t(v);
}

const LayoutRect& At(const std::string& path) {
    static const LayoutRect none;
    auto it = g_layout.find(path);
    EXPECT_NE(it, g_layout.end()) << path << " is not in the layout";
    return it == g_layout.end() ? none : it->second;
}

// The picture of a control (first cell) where the layout puts it, moved by dy.
double Shows(const Screenshot& shot, const ScreenMap& map, const std::string& path, const std::string& picture,
             int dy = 0) {
    const LayoutRect& r = At(path);
    return ART_Match(shot, map, Art(picture), r.x, r.y + dy);
}

void ClickAt(const ScreenMap& map, double backX, double backY) { g_x->click(map.x(backX), map.y(backY)); }
void Click(const ScreenMap& map, const std::string& path, int dy = 0) {
    const LayoutRect& r = At(path);
    ClickAt(map, r.centreX(), r.centreY() + dy);
}

// A picture that stays the same for a while: animations and fades are over, and
// the window has stopped moving (it is centred and switched to full screen after
// it first shows). Updates the map to where the window now is.
Screenshot Settled(ScreenMap& map, int timeoutMs = 15000) {
    Screenshot last;
    WindowBox box = map.window;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int still = 0;
    while (std::chrono::steady_clock::now() < end && still < 4) {
        Sleep(100);
        WindowBox now;
        if (!g_x->findWindow("Mervane Demo", now, 0)) now = box;
        Screenshot shot = g_x->grab(now.x, now.y, now.width, now.height);
        const bool same = now.x == box.x && now.y == box.y && now.width == box.width &&
                          now.height == box.height && shot.rgb == last.rgb;
        still = same ? still + 1 : 0;
        box = now;
        last = std::move(shot);
    }
    map = GR_MapWindow(box);
    return last;
}

void Keep(const Screenshot& shot, const std::string& name) {
    shot.savePng(GR_TestFolder("shots-" + name) + "/" + name + ".png");
}

// Mean colour of each board cell's middle, the board being 10 × 10 cells of 60 pixels.
using Cells = std::vector<std::vector<uint32_t>>;
Cells BoardCells(const Screenshot& shot, const ScreenMap& map) {
    Cells cells(10, std::vector<uint32_t>(10));
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c) cells[r][c] = ART_MeanColour(shot, map, c * 60 + 18, r * 60 + 18, 24, 24);
    return cells;
}

bool SameColour(uint32_t a, uint32_t b) {
    for (int shift : {16, 8, 0})
        if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 12) return false;
    return true;
}

bool SameRow(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int by) {
    for (int c = 0; c < 10; ++c)
        if (!SameColour(a[(c - by + 10) % 10], b[c])) return false;
    return true;
}

int ReadNumber(const Screenshot& shot, const ScreenMap& map, const std::string& path, const std::string& picture) {
    const LayoutRect& r = At(path);
    static const Picture font = Art("GameFont");
    return ART_ReadNumber(shot, map, Art(picture), font, r.x, r.y, r.textLeft, r.textTop, r.textRight,
                          r.textBottom);
}

// Pulls with the left button held, in steps, as a hand would.
void Drag(const ScreenMap& map, double fromX, double fromY, double byX, double byY) {
    g_x->moveTo(map.x(fromX), map.y(fromY));
    Sleep(60);
    g_x->press();
    const int steps = 8;
    for (int i = 1; i <= steps; ++i) {
        Sleep(40);
        g_x->moveTo(map.x(fromX + byX * i / steps), map.y(fromY + byY * i / steps));
    }
    Sleep(80);
    g_x->release();
}

// The player record a first run writes.
void ExpectDefaultPlayer(const std::string& bytes) {
    ASSERT_EQ(bytes.size(), 457u);
    EXPECT_EQ(ReadLe32(bytes, 0), 10);
    EXPECT_EQ(ReadLe32(bytes, 4), 10);
    EXPECT_STREQ(bytes.c_str() + 8, "Mervane");
    EXPECT_EQ(ReadLe32(bytes, 25), 1);
    const int32_t scores[10] = {500000, 400000, 300000, 200000, 100000, 50000, 40000, 30000, 20000, 10000};
    for (size_t table : {37u, 247u})
        for (int row = 0; row < 10; ++row) {
            EXPECT_STREQ(bytes.c_str() + table + 21 * row, "Mervane");
            EXPECT_EQ(ReadLe32(bytes, table + 21 * row + 17), scores[row]);
        }
}

// Only the shape of a clean run: first line, both milestones, the count line last, and no report of
// anything left behind.
void ExpectCleanLog(const std::string& log) {
    EXPECT_TRUE(std::regex_search(log, std::regex("^log file created \\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d "
                                                  "mode:normal\n")))
        << log;
    EXPECT_NE(log.find("startup complete\n"), std::string::npos) << log;
    EXPECT_NE(log.find("shutdown complete\n"), std::string::npos) << log;
    EXPECT_TRUE(std::regex_search(log, std::regex("\nM:\\d+ W:0 E:0\n$"))) << log;
    for (const char* word : {"leak", "not released", "unreleased", "still loaded", "open file", "ERROR"})
        EXPECT_EQ(log.find(word), std::string::npos) << "\"" << word << "\" in\n" << log;
}

class E2e : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(g_x && g_x->ok()) << "Xvfb did not start";
        ASSERT_TRUE(std::filesystem::exists(GR_GameFolder() + "/mervane")) << "the game is not built";
    }
    std::string folder() const {
        return GR_TestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
};

}  // namespace

TEST_F(E2e, FirstRunWelcomesThenStartScreenAndExitButtonEnds) {
    GameRun game(folder());
    ASSERT_TRUE(game.start(*g_x));
    ScreenMap map;
    ASSERT_TRUE(game.waitLog("startup complete\n"));
    ASSERT_TRUE(game.waitWindow(*g_x, map));
    EXPECT_EQ(game.read("Mervane.cfg"), Le32({1, 10, 0, 60, 60}));
    ExpectDefaultPlayer(game.read("Player.dat"));

    Screenshot welcome = Settled(map);
    Keep(welcome, "welcome");
    // New settings mean full screen: the whole display, the picture letterboxed in it.
    EXPECT_EQ(map.window.width, kScreenWidth);
    EXPECT_EQ(map.window.height, kScreenHeight);
    // Scaled up with filtering, edges blend: most of the picture still matches.
    EXPECT_GT(Shows(welcome, map, "WelcomePanel->WelcomeHeaderPanel", "WelcomeHeaderPanel"), 0.7);
    EXPECT_LT(Shows(welcome, map, "StartPanel->StartButton", "StartButton_0"), 0.5);
    // Nothing outside the letterbox.
    EXPECT_EQ(welcome.at(2, kScreenHeight / 2), 0u);

    Click(map, "WelcomePanel->CloseButtonSmall");
    Screenshot start = Settled(map);
    Keep(start, "start");
    EXPECT_LT(Shows(start, map, "WelcomePanel->WelcomeHeaderPanel", "WelcomeHeaderPanel"), 0.5);
    EXPECT_GT(Shows(start, map, "StartPanel->GameModePanel", "GameModePanel"), 0.7);
    EXPECT_GT(Shows(start, map, "LogoPanel", "LogoPanel"), 0.6);

    Click(map, "MainPanel->MainExitButton");
    EXPECT_EQ(game.waitExit(), 2);
    EXPECT_EQ(game.read("Mervane.cfg"), Le32({1, 10, 0, 60, 60}));
    ExpectDefaultPlayer(game.read("Player.dat"));
    ExpectCleanLog(game.read("Mervane.log"));
}

TEST_F(E2e, OptionsVolumeThenStrategyGameDragMovesOneRow) {
    const std::string dir = folder();
    GameRun game(dir);
    // Windowed at scale 1, so pictures and digits compare pixel for pixel; not a first run.
    game.write("Mervane.cfg", Le32({2, 10, 1, 60, 60}));
    {
        GameRun first(GR_TestFolder("OptionsFirstRun"));
        ASSERT_TRUE(first.start(*g_x));
        ASSERT_TRUE(first.waitLog("startup complete\n"));
        kill(first.pid(), SIGTERM);
        ASSERT_EQ(first.waitExit(), 2);
        game.write("Player.dat", first.read("Player.dat"));
    }
    ASSERT_TRUE(game.start(*g_x));
    ScreenMap map;
    ASSERT_TRUE(game.waitLog("startup complete\n"));
    ASSERT_TRUE(game.waitWindow(*g_x, map));
    Screenshot start = Settled(map);
    Keep(start, "windowed-start");
    EXPECT_EQ(map.window.width, 800);
    EXPECT_EQ(map.window.height, 600);
    ASSERT_GT(Shows(start, map, "StartPanel->GameModePanel", "GameModePanel"), 0.9);

    // Options over the start screen: the volume handle follows a drag and the box shows the value.
    Click(map, "MainPanel->OptionsButton");
    Screenshot options = Settled(map);
    Keep(options, "options");
    // The logo stays over the start screen and covers the options' header; the volume label shows.
    EXPECT_GT(Shows(options, map, "OptionsPanel->SoundVolumePanel", "SoundVolumePanel"), 0.9);
    EXPECT_EQ(ReadNumber(options, map, "OptionsPanel->SoundVolumeOutbox", "SoundVolumeOutbox"), 60);
    const LayoutRect& track = At("OptionsPanel->SoundVolumeSlider");
    const Picture handle = Art("VolumeHandle_0");
    auto handleAt = [&](const Screenshot& shot) {
        int best = -1;
        double bestMatch = 0.8;
        for (int x = track.x; x + handle.width <= track.x + track.width; ++x) {
            double m = ART_Match(shot, map, handle, x, track.y);
            if (m > bestMatch) bestMatch = m, best = x;
        }
        return best;
    };
    const int before = handleAt(options);
    ASSERT_GE(before, 0);
    Drag(map, before + handle.width / 2.0, track.centreY(), -60, 0);
    Screenshot moved = Settled(map);
    Keep(moved, "volume");
    const int after = handleAt(moved);
    EXPECT_GE(after, 0);
    EXPECT_LT(after, before - 40);
    const int volume = ReadNumber(moved, map, "OptionsPanel->SoundVolumeOutbox", "SoundVolumeOutbox");
    EXPECT_GE(volume, 0);
    EXPECT_LT(volume, 60);

    Click(map, "OptionsPanel->CloseButtonSmall", -130);
    Screenshot back = Settled(map);
    EXPECT_LT(Shows(back, map, "OptionsPanel->SoundVolumePanel", "SoundVolumePanel"), 0.5);
    EXPECT_GT(Shows(back, map, "StartPanel->GameModePanel", "GameModePanel"), 0.9);

    // A Strategy game; the first level has fallen into place once the picture holds still.
    Click(map, "StartPanel->StrategyCheckbox");
    Click(map, "StartPanel->StartButton");
    Sleep(500);
    Screenshot playing = Settled(map, 20000);
    Keep(playing, "playing");
    EXPECT_LT(Shows(playing, map, "StartPanel->GameModePanel", "GameModePanel"), 0.5);
    int moves = ReadNumber(playing, map, "MainPanel->MovesOutbox", "MovesOutbox");
    ASSERT_GT(moves, 0);

    // Blockers and Stopers refuse some rows; the first row that moves must move by exactly one cell.
    bool shifted = false;
    for (int row = 0; row < 10 && !shifted; ++row) {
        Cells was = BoardCells(playing, map);
        if (SameRow(was[row], was[row], 1)) continue;  // a shift would not show
        Drag(map, 30, row * 60 + 30, 60, 0);
        Screenshot now = Settled(map);
        Cells is = BoardCells(now, map);
        if (SameRow(was[row], is[row], 0)) {
            playing = now;
            continue;  // refused
        }
        Keep(now, "dragged");
        bool othersStill = true;
        for (int r = 0; r < 10; ++r)
            if (r != row && !SameRow(was[r], is[r], 0)) othersStill = false;
        if (!othersStill) {  // a Rotor turned the board: start again from this picture
            playing = now;
            moves = ReadNumber(now, map, "MainPanel->MovesOutbox", "MovesOutbox");
            continue;
        }
        EXPECT_TRUE(SameRow(was[row], is[row], 1)) << "row " << row;
        EXPECT_EQ(ReadNumber(now, map, "MainPanel->MovesOutbox", "MovesOutbox"), moves - 1);
        shifted = true;
    }
    EXPECT_TRUE(shifted);

    // Exit during a game asks first.
    Click(map, "MainPanel->MainExitButton");
    Screenshot asked = Settled(map);
    EXPECT_GT(Shows(asked, map, "ExitPanel->ExitProgramButton", "ExitProgramButton_0"), 0.8);
    Click(map, "ExitPanel->ExitProgramButton");
    EXPECT_EQ(game.waitExit(), 2);
    const std::string cfg = game.read("Mervane.cfg");
    ASSERT_EQ(cfg.size(), 20u);
    EXPECT_EQ(ReadLe32(cfg, 0), 2);
    EXPECT_EQ(ReadLe32(cfg, 4), 10);
    EXPECT_EQ(ReadLe32(cfg, 8), 1);
    EXPECT_EQ(ReadLe32(cfg, 12), volume);
    ExpectCleanLog(game.read("Mervane.log"));
}

TEST_F(E2e, SecondCopyIsRefusedAndLeavesTheFirstAlone) {
    const std::string dir = folder();
    GameRun game(dir);
    ASSERT_TRUE(game.start(*g_x));
    ASSERT_TRUE(game.waitLog("startup complete\n"));
    ScreenMap map;
    ASSERT_TRUE(game.waitWindow(*g_x, map));
    const Screenshot before = Settled(map);
    const std::string log = game.read("Mervane.log"), cfg = game.read("Mervane.cfg");

    // Same folder and runtime folder as the first copy: only the program is started again.
    pid_t pid = XS_Spawn({game.path("mervane")}, {"DISPLAY=" + g_x->name(), "SDL_VIDEODRIVER=x11",
                                                   "SDL_AUDIODRIVER=dummy",
                                                   "XDG_RUNTIME_DIR=" + dir + "/runtime"});
    ASSERT_GT(pid, 0);
    int code = XS_WaitExit(pid, 3000);
    WindowBox box;
    // Where the message box shows on the display, it waits for its OK. A key sent
    // before the box listens for keys is lost, so it is sent again until the box goes.
    if (code < 0 && g_x->findWindow("Message", box, 5000)) {
        for (int attempt = 0; attempt < 20 && code < 0; ++attempt) {
            g_x->xdotool({"key", "--window", std::to_string(box.id), "Return"});
            code = XS_WaitExit(pid, 500);
        }
    }
    EXPECT_EQ(code, 1);
    EXPECT_EQ(game.read("Mervane.log"), log);
    EXPECT_EQ(game.read("Mervane.cfg"), cfg);
    if (box.id) {
        // What the box covered is shown again.
        const Screenshot after = Settled(map);
        int same = 0, total = 0;
        for (int y = box.y - map.window.y; y < box.y - map.window.y + box.height; ++y)
            for (int x = box.x - map.window.x; x < box.x - map.window.x + box.width; ++x, ++total)
                same += after.at(x, y) == before.at(x, y);
        EXPECT_GT(double(same) / std::max(total, 1), 0.95);
    }

    kill(game.pid(), SIGTERM);  // the close box
    EXPECT_EQ(game.waitExit(), 2);
}

TEST_F(E2e, MissingOrDamagedArchiveEndsStartUp) {
    struct Case {
        const char* name;
        bool remove;
        const char* bytes;
        const char* line;
    };
    for (const Case& c : {Case{"missing", true, "", "unable to open FD file:\"Mervane.fd\""},
                          Case{"damaged", false, "not an archive at all, just words", "ERROR "}}) {
        SCOPED_TRACE(c.name);
        GameRun game(GR_TestFolder(std::string("Archive-") + c.name));
        if (c.remove) game.remove("Mervane.fd");
        else game.write("Mervane.fd", c.bytes);
        ASSERT_TRUE(game.start(*g_x));
        EXPECT_EQ(game.waitExit(), 1);
        const std::string log = game.read("Mervane.log");
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
        EXPECT_EQ(log.find("startup complete"), std::string::npos);
        // A failed start saves nothing back.
        EXPECT_EQ(game.read("Mervane.cfg").size(), 0u);
    }
}

TEST_F(E2e, InstalledLauncherStartsTheGameInItsOwnFolder) {
    const std::string dir = folder();
    const std::string prefix = dir + "/prefix";
    const std::string logFile = dir + "/install.txt";
    pid_t pid = XS_Spawn({"sh", "-c", "cmake --install \"$0\" --prefix \"$1\" > \"$2\" 2>&1", MV_E2E_BUILD_DIR, prefix,
                          logFile},
                         {});
    ASSERT_EQ(XS_WaitExit(pid, 120000), 0) << "cmake --install failed, see " << logFile;
    const std::string desktop = prefix + "/share/applications/mervane.desktop";
    if (!std::filesystem::exists(desktop)) GTEST_SKIP() << "this build has no install rules for the launcher";

    std::ifstream in(desktop);
    std::string line, exec, path, icon;
    while (std::getline(in, line)) {
        if (line.rfind("Exec=", 0) == 0) exec = line.substr(5);
        if (line.rfind("Path=", 0) == 0) path = line.substr(5);
        if (line.rfind("Icon=", 0) == 0) icon = line.substr(5);
    }
    const std::string gameDir = prefix + "/share/mervane";
    EXPECT_EQ(exec, "\"" + gameDir + "/mervane\"");
    EXPECT_EQ(path, gameDir);
    bool iconFound = false;
    for (const auto& e : std::filesystem::recursive_directory_iterator(prefix + "/share/icons/hicolor"))
        iconFound = iconFound || e.path().filename() == icon + ".png";
    EXPECT_TRUE(iconFound);
    pid_t check = XS_Spawn(
        {"sh", "-c", "! command -v desktop-file-validate >/dev/null || desktop-file-validate \"$0\"", desktop}, {});
    EXPECT_EQ(XS_WaitExit(check, 10000), 0);

    // Started the way the launcher does, from a folder that is not the game's.
    const std::string program = exec.substr(1, exec.size() - 2);
    std::filesystem::create_directories(dir + "/runtime");
    pid_t game = XS_Spawn({program}, {"DISPLAY=" + g_x->name(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                                      "XDG_RUNTIME_DIR=" + dir + "/runtime"});
    ASSERT_GT(game, 0);
    bool started = false;
    for (int i = 0; i < 1000 && !started; ++i) {
        std::ifstream log(gameDir + "/Mervane.log");
        std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        started = text.find("startup complete") != std::string::npos;
        if (!started) Sleep(20);
    }
    EXPECT_TRUE(started);
    kill(game, SIGTERM);
    EXPECT_EQ(XS_WaitExit(game, 20000), 2);
    EXPECT_EQ(std::filesystem::file_size(gameDir + "/Mervane.cfg"), 20u);
    EXPECT_EQ(std::filesystem::file_size(gameDir + "/Player.dat"), 457u);
    EXPECT_FALSE(std::filesystem::exists("Mervane.cfg"));
}

namespace {

// The game's own data, but every level a board of four colours one shift away from solved.
bool WriteOneShiftData(const GameRun& game) {
    const std::string source = game.path("data-source");
    std::filesystem::remove_all(source);
    std::filesystem::copy(MV_E2E_SOURCE_DIR "/data", source, std::filesystem::copy_options::recursive);
    std::string table;
    for (int level = 0; level < 100; ++level) table += "40 30 20 10  0 0 0 0  300 1\n";
    {
        std::ofstream out(source + "/difficulty.txt", std::ios::trunc);
        out << table;
    }
    pid_t pid = XS_Spawn({MV_E2E_MKDATA, "--data", source, "--fonts", MV_E2E_FONT_DIR, "--out", game.folder()}, {});
    return XS_WaitExit(pid, 60000) == 0;
}

// Whether every colour of the board forms one group, neighbours wrapping round the edges.
bool AllJoined(const std::vector<int>& kinds) {
    std::vector<bool> seen(100, false);
    std::vector<bool> kindDone(16, false);
    for (int start = 0; start < 100; ++start) {
        if (seen[start]) continue;
        if (kindDone[kinds[start]]) return false;  // a second group of a colour already met
        kindDone[kinds[start]] = true;
        std::vector<int> stack{start};
        seen[start] = true;
        while (!stack.empty()) {
            int cell = stack.back();
            stack.pop_back();
            int r = cell / 10, c = cell % 10;
            for (int next : {(r + 9) % 10 * 10 + c, (r + 1) % 10 * 10 + c, r * 10 + (c + 9) % 10, r * 10 + (c + 1) % 10})
                if (!seen[next] && kinds[next] == kinds[cell]) {
                    seen[next] = true;
                    stack.push_back(next);
                }
        }
    }
    return true;
}

// One board shift: a row (right +1 / left -1) or a column (down +1 / up -1).
struct Shift {
    bool row;
    int line, step;
};

std::vector<int> Shifted(std::vector<int> kinds, const Shift& s) {
    std::vector<int> out = kinds;
    for (int i = 0; i < 10; ++i) {
        int from = (i - s.step + 10) % 10;
        if (s.row) out[s.line * 10 + i] = kinds[s.line * 10 + from];
        else out[i * 10 + s.line] = kinds[from * 10 + s.line];
    }
    return out;
}

// The colour class of every cell of the picture.
std::vector<int> Kinds(const Cells& cells) {
    std::vector<uint32_t> classes;
    std::vector<int> kinds;
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c) {
            size_t k = 0;
            while (k < classes.size() && !SameColour(classes[k], cells[r][c])) ++k;
            if (k == classes.size()) classes.push_back(cells[r][c]);
            kinds.push_back(int(std::min<size_t>(k, 15)));
        }
    return kinds;
}

bool White(const Screenshot& shot, const ScreenMap& map, int backX, int backY) {
    return SameColour(ART_MeanColour(shot, map, backX, backY, 1, 1), 0xFFFFFF);
}

bool Ringed(const Screenshot& shot, const ScreenMap& map, const std::string& path) {
    const LayoutRect& r = At(path);
    // The ring's bright core lies two pixels outside the control's left and top edges.
    return White(shot, map, r.x - 2, int(r.centreY())) && White(shot, map, int(r.centreX()), r.y - 2);
}

// A key opens a panel and Escape closes it: one of its pictures shows, then goes. The picture after.
Screenshot OpenThenEscape(ScreenMap& map, const char* key, const std::string& path, const std::string& picture) {
    g_x->key(key);
    Screenshot open = Settled(map);
    EXPECT_GT(Shows(open, map, path, picture), 0.8) << path;
    g_x->key("Escape");
    Screenshot closed = Settled(map);
    EXPECT_LT(Shows(closed, map, path, picture), 0.5) << path;
    return closed;
}

}  // namespace

TEST_F(E2e, KeysAloneOpenTheScreensAndSolveALevel) {
    GameRun game(folder());
    ASSERT_TRUE(WriteOneShiftData(game));
    game.write("Mervane.cfg", Le32({2, 10, 1, 60, 60}));  // Strategy, difficulty 10, windowed
    ASSERT_TRUE(game.start(*g_x));
    ScreenMap map;
    ASSERT_TRUE(game.waitLog("startup complete\n"));
    ASSERT_TRUE(game.waitWindow(*g_x, map));
    Settled(map);
    // The one click: it gives the window the keyboard. From here on only keys.
    ClickAt(map, 300, 100);
    g_x->key("Escape");  // the welcome screen's way out
    Screenshot start = Settled(map);
    ASSERT_GT(Shows(start, map, "StartPanel->GameModePanel", "GameModePanel"), 0.9);

    // Reading order on the start screen: Credits, the two modes, the slider, Start, Options.
    for (int i = 0; i < 6; ++i) g_x->key("Tab");
    Screenshot ringed = Settled(map);
    Keep(ringed, "focus-options");
    EXPECT_TRUE(Ringed(ringed, map, "MainPanel->OptionsButton"));
    EXPECT_FALSE(Ringed(ringed, map, "MainPanel->HelpButton"));
    Screenshot closed = OpenThenEscape(map, "Return", "OptionsPanel->SoundVolumePanel", "SoundVolumePanel");
    EXPECT_GT(Shows(closed, map, "StartPanel->GameModePanel", "GameModePanel"), 0.9);

    // Back to Start, and play.
    g_x->key("shift+Tab");
    Screenshot onStart = Settled(map);
    Keep(onStart, "focus-start");
    EXPECT_TRUE(Ringed(onStart, map, "StartPanel->StartButton"));
    g_x->key("space");
    Sleep(500);
    Screenshot playing = Settled(map, 20000);
    Keep(playing, "keys-playing");
    // The start button is opaque all over, so blocks never pass for it (the header's thin letters may).
    ASSERT_LT(Shows(playing, map, "StartPanel->StartButton", "StartButton_0"), 0.5);
    EXPECT_EQ(ReadNumber(playing, map, "MainPanel->MovesOutbox", "MovesOutbox"), 1);
    // The cursor's frame on the first cell.
    EXPECT_TRUE(White(playing, map, 3, 30));
    EXPECT_FALSE(White(playing, map, 63, 90));

    const std::vector<int> kinds = Kinds(BoardCells(playing, map));
    ASSERT_FALSE(AllJoined(kinds));
    Shift solving{};
    bool found = false;
    for (int line = 0; line < 10 && !found; ++line)
        for (bool row : {true, false})
            for (int step : {1, -1})
                if (!found && AllJoined(Shifted(kinds, {row, line, step}))) solving = {row, line, step}, found = true;
    ASSERT_TRUE(found) << "no single shift solves the board on screen";

    for (int i = 0; i < solving.line; ++i) g_x->key(solving.row ? "Down" : "Right");
    Screenshot aimed = Settled(map);
    const int cx = solving.row ? 0 : solving.line * 60, cy = solving.row ? solving.line * 60 : 0;
    EXPECT_TRUE(White(aimed, map, cx + 3, cy + 30)) << "the cursor is not on its line";
    const char* arrow = solving.row ? (solving.step > 0 ? "shift+Right" : "shift+Left")
                                    : (solving.step > 0 ? "shift+Down" : "shift+Up");
    g_x->key(arrow);
    Screenshot stats = Settled(map);
    Keep(stats, "keys-statistics");
    EXPECT_GT(Shows(stats, map, "LevelStatsPanel->LevelCompletePanel", "LevelCompletePanel"), 0.8);
    EXPECT_EQ(ReadNumber(stats, map, "MainPanel->MovesOutbox", "MovesOutbox"), 0);

    // The next level; Escape asks whether to leave, Escape again goes back to the game.
    Sleep(3000);
    Settled(map, 20000);
    OpenThenEscape(map, "Escape", "ExitPanel->ExitProgramButton", "ExitProgramButton_0");

    // Leaving by keys: the dialog's buttons in order, End this game, Quit Mervane, Back.
    g_x->key("Escape");
    Settled(map);
    g_x->key("Tab");
    g_x->key("Tab");
    g_x->key("Return");
    EXPECT_EQ(game.waitExit(), 2);
    ExpectCleanLog(game.read("Mervane.log"));
}
