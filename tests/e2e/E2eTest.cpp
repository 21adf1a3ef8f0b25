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

#include "files/FS_ArtSets.h"
#include "tests/e2e/Art.h"
#include "tests/e2e/GameRun.h"
#include "tests/e2e/Layout.h"
#include "tests/e2e/XSession.h"
#include "tests/support/Sharpness.h"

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

// The window is centred and switched to full screen after it first shows.
Screenshot Settled(ScreenMap& map, int timeoutMs = 15000) {
    WindowBox box = map.window;
    Screenshot last = GR_Settled(*g_x, box, timeoutMs);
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
    return ART_ReadNumber(shot, map, Art(picture), font, r.x, r.y, r.textLeft, r.textTop, r.textRight, r.textBottom);
}

bool White(const Screenshot& shot, const ScreenMap& map, int backX, int backY);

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

// The pull with a key pressed 90 pixels on and held (repeating) while the pointer goes on to 170:
// the press ends the drag, so the line moves one cell.
void DragHoldingAKey(const ScreenMap& map, double fromX, double fromY, const char* key) {
    g_x->moveTo(map.x(fromX), map.y(fromY));
    Sleep(60);
    g_x->press();
    for (int x = 10; x <= 90; x += 10) {
        // The deciding move apart from the next, which would otherwise merge with it and decide later.
        Sleep(x == 20 ? 300 : 40);
        g_x->moveTo(map.x(fromX + x), map.y(fromY));
    }
    Sleep(80);
    g_x->xdotool({"keydown", key});
    for (int x = 100; x <= 170; x += 10) {
        Sleep(100);
        g_x->moveTo(map.x(fromX + x), map.y(fromY));
    }
    g_x->release();
    Sleep(80);
    g_x->xdotool({"keyup", key});
}

// Blockers and Stopers refuse some rows; the first row that moves must move by exactly one cell
// and leave the others. A Rotor that turns the board starts the search again from its picture,
// which before then holds: the picture the successful drag started from.
bool DragARowByOneCell(const ScreenMap& map, Screenshot& before, Screenshot& after, const char* heldKey = nullptr) {
    for (int row = 0; row < 10; ++row) {
        Cells was = BoardCells(before, map);
        if (SameRow(was[row], was[row], 1)) continue;  // a shift would not show
        if (heldKey) DragHoldingAKey(map, 30, row * 60 + 30, heldKey);
        else Drag(map, 30, row * 60 + 30, 60, 0);
        ScreenMap now = map;
        after = Settled(now);
        Cells is = BoardCells(after, map);
        if (SameRow(was[row], is[row], 0)) {
            before = after;
            continue;  // refused
        }
        bool othersStill = true;
        for (int r = 0; r < 10; ++r)
            if (r != row && !SameRow(was[r], is[r], 0)) othersStill = false;
        if (!othersStill) {
            before = after;
            continue;
        }
        EXPECT_TRUE(SameRow(was[row], is[row], 1)) << "row " << row;
        return SameRow(was[row], is[row], 1);
    }
    ADD_FAILURE() << "no row moved";
    return false;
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

// Where a slider's handle stands on the track (its left edge), -1 when it is not seen.
int HandleX(const Screenshot& shot, const ScreenMap& map, const std::string& slider, const Picture& handle) {
    const LayoutRect& track = At(slider);
    int best = -1;
    double bestMatch = 0.8;
    for (int x = track.x; x + handle.width <= track.x + track.width; ++x) {
        double m = ART_Match(shot, map, handle, x, track.y);
        if (m > bestMatch) bestMatch = m, best = x;
    }
    return best;
}

// Windowed at scale 1, so pictures and digits compare pixel for pixel, in the given mode
// (1 Timetrial, 2 Strategy), and not a first run: the player file comes from one. Returns
// once the start screen holds still.
void StartWindowed(GameRun& game, ScreenMap& map, int32_t mode) {
    game.write("Mervane.cfg", Le32({mode, 10, 1, 60, 60}));
    {
        GameRun first(game.folder() + "-first");
        ASSERT_TRUE(first.start(*g_x));
        ASSERT_TRUE(first.waitLog("startup complete\n"));
        kill(first.pid(), SIGTERM);
        ASSERT_EQ(first.waitExit(), 2);
        game.write("Player.dat", first.read("Player.dat"));
    }
    ASSERT_TRUE(game.start(*g_x));
    ASSERT_TRUE(game.waitLog("startup complete\n"));
    ASSERT_TRUE(game.waitWindow(*g_x, map));
    Settled(map);
}

// Start game on the start screen; the first level has fallen into place once the picture holds still.
Screenshot StartGameSettled(ScreenMap& map) {
    // The slider's track, away from the pointer: it looks the same until the start panel goes.
    const LayoutRect& track = At("StartPanel->DifficultySlider");
    auto trackColour = [&](const Screenshot& shot) {
        return ART_MeanColour(shot, map, track.x, track.y, track.width, track.height);
    };
    const uint32_t startScreen = trackColour(Settled(map));
    Click(map, "StartPanel->StartButton");
    Sleep(500);
    // A busy game may hold the start screen still before it takes the click.
    Screenshot shot = Settled(map, 20000);
    for (int tries = 0; tries < 3 && SameColour(trackColour(shot), startScreen); ++tries) shot = Settled(map, 20000);
    return shot;
}

// The helpers above on another display, for one test.
class OnDisplay {
public:
    explicit OnDisplay(XSession& x) : m_was(g_x) { g_x = &x; }
    ~OnDisplay() { g_x = m_was; }

private:
    XSession* m_was;
};

// Pixels outside the picture that are not black, one pixel of rounding left alone.
int LitBarPixels(const Screenshot& shot, const ScreenMap& map) {
    const int left = map.left - map.window.x, top = map.top - map.window.y;
    const int right = left + int(800 * map.scale), bottom = top + int(600 * map.scale);
    int lit = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            const bool bar = x < left - 1 || x > right || y < top - 1 || y > bottom;
            lit += bar && shot.at(x, y) != 0;
        }
    return lit;
}

// The picture in the letterbox: its steepest edges, counted as for a picture drawn at the
// letterbox's scale.
double SteepestEdgesShown(const Screenshot& shot, const ScreenMap& map) {
    const SharpPicture screen{shot.width, shot.height, 3, shot.rgb};
    const int width = int(800 * map.scale), height = int(600 * map.scale);
    return SH_SteepestEdges(SH_Crop(screen, map.left - map.window.x, map.top - map.window.y, width, height), map.scale);
}

// A windowed game that has closed the first run's welcome and started a Strategy game.
Screenshot StartWindowedGame(GameRun& game, XSession& x, ScreenMap& map) {
    game.write("Mervane.cfg", Le32({2, 10, 1, 60, 60}));
    EXPECT_TRUE(game.start(x));
    EXPECT_TRUE(game.waitLog("startup complete\n"));
    EXPECT_TRUE(game.waitWindow(x, map));
    Settled(map);
    Click(map, "WelcomePanel->CloseButtonSmall");
    Settled(map);
    Click(map, "StartPanel->StrategyCheckbox");
    return StartGameSettled(map);
}

// What the window's close box does.
void CloseByCloseBox(GameRun& game) {
    kill(game.pid(), SIGTERM);
    EXPECT_EQ(game.waitExit(), 2);
}

// A row dragged by one cell, then Cancel move puts it back: drags and clicks land where they should.
void ExpectDragAndCancelLandRight(ScreenMap& map, Screenshot& playing) {
    Screenshot dragged;
    ASSERT_TRUE(DragARowByOneCell(map, playing, dragged));
    Click(map, "MainPanel->CancelMoveButton");
    Screenshot back = Settled(map);
    EXPECT_EQ(BoardCells(back, map), BoardCells(playing, map));
    playing = back;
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
    GameRun game(folder());
    ScreenMap map;
    ASSERT_NO_FATAL_FAILURE(StartWindowed(game, map, 2));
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
    const int before = HandleX(options, map, "OptionsPanel->SoundVolumeSlider", handle);
    ASSERT_GE(before, 0);
    Drag(map, before + handle.width / 2.0, track.centreY(), -60, 0);
    Screenshot moved = Settled(map);
    Keep(moved, "volume");
    const int after = HandleX(moved, map, "OptionsPanel->SoundVolumeSlider", handle);
    EXPECT_GE(after, 0);
    EXPECT_LT(after, before - 40);
    const int volume = ReadNumber(moved, map, "OptionsPanel->SoundVolumeOutbox", "SoundVolumeOutbox");
    EXPECT_GE(volume, 0);
    EXPECT_LT(volume, 60);

    Click(map, "OptionsPanel->CloseButtonSmall", -130);
    Screenshot back = Settled(map);
    EXPECT_LT(Shows(back, map, "OptionsPanel->SoundVolumePanel", "SoundVolumePanel"), 0.5);
    EXPECT_GT(Shows(back, map, "StartPanel->GameModePanel", "GameModePanel"), 0.9);

    Click(map, "StartPanel->StrategyCheckbox");
    Screenshot playing = StartGameSettled(map);
    Keep(playing, "playing");
    EXPECT_LT(Shows(playing, map, "StartPanel->GameModePanel", "GameModePanel"), 0.5);
    ASSERT_GT(ReadNumber(playing, map, "MainPanel->MovesOutbox", "MovesOutbox"), 0);

    Screenshot dragged;
    ASSERT_TRUE(DragARowByOneCell(map, playing, dragged));
    Keep(dragged, "dragged");
    EXPECT_EQ(ReadNumber(dragged, map, "MainPanel->MovesOutbox", "MovesOutbox"),
              ReadNumber(playing, map, "MainPanel->MovesOutbox", "MovesOutbox") - 1);

    // An arrow pressed during a drag ends it at the press, and moves no cursor while it is held.
    Screenshot held;
    ASSERT_TRUE(DragARowByOneCell(map, dragged, held, "Right"));
    Keep(held, "dragged-key-held");
    EXPECT_EQ(ReadNumber(held, map, "MainPanel->MovesOutbox", "MovesOutbox"),
              ReadNumber(dragged, map, "MainPanel->MovesOutbox", "MovesOutbox") - 1);
    for (int column : {0, 1}) EXPECT_FALSE(White(held, map, column * 60 + 3, 30)) << "a cursor frame shows";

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

TEST_F(E2e, LargeDesktopOpensASharpWholeMultipleDrawnAtItsSizeAndAResizedWindowStillPlaysRight) {
    XSession big(3840, 2160);
    ASSERT_TRUE(big.ok());
    OnDisplay use(big);
    GameRun game(folder());
    ScreenMap map;
    Screenshot playing = StartWindowedGame(game, big, map);
    Keep(playing, "large-desktop");
    EXPECT_EQ(map.window.width, 1600);
    EXPECT_EQ(map.window.height, 1200);
    EXPECT_EQ(map.window.x, (3840 - 1600) / 2);
    EXPECT_EQ(map.window.y, (2160 - 1200) / 2);
    // Drawn at 1600 × 1200 from the 2× pictures: as sharp as the same picture at 800 × 600 (box-filtered
    // down from it), not the 800 × 600 one with each pixel doubled.
    const SharpPicture shown = SH_Crop({playing.width, playing.height, 3, playing.rgb}, map.left - map.window.x,
                                       map.top - map.window.y, 1600, 1200);
    EXPECT_GE(SteepestEdgesShown(playing, map), 0.85 * SH_SteepestEdges(SH_BoxDown(shown, 800, 600)));
    EXPECT_NE(SH_BoxDown(SH_BoxDown(shown, 800, 600), 1600, 1200).pixels, shown.pixels);
    EXPECT_LT(Shows(playing, map, "StartPanel->GameModePanel", "GameModePanel"), 0.5);
    ExpectDragAndCancelLandRight(map, playing);

    // Wider than the picture, then taller: bars at the sides, then above and below.
    for (auto size : {std::pair{1300, 700}, std::pair{700, 1000}}) {
        SCOPED_TRACE(std::to_string(size.first) + "x" + std::to_string(size.second));
        ASSERT_TRUE(big.xdotool(
            {"windowsize", std::to_string(map.window.id), std::to_string(size.first), std::to_string(size.second)}));
        playing = Settled(map);
        Keep(playing, "resized-" + std::to_string(size.first));
        ASSERT_EQ(map.window.width, size.first);
        ASSERT_EQ(map.window.height, size.second);
        EXPECT_EQ(LitBarPixels(playing, map), 0);
        EXPECT_GT(Shows(playing, map, "MainPanel->OptionsButton", "OptionsButton_0"), 0.6);
        ExpectDragAndCancelLandRight(map, playing);
    }
    kill(game.pid(), SIGTERM);
    EXPECT_EQ(game.waitExit(), 2);
}

// A first run full screen on desktops of 1920 × 1080, 2560 × 1440 and 3840 × 2160 (present scales
// 1.8, 2.4 and 3.6), against one in an 800 × 600 window and one without the larger pictures (the
// 800 × 600 picture stretched, as before they existed).
TEST_F(E2e, FullScreenAtEachSizeIsAsSharpAsAWindowAndClicksStillHit) {
    auto firstRun = [&](XSession& big, const std::string& name, bool windowed, bool larger, ScreenMap& map) {
        OnDisplay use(big);
        GameRun game(folder() + name);
        if (windowed) game.write("Mervane.cfg", Le32({1, 10, 1, 60, 60}));
        if (!larger) {
            for (int32_t scale = 2; scale <= FD_ART_SET_COUNT; ++scale) game.remove(FD_GetArtSetArchive(scale));
        }
        EXPECT_TRUE(game.start(big));
        EXPECT_TRUE(game.waitLog("startup complete\n"));
        EXPECT_TRUE(game.waitWindow(big, map));
        Screenshot welcome = Settled(map);
        Keep(welcome, std::string("welcome") + name);
        EXPECT_GT(Shows(welcome, map, "WelcomePanel->WelcomeHeaderPanel", "WelcomeHeaderPanel"), 0.7) << name;
        const std::string log = game.read("Mervane.log"), line = "pictures for large screens not used: ";
        const size_t told = log.find(line);
        EXPECT_EQ(told != std::string::npos, !larger) << log;
        if (!larger) {
            EXPECT_EQ(log.find(line, told + 1), std::string::npos) << "one line";
            std::string missing;
            for (int32_t scale = 2; scale <= FD_ART_SET_COUNT; ++scale)
                missing += std::string(missing.empty() ? "" : ", ") + FD_GetArtSetArchive(scale);
            EXPECT_NE(log.find(line + missing + " missing\n"), std::string::npos) << log;
        }
        if (windowed || !larger) {
            kill(game.pid(), SIGTERM);
            EXPECT_EQ(game.waitExit(), 2);
            return SteepestEdgesShown(welcome, map);
        }
        Click(map, "WelcomePanel->CloseButtonSmall");
        Screenshot start = Settled(map);
        EXPECT_LT(Shows(start, map, "WelcomePanel->WelcomeHeaderPanel", "WelcomeHeaderPanel"), 0.5);
        EXPECT_GT(Shows(start, map, "StartPanel->GameModePanel", "GameModePanel"), 0.7);
        Click(map, "MainPanel->MainExitButton");
        EXPECT_EQ(game.waitExit(), 2);
        ExpectCleanLog(game.read("Mervane.log"));
        return SteepestEdgesShown(welcome, map);
    };
    XSession hd(1920, 1080);
    ASSERT_TRUE(hd.ok());
    ScreenMap window, stretched;
    const double reference = firstRun(hd, "-window", true, true, window);
    EXPECT_EQ(window.window.width, 800);
    // Without the larger pictures the picture is the 800 × 600 one stretched, as soft as before.
    const double old = firstRun(hd, "-stretched", false, false, stretched);
    EXPECT_LT(old, 0.85 * reference) << "stretched " << old << ", window " << reference;
    RecordProperty("stretched_ratio", std::to_string(old / reference));
    for (auto size : {std::pair{1920, 1080}, std::pair{2560, 1440}, std::pair{3840, 2160}}) {
        const std::string name = std::to_string(size.first) + "x" + std::to_string(size.second);
        SCOPED_TRACE(name);
        XSession big(size.first, size.second);
        ASSERT_TRUE(big.ok());
        ScreenMap full;
        const double sharp = firstRun(big, "-full-" + name, false, true, full);
        EXPECT_EQ(full.window.width, size.first);
        EXPECT_GE(sharp, 0.85 * reference) << "full screen " << sharp << ", window " << reference;
        RecordProperty("sharpness_ratio_" + name, std::to_string(sharp / reference));
    }
}

TEST_F(E2e, UnderAWindowManagerMaximisedAndFullScreenPicturesAreWholeAndTheWindowComesBack) {
    XSession managed(kScreenWidth, kScreenHeight);
    ASSERT_TRUE(managed.ok());
    if (!managed.startWindowManager()) GTEST_SKIP() << "openbox is not installed";
    OnDisplay use(managed);
    GameRun game(folder());
    ScreenMap map;
    Screenshot playing = StartWindowedGame(game, managed, map);
    const WindowBox framed = map.window;
    EXPECT_EQ(framed.width, 800);
    EXPECT_EQ(framed.height, 600);

    managed.maximise(framed.id, true);
    playing = Settled(map);
    Keep(playing, "maximised");
    EXPECT_GT(map.window.width, 1200);
    EXPECT_GT(map.window.height, 700);
    EXPECT_EQ(LitBarPixels(playing, map), 0);
    EXPECT_GT(Shows(playing, map, "MainPanel->OptionsButton", "OptionsButton_0"), 0.6);
    ExpectDragAndCancelLandRight(map, playing);
    // Full screen from a maximised window comes back maximised.
    const WindowBox maximised = map.window;
    managed.key("ctrl+f");
    Settled(map);
    EXPECT_EQ(map.window.height, kScreenHeight);
    managed.key("ctrl+f");
    Settled(map);
    EXPECT_EQ(map.window.y, maximised.y);
    EXPECT_EQ(map.window.width, maximised.width);
    EXPECT_EQ(map.window.height, maximised.height);

    managed.maximise(framed.id, false);
    playing = Settled(map);
    EXPECT_EQ(map.window.x, framed.x);
    EXPECT_EQ(map.window.y, framed.y);
    EXPECT_EQ(map.window.width, 800);
    EXPECT_EQ(map.window.height, 600);
    EXPECT_GT(Shows(playing, map, "MainPanel->OptionsButton", "OptionsButton_0"), 0.9);

    // Minimised and restored, the picture comes back whole. The pointer waits outside, so no
    // control is lit before and not after.
    managed.moveTo(2, 2);
    playing = Settled(map);
    const std::string id = std::to_string(framed.id);
    ASSERT_TRUE(managed.xdotool({"windowminimize", "--sync", id}));
    ASSERT_TRUE(managed.xdotool({"windowactivate", "--sync", id}));
    Screenshot restored = Settled(map);
    EXPECT_EQ(map.window.width, 800);
    EXPECT_TRUE(restored.rgb == playing.rgb);

    // The window manager keeps the window from shrinking below half the picture.
    ASSERT_TRUE(managed.xdotool({"windowsize", id, "200", "150"}));
    Settled(map);
    EXPECT_EQ(map.window.width, 400);
    EXPECT_EQ(map.window.height, 300);
    ASSERT_TRUE(managed.xdotool({"windowsize", id, "800", "600"}));
    playing = Settled(map);

    // Full screen is the whole screen, not a framed window shifted by its frame.
    managed.key("ctrl+f");
    playing = Settled(map);
    Keep(playing, "managed-full-screen");
    EXPECT_EQ(map.window.x, 0);
    EXPECT_EQ(map.window.y, 0);
    EXPECT_EQ(map.window.width, kScreenWidth);
    EXPECT_EQ(map.window.height, kScreenHeight);
    EXPECT_EQ(LitBarPixels(playing, map), 0);
    // The picture's top and bottom rows are on the screen.
    EXPECT_GT(Shows(playing, map, "MainPanel->OptionsButton", "OptionsButton_0"), 0.6);
    EXPECT_NE(ART_MeanColour(playing, map, 0, 0, 600, 2), 0u);
    EXPECT_NE(ART_MeanColour(playing, map, 0, 598, 600, 2), 0u);
    ExpectDragAndCancelLandRight(map, playing);

    managed.key("ctrl+f");
    playing = Settled(map);
    EXPECT_EQ(map.window.x, framed.x);
    EXPECT_EQ(map.window.y, framed.y);
    EXPECT_EQ(map.window.width, 800);
    EXPECT_EQ(map.window.height, 600);
    kill(game.pid(), SIGTERM);
    EXPECT_EQ(game.waitExit(), 2);
}

// Keys let go while Alt is down, or while another window has the focus, must not stay held:
// a plain F would then toggle full screen and a plain minus darken the picture.
TEST_F(E2e, KeysLetGoUnderAltOrElsewhereAreNotLeftHeld) {
    GameRun game(folder());
    game.write("Mervane.cfg", Le32({2, 10, 1, 60, 60}));
    ASSERT_TRUE(game.start(*g_x));
    ScreenMap map;
    ASSERT_TRUE(game.waitLog("startup complete\n"));
    ASSERT_TRUE(game.waitWindow(*g_x, map));
    const Screenshot before = Settled(map);
    ASSERT_EQ(map.window.width, 800);
    auto keys = [](std::initializer_list<const char*> steps) {
        for (const char* step : steps) {
            const std::string s = step;
            g_x->xdotool({s.substr(0, s.find(' ')), s.substr(s.find(' ') + 1)});
        }
    };
    auto unchanged = [&](const char* what) {
        const Screenshot now = Settled(map);
        Keep(now, what);
        EXPECT_EQ(map.window.width, 800) << what << ": full screen was toggled";
        size_t differing = 0;
        for (size_t i = 0; i < now.rgb.size() && now.rgb.size() == before.rgb.size(); ++i)
            differing += now.rgb[i] != before.rgb[i];
        EXPECT_EQ(now.rgb.size(), before.rgb.size()) << what;
        EXPECT_LT(differing, now.rgb.size() / 100) << what << ": the picture changed";
    };

    keys({"keydown b", "keydown alt", "keyup b", "keyup alt", "key minus"});
    unchanged("b-under-alt");
    keys({"keydown ctrl", "keydown alt", "keyup ctrl", "keyup alt", "key f"});
    unchanged("ctrl-under-alt");
    // A desktop shortcut takes the focus while the keys are down; they are let go elsewhere.
    g_x->moveTo(map.x(400), map.y(300));
    keys({"keydown ctrl", "keydown alt"});
    g_x->takeFocus();
    keys({"keyup alt", "keyup ctrl"});
    g_x->dropFocus();
    g_x->xdotool({"windowfocus", std::to_string(map.window.id)});
    Settled(map);
    keys({"key f"});
    unchanged("focus-taken");

    // The keys still work when pressed together.
    keys({"key ctrl+f"});
    Settled(map);
    EXPECT_EQ(map.window.width, kScreenWidth);
    kill(game.pid(), SIGTERM);
    EXPECT_EQ(game.waitExit(), 2);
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
                                                  "SDL_AUDIODRIVER=dummy", "XDG_RUNTIME_DIR=" + dir + "/runtime"});
    ASSERT_GT(pid, 0);
    // Where the message box shows on the display, it waits for its OK.
    WindowBox box;
    EXPECT_EQ(GR_AnswerBox(*g_x, pid, "Message", &box), 1);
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
        // Started from the desktop, the player learns why nothing comes: a box waits for its OK.
        WindowBox box;
        ASSERT_TRUE(g_x->findWindow("Mervane", box, GR_HANG_MS)) << "no message box";
        Sleep(300);
        Keep(g_x->grab(box.x, box.y, box.width, box.height), std::string("failed-start-") + c.name);
        EXPECT_EQ(game.waitExit(200), -1) << "the program must wait for the player";
        EXPECT_EQ(game.answerBox(*g_x, box), 1);
        const std::string log = game.read("Mervane.log");
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
        EXPECT_EQ(log.find("startup complete"), std::string::npos);
        // A failed start saves nothing back.
        EXPECT_EQ(game.read("Mervane.cfg").size(), 0u);
    }
}

// No display at all, or one named that does not answer. Nor a suppression file: a sanitizer
// build leaves out the system libraries' leaks by itself.
TEST_F(E2e, WithoutADisplayAFailedStartSaysWhyOnStandardError) {
    for (const char* display : {"", ":9999"}) {
        SCOPED_TRACE(std::string("DISPLAY=") + display);
        const std::string dir = folder();
        GameRun game(dir);
        std::filesystem::create_directories(dir + "/runtime");
        const std::string errors = dir + "/stderr.txt";
        pid_t pid = XS_Spawn({"sh", "-c", "exec \"$0\" 2>\"$1\"", game.path("mervane"), errors},
                             {std::string("DISPLAY=") + display, "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11",
                              "SDL_AUDIODRIVER=dummy", "XDG_RUNTIME_DIR=" + dir + "/runtime", "LSAN_OPTIONS="});
        ASSERT_GT(pid, 0);
        EXPECT_EQ(XS_WaitExit(pid, GR_HANG_MS), 1);
        std::ifstream in(errors);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string log = std::filesystem::canonical(game.path("Mervane.log")).string();
        EXPECT_NE(text.find("Mervane could not start: no window with OpenGL drawing could be opened on this display. "
                            "Details are in " +
                            log + ".\n"),
                  std::string::npos)
            << text;
        EXPECT_EQ(text.find("LeakSanitizer"), std::string::npos) << text;
        EXPECT_NE(game.read("Mervane.log").find("\nERROR "), std::string::npos);
    }
}

TEST_F(E2e, InstalledGameKeepsThePlayersFilesInTheirOwnFolder) {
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
    std::string line, exec, icon;
    while (std::getline(in, line)) {
        if (line.rfind("Exec=", 0) == 0) exec = line.substr(5);
        if (line.rfind("Icon=", 0) == 0) icon = line.substr(5);
    }
    EXPECT_EQ(exec, "\"" + prefix + "/games/mervane\"");
    for (const char* size : {"64x64", "128x128", "256x256"})
        EXPECT_TRUE(std::filesystem::exists(prefix + "/share/icons/hicolor/" + size + "/apps/" + icon + ".png")) << size;
    pid_t check = XS_Spawn({"sh", "-c", "! command -v desktop-file-validate >/dev/null || desktop-file-validate \"$0\"",
                            desktop},
                           {});
    EXPECT_EQ(XS_WaitExit(check, 10000), 0);

    // Started through the terminal's link, from a folder that is not the game's.
    const std::string home = dir + "/home";
    std::filesystem::create_directories(dir + "/runtime");
    pid_t game = XS_Spawn({prefix + "/bin/mervane"},
                          {"DISPLAY=" + g_x->name(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                           "XDG_RUNTIME_DIR=" + dir + "/runtime", "HOME=" + home, "XDG_DATA_HOME="});
    ASSERT_GT(game, 0);
    const std::string player = home + "/.local/share/mervane/";
    std::string log;
    for (int i = 0; i < GR_HANG_MS / 20 && log.find("startup complete") == std::string::npos; ++i) {
        Sleep(20);
        std::ifstream file(player + "Mervane.log");
        log.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    EXPECT_NE(log.find("startup complete"), std::string::npos) << log;
    EXPECT_NE(log.find("reading data from \"" + prefix + "/share/games/mervane/\"\n"), std::string::npos) << log;
    EXPECT_NE(log.find("keeping settings, scores and log in \"" + player + "\"\n"), std::string::npos) << log;
    kill(game, SIGTERM);
    EXPECT_EQ(XS_WaitExit(game, GR_HANG_MS), 2);
    EXPECT_EQ(std::filesystem::file_size(player + "Mervane.cfg"), 20u);
    EXPECT_EQ(std::filesystem::file_size(player + "Player.dat"), 457u);
    for (const char* name : {"Mervane.cfg", "Player.dat", "Mervane.log"}) {
        EXPECT_FALSE(std::filesystem::exists(prefix + "/share/games/mervane/" + name)) << name;
        EXPECT_FALSE(std::filesystem::exists(prefix + "/games/" + name)) << name;
    }
}

TEST_F(E2e, GameEndedAfterAnAwayPauseStartsAgainWithTheBoardShown) {
    GameRun game(folder());
    ScreenMap map;
    ASSERT_NO_FATAL_FAILURE(StartWindowed(game, map, 1));
    const Picture paused = Art("GamePaused");  // drawn at (92, 250)
    StartGameSettled(map);

    // Away in a Timetrial game: the paused picture; back, Exit, "End this game", Start game.
    g_x->takeFocus();
    Screenshot away = Settled(map);
    ASSERT_GT(ART_Match(away, map, paused, 92, 250), 0.9);
    g_x->dropFocus();
    g_x->xdotool({"windowfocus", std::to_string(map.window.id)});
    Click(map, "MainPanel->MainExitButton");
    Keep(Settled(map), "exit-after-away");
    Click(map, "ExitPanel->EndGameButton");
    Screenshot start = Settled(map);
    Keep(start, "ended-after-away");
    ASSERT_GT(Shows(start, map, "StartPanel->GameModePanel", "GameModePanel"), 0.9);
    Screenshot again = StartGameSettled(map);
    Keep(again, "started-after-away");
    EXPECT_LT(ART_Match(again, map, paused, 92, 250), 0.3);
    EXPECT_GT(Shows(again, map, "MainPanel->PauseCheckbox", "PauseCheckbox_0"), 0.9);
    CloseByCloseBox(game);
}

TEST_F(E2e, HighScoreTableIsWholeAndOnlyItsControlsAnswerOverTheStartScreenAndInAGame) {
    GameRun game(folder());
    ScreenMap map;
    ASSERT_NO_FATAL_FAILURE(StartWindowed(game, map, 2));
    const char* const headers[2] = {"HighScoreStrategy", "HighScoreTimetrial"};
    auto header = [&](const Screenshot& shot, int which) {
        return Shows(shot, map, std::string("HighScoreTablePanel->") + headers[which], headers[which]);
    };
    // Much of the title is wood like the table's frame: only most of it matching means it shows.
    auto logo = [&](const Screenshot& shot) { return Shows(shot, map, "LogoPanel", "LogoPanel") > 0.8; };
    const LayoutRect& credits = At("LogoPanel->CreditsButton");
    for (bool inGame : {false, true}) {
        SCOPED_TRACE(inGame ? "in a game" : "over the start screen");
        if (inGame) {
            StartGameSettled(map);
        }
        Click(map, "MainPanel->OptionsButton");
        Settled(map);
        Click(map, "OptionsPanel->HighScoreButton", -135);
        // The pointer then rests where the title's Credits button stands over the start screen.
        g_x->moveTo(map.x(credits.centreX()), map.y(credits.centreY()));
        Screenshot table = Settled(map);
        Keep(table, inGame ? "table-in-game" : "table-over-start");
        const int shown = header(table, 0) > header(table, 1) ? 0 : 1;
        EXPECT_GT(header(table, shown), 0.9);
        EXPECT_GT(Shows(table, map, "HighScoreTablePanel->SimplyBrownPanel", "TableBrownPanel"), 0.8);
        EXPECT_FALSE(logo(table));
        EXPECT_LT(Shows(table, map, "LogoPanel->CreditsButton", "CreditsButton_1"), 0.5);
        // A click there opens nothing.
        ClickAt(map, credits.centreX(), credits.centreY());
        Click(map, "HighScoreTablePanel->HighScoreHeaderButton");
        Screenshot other = Settled(map);
        EXPECT_GT(header(other, 1 - shown), 0.9);
        EXPECT_LT(header(other, shown), 0.5);
        EXPECT_LT(Shows(other, map, "CreditsPanel->CreditsHeaderPanel", "CreditsHeaderPanel"), 0.5);

        Click(map, "HighScoreTablePanel->CloseHighscoresButton");
        Screenshot options = Settled(map);
        EXPECT_GT(Shows(options, map, "OptionsPanel->SoundVolumePanel", "SoundVolumePanel"), 0.9);
        // The title belongs to the start screen only.
        EXPECT_EQ(logo(options), !inGame);
        Click(map, "OptionsPanel->CloseButtonSmall", -130);
        Settled(map);
    }
    CloseByCloseBox(game);
}

TEST_F(E2e, CheckedBoxKeepsItsTickUnderThePointer) {
    GameRun game(folder());
    ScreenMap map;
    ASSERT_NO_FATAL_FAILURE(StartWindowed(game, map, 2));
    // Cells: 0 unchecked, 1 unchecked under the pointer, 2 checked, 3 checked under the pointer.
    auto looks = [&](const Screenshot& shot, const char* box, int cell) {
        const std::string path = std::string("StartPanel->") + box;
        const std::string stem = std::string(box) + "_";
        const LayoutRect& r = At(path);
        if (cell == 1 || cell == 3)  // the two differ only in the tick
            return ART_MatchWhereDiffers(shot, map, Art(stem + std::to_string(cell)),
                                         Art(stem + std::to_string(4 - cell)), r.x, r.y);
        return Shows(shot, map, path, stem + std::to_string(cell));
    };
    auto pointAt = [&](const char* box) {
        const LayoutRect& r = At(std::string("StartPanel->") + box);
        g_x->moveTo(map.x(r.centreX()), map.y(r.centreY()));
    };
    pointAt("StrategyCheckbox");
    Screenshot over = Settled(map);
    Keep(over, "checked-under-pointer");
    EXPECT_GT(looks(over, "StrategyCheckbox", 3), 0.9);
    EXPECT_GT(looks(over, "TimetrialCheckbox", 0), 0.9);

    Click(map, "StartPanel->TimetrialCheckbox");
    Screenshot chosen = Settled(map);
    EXPECT_GT(looks(chosen, "TimetrialCheckbox", 3), 0.9);
    EXPECT_GT(looks(chosen, "StrategyCheckbox", 0), 0.9);
    pointAt("StrategyCheckbox");
    Screenshot moved = Settled(map);
    EXPECT_GT(looks(moved, "StrategyCheckbox", 1), 0.9);
    EXPECT_GT(looks(moved, "TimetrialCheckbox", 2), 0.9);
    CloseByCloseBox(game);
}

TEST_F(E2e, FastDragsPastTheEndsOfASliderReachThem) {
    GameRun game(folder());
    ScreenMap map;
    ASSERT_NO_FATAL_FAILURE(StartWindowed(game, map, 2));
    struct Case {
        const char* slider;
        const char* handle;
        const char* outbox;
        const char* outboxPicture;
        int toX;  // far past an end, still inside the window
        int value;
    } cases[] = {
        {"StartPanel->DifficultySlider", "DifficultyHandle_0", "StartPanel->DifficultyOutbox", "DifficultyOutbox", 590,
         100},
        {"StartPanel->DifficultySlider", "DifficultyHandle_0", "StartPanel->DifficultyOutbox", "DifficultyOutbox", 10, 1},
        {"OptionsPanel->SoundVolumeSlider", "VolumeHandle_0", "OptionsPanel->SoundVolumeOutbox", "SoundVolumeOutbox",
         590, 100},
        {"OptionsPanel->SoundVolumeSlider", "VolumeHandle_0", "OptionsPanel->SoundVolumeOutbox", "SoundVolumeOutbox",
         10, 0},
    };
    bool options = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.slider) + " to " + std::to_string(c.toX));
        if (!options && std::string(c.slider).rfind("OptionsPanel", 0) == 0) {
            Click(map, "MainPanel->OptionsButton");
            options = true;
        }
        Screenshot before = Settled(map);
        const Picture handle = Art(c.handle);
        const int x = HandleX(before, map, c.slider, handle);
        ASSERT_GE(x, 0);
        const LayoutRect& track = At(c.slider);
        // One jump of the pointer between the press and the release.
        g_x->moveTo(map.x(x + handle.width / 2.0), map.y(track.centreY()));
        g_x->press();
        g_x->moveTo(map.x(c.toX), map.y(track.centreY()));
        g_x->release();
        Screenshot after = Settled(map);
        Keep(after, std::string("fast-") + c.handle + "-" + std::to_string(c.toX));
        EXPECT_EQ(ReadNumber(after, map, c.outbox, c.outboxPicture), c.value);
    }
    CloseByCloseBox(game);
}

TEST_F(E2e, NoGhostIsLeftWhenADraggedRowIsBackAtRest) {
    GameRun game(folder());
    ScreenMap map;
    ASSERT_NO_FATAL_FAILURE(StartWindowed(game, map, 2));
    const Screenshot rest = StartGameSettled(map);
    // Near the left edge of a row, where a ghost of the row's last block would show.
    auto left = [&](const Screenshot& shot, int row) { return ART_MeanColour(shot, map, 2, row * 60 + 18, 14, 24); };
    auto lastBlock = [&](int row) { return ART_MeanColour(rest, map, 582, row * 60 + 18, 14, 24); };
    bool tried = false;
    for (int row = 0; row < 10 && !tried; ++row) {
        if (SameColour(left(rest, row), lastBlock(row))) continue;  // a ghost would not show
        const int y = row * 60 + 30;
        // The move that decides the direction must reach the game before the next one, or the two
        // merge into one and the row stays; a busy game takes longer, so a row that stays is tried
        // again with a longer pause before it counts as refusing.
        for (int pause : {150, 1000, 5000}) {
            if (tried) break;
            g_x->moveTo(map.x(30), map.y(y));
            g_x->press();
            g_x->moveTo(map.x(40), map.y(y));  // decides the direction
            Sleep(pause);
            for (const char* how : {"back", "right-press"}) {
                SCOPED_TRACE(how);
                g_x->moveTo(map.x(60), map.y(y));  // 20 pixels to the right
                Screenshot out = Settled(map);
                if (!SameColour(left(out, row), lastBlock(row))) break;  // the row stayed
                Keep(out, "ghost-out");
                tried = true;
                if (how[0] == 'b') g_x->moveTo(map.x(40), map.y(y));
                else g_x->press(3);
                Screenshot still = Settled(map);
                Keep(still, std::string("ghost-") + how);
                EXPECT_TRUE(SameColour(left(still, row), left(rest, row))) << "row " << row;
            }
            g_x->release(3);
            g_x->release();
            Settled(map);
        }
    }
    EXPECT_TRUE(tried);
    CloseByCloseBox(game);
}

TEST_F(E2e, OptionsAndTheTableOverTheWelcomeScreenLeaveItsButtonAlone) {
    GameRun game(folder());
    ScreenMap map;
    game.write("Mervane.cfg", Le32({2, 10, 1, 60, 60}));  // windowed, and a first run
    ASSERT_TRUE(game.start(*g_x));
    ASSERT_TRUE(game.waitLog("startup complete\n"));
    ASSERT_TRUE(game.waitWindow(*g_x, map));
    Settled(map);
    const LayoutRect& letsPlay = At("WelcomePanel->CloseButtonSmall");
    auto welcomeButton = [&](const Screenshot& shot) {
        return std::max(Shows(shot, map, "WelcomePanel->CloseButtonSmall", "WelcomeCloseButton_0"),
                        Shows(shot, map, "WelcomePanel->CloseButtonSmall", "WelcomeCloseButton_1"));
    };
    Click(map, "MainPanel->OptionsButton");
    Click(map, "OptionsPanel->HighScoreButton", -135);
    g_x->moveTo(map.x(letsPlay.centreX()), map.y(letsPlay.centreY()));
    Screenshot table = Settled(map);
    Keep(table, "table-over-welcome");
    EXPECT_GT(Shows(table, map, "HighScoreTablePanel->SimplyBrownPanel", "TableBrownPanel"), 0.8);
    EXPECT_LT(welcomeButton(table), 0.5);
    ClickAt(map, letsPlay.centreX(), letsPlay.centreY());
    Click(map, "HighScoreTablePanel->CloseHighscoresButton");
    Screenshot options = Settled(map);
    EXPECT_LT(welcomeButton(options), 0.5);
    Click(map, "OptionsPanel->CloseButtonSmall", -130);
    Screenshot back = Settled(map);
    EXPECT_GT(Shows(back, map, "WelcomePanel->WelcomeHeaderPanel", "WelcomeHeaderPanel"), 0.9);
    EXPECT_GT(welcomeButton(back), 0.9);
    CloseByCloseBox(game);
}

namespace {

// The game's own data, but every level made from the one line of the difficulty table given.
bool WriteLevelData(const GameRun& game, const std::string& line) {
    const std::string source = game.path("data-source");
    std::filesystem::remove_all(source);
    std::filesystem::copy(MV_E2E_SOURCE_DIR "/data", source, std::filesystem::copy_options::recursive);
    std::string table;
    for (int level = 0; level < 100; ++level) table += line + "\n";
    {
        std::ofstream out(source + "/difficulty.txt", std::ios::trunc);
        out << table;
    }
    pid_t pid = XS_Spawn({MV_E2E_MKDATA, "--data", source, "--fonts", MV_E2E_FONT_DIR, "--out", game.folder()}, {});
    return XS_WaitExit(pid, 60000) == 0;
}

// Every level a board of four colours one shift away from solved.
bool WriteOneShiftData(const GameRun& game) { return WriteLevelData(game, "40 30 20 10  0 0 0 0  300 1"); }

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

// The colour class of every cell, the classes numbered as in palette (extended when new).
std::vector<int> KindsAs(const Cells& cells, std::vector<uint32_t>& palette) {
    std::vector<int> kinds;
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c) {
            size_t k = 0;
            while (k < palette.size() && !SameColour(palette[k], cells[r][c])) ++k;
            if (k == palette.size()) palette.push_back(cells[r][c]);
            kinds.push_back(int(std::min<size_t>(k, 15)));
        }
    return kinds;
}

// The colour class of every cell of the picture.
std::vector<int> Kinds(const Cells& cells) {
    std::vector<uint32_t> classes;
    return KindsAs(cells, classes);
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

    // Closing the screen let the ring go: Tab starts again, and five of them reach Start.
    EXPECT_FALSE(Ringed(closed, map, "MainPanel->OptionsButton"));
    for (int i = 0; i < 5; ++i) g_x->key("Tab");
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

namespace {

// Cells (r, c) go to (9 - c, r): the board's quarter turn anticlockwise.
int TurnedCell(int cell, int quarters) {
    for (int q = 0; q < quarters; ++q) cell = (9 - cell % 10) * 10 + cell / 10;
    return cell;
}

std::vector<int> TurnedAnticlockwise(const std::vector<int>& kinds, int quarters) {
    std::vector<int> out(100);
    for (int cell = 0; cell < 100; ++cell) out[TurnedCell(cell, quarters)] = kinds[cell];
    return out;
}

// A square picture turned as the board turns, anticlockwise by quarter turns.
Picture ArtTurned(const Picture& picture, int quarters) {
    Picture out = picture;
    for (int q = 0; q < quarters; ++q) {
        const Picture from = out;
        const int n = from.width;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                for (int b = 0; b < 4; ++b) out.rgba[((n - 1 - x) * n + y) * 4 + b] = from.rgba[(y * n + x) * 4 + b];
    }
    return out;
}

// The Rotor's row pulled round the nearer edge, so the Rotor wraps once: the cells pulled.
// The first 10 pixels decide the direction, and the pull counts from there.
int PullRotorRound(const ScreenMap& map, int rotor) {
    const int row = rotor / 10, column = rotor % 10;
    const int cells = column >= 5 ? 10 - column : -(column + 1);
    const int y = row * 60 + 30, from = cells > 0 ? 20 : 580, sign = cells > 0 ? 1 : -1;
    g_x->moveTo(map.x(from), map.y(y));
    Sleep(60);
    g_x->press();
    Sleep(40);
    g_x->moveTo(map.x(from + sign * 10), map.y(y));
    Sleep(60);
    const int steps = 4 * std::abs(cells);
    for (int i = 1; i <= steps; ++i) {
        Sleep(40);
        g_x->moveTo(map.x(from + sign * 10 + cells * 60 * i / steps), map.y(y));
    }
    Sleep(80);
    g_x->release();
    return cells;
}

std::vector<int> PulledRow(std::vector<int> kinds, int row, int cells) {
    for (int i = 0; i < std::abs(cells); ++i) kinds = Shifted(kinds, {true, row, cells > 0 ? 1 : -1});
    return kinds;
}

}  // namespace

TEST_F(E2e, RotorTurnSettlesOnTheTurnedBoardAndADragRightAfterItActsAsAlways) {
    GameRun game(folder());
    // Timetrial levels with one Rotor each, scrambled far enough that no drag here solves one.
    ASSERT_TRUE(WriteLevelData(game, "40 30 20 10  0 0 1 0  300 30"));
    ScreenMap map;
    ASSERT_NO_FATAL_FAILURE(StartWindowed(game, map, 1));
    Screenshot playing = StartGameSettled(map);
    Keep(playing, "rotor-before");
    std::vector<uint32_t> palette;
    const std::vector<int> before = KindsAs(BoardCells(playing, map), palette);

    const Picture rotorArt = Art("RotorBlock");
    int rotor = -1;
    for (int cell = 0; cell < 100 && rotor < 0; ++cell)
        if (ART_Match(playing, map, rotorArt, cell % 10 * 60, cell / 10 * 60) > 0.9) rotor = cell;
    ASSERT_GE(rotor, 0) << "no Rotor on the board";

    const int cells = PullRotorRound(map, rotor);
    // Pictures as they come after the release, to look at: the turn on its way.
    for (int i = 0; i < 4; ++i)
        Keep(g_x->grab(map.window.x, map.window.y, map.window.width, map.window.height),
             "rotor-turning-" + std::to_string(i));
    Screenshot turned = Settled(map);
    Keep(turned, "rotor-settled");
    const std::vector<int> pulled = PulledRow(before, rotor / 10, cells);
    const std::vector<int> shown = KindsAs(BoardCells(turned, map), palette);
    int quarters = 0;
    for (int q = 1; q <= 3 && !quarters; ++q)
        if (TurnedAnticlockwise(pulled, q) == shown) quarters = q;
    ASSERT_GT(quarters, 0) << "the settled board is not the pulled board turned";
    // In its cell, turned with the board, exactly as a board at rest draws it.
    const int pulledRotor = rotor / 10 * 10 + (rotor % 10 + cells + 10) % 10;
    const int rotorNow = TurnedCell(pulledRotor, quarters);
    EXPECT_GT(ART_Match(turned, map, ArtTurned(rotorArt, quarters), rotorNow % 10 * 60, rotorNow / 10 * 60), 0.95);

    // Again, and right after letting go a one-cell drag of a line that shows it and never
    // brings the Rotor round, whichever turn the board takes.
    const int again = PullRotorRound(map, rotorNow);
    const std::vector<int> pulledAgain = PulledRow(shown, rotorNow / 10, again);
    const int pulledRotorAgain = rotorNow / 10 * 10 + (rotorNow % 10 + again + 10) % 10;
    Shift next{};
    bool found = false;
    for (int line = 0; line < 10 && !found; ++line) {
        bool fits = true;
        for (int q = 1; q <= 3; ++q) {
            const std::vector<int> t = TurnedAnticlockwise(pulledAgain, q);
            fits = fits && Shifted(t, {true, line, 1}) != t && TurnedCell(pulledRotorAgain, q) != line * 10 + 9;
        }
        if (fits) next = {true, line, 1}, found = true;
    }
    ASSERT_TRUE(found);
    Drag(map, 30, next.line * 60 + 30, 60, 0);
    Screenshot last = Settled(map);
    Keep(last, "rotor-drag-after");
    const std::vector<int> shownLast = KindsAs(BoardCells(last, map), palette);
    bool actsAsAlways = false;
    for (int q = 1; q <= 3; ++q)
        actsAsAlways = actsAsAlways || Shifted(TurnedAnticlockwise(pulledAgain, q), next) == shownLast;
    EXPECT_TRUE(actsAsAlways) << "the drag after the turn did not shift its row of the turned board";
    CloseByCloseBox(game);
}
