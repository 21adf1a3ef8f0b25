// The Windows game as a player unpacks it, under Wine on a private X display: it welcomes,
// answers a click, keeps its files beside itself and ends by its close box after saving.
// MV_WINE_GAME is the unpacked folder, MV_WINE_PREFIX the Wine prefix to run it in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/Art.h"
#include "tests/e2e/GameRun.h"
#include "tests/e2e/Layout.h"
#include "tests/e2e/XSession.h"

namespace {
const char* const kTitle = "Mervane Demo";

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string Le32(std::initializer_list<int32_t> values) {
    std::string out;
    for (int32_t v : values)
        for (int i = 0; i < 4; ++i) out += char(uint32_t(v) >> (8 * i) & 0xFF);
    return out;
}

// Settings: Strategy, difficulty 10, windowed, the volumes.
const std::string kWindowed = Le32({2, 10, 1, 60, 60});

class Wine : public ::testing::Test {
protected:
    void SetUp() override {
        if (Env("MV_WINE_GAME").empty()) GTEST_SKIP() << "MV_WINE_GAME names no unpacked Windows game";
        ASSERT_TRUE(x.ok()) << "Xvfb did not start";
        layout = LAYOUT_Read(MV_E2E_SOURCE_DIR "/data/panels");
        ASSERT_FALSE(layout.empty());
    }

    double Shows(const Screenshot& shot, const ScreenMap& map, const std::string& path, const std::string& picture) {
        const LayoutRect& r = layout[path];
        return ART_Match(shot, map, ART_Load(MV_E2E_PICTURES_DIR "/" + picture + ".png"), r.x, r.y);
    }
    void Click(const ScreenMap& map, const std::string& path) {
        const LayoutRect& r = layout[path];
        x.click(map.x(r.centreX()), map.y(r.centreY()));
    }
    // The game started from its folder, its earlier files gone; its window is found or the test fails.
    pid_t Start(const std::string& game, WindowBox& box) {
        for (const char* kept : {"Mervane.cfg", "Player.dat", "Mervane.log"})
            std::filesystem::remove(game + "/" + kept);
        // Windowed: in a fresh Wine prefix the first full-screen picture was seen drawn before the
        // window had its size, and left so while nothing changed.
        std::ofstream(game + "/Mervane.cfg", std::ios::binary) << kWindowed;
        const pid_t pid = XS_Spawn({"wine64", game + "/mervane.exe"}, WineEnvironment());
        EXPECT_GT(pid, 0);
        EXPECT_TRUE(x.findWindow(kTitle, box, GR_HANG_MS)) << Read(game + "/Mervane.log");
        return pid;
    }
    std::vector<std::string> WineEnvironment() const {
        return {"DISPLAY=" + x.name(), "WINEPREFIX=" + Env("MV_WINE_PREFIX"), "WINEDEBUG=-all",
                "SDL_VIDEODRIVER=windows", "SDL_AUDIODRIVER=dummy"};
    }
    // Wine takes no keys sent to a window: the box gets the focus and the key comes as typed.
    int PressOk(pid_t pid, const WindowBox& box) {
        int code = XS_WaitExit(pid, 0);
        for (int attempt = 0; attempt < GR_HANG_MS / 500 && code < 0 && x.windowExists(box.id); ++attempt) {
            x.xdotool({"windowfocus", std::to_string(box.id)});
            x.key("Return");
            code = XS_WaitExit(pid, 500);
        }
        return code < 0 ? XS_WaitExit(pid, GR_HANG_MS) : code;
    }
    Screenshot Settled(ScreenMap& map) {
        WindowBox box = map.window;
        Screenshot shot = GR_Settled(x, box);
        map = GR_MapWindow(box);
        return shot;
    }

    XSession x{1024, 768};
    std::map<std::string, LayoutRect> layout;
};
}  // namespace

TEST_F(Wine, TheUnpackedGameWelcomesShowsHelpKeepsItsFilesBesideItselfAndEndsByItsCloseBox) {
    const std::string game = Env("MV_WINE_GAME");
    WindowBox box;
    const pid_t pid = Start(game, box);
    ASSERT_FALSE(HasFailure());
    ScreenMap map = GR_MapWindow(box);
    Screenshot welcome = Settled(map);
    const std::string shots = Env("MV_WINE_SHOTS");
    if (!shots.empty()) welcome.savePng(shots + "/wine-welcome.png");
    const std::string log = Read(game + "/Mervane.log");
    EXPECT_NE(log.find("startup complete\n"), std::string::npos) << log;
    EXPECT_NE(log.find("keeping settings, scores and log in"), std::string::npos) << "a portable folder\n" << log;
    EXPECT_GT(Shows(welcome, map, "WelcomePanel->WelcomeHeaderPanel", "WelcomeHeaderPanel"), 0.7);
    EXPECT_LT(Shows(welcome, map, "HelpPanel->HelpHeaderPanel", "HelpHeaderPanel"), 0.5);

    Click(map, "WelcomePanel->CloseButtonSmall");
    Settled(map);
    Click(map, "MainPanel->HelpButton");
    Screenshot help = Settled(map);
    if (!shots.empty()) help.savePng(shots + "/wine-help.png");
    EXPECT_GT(Shows(help, map, "HelpPanel->HelpHeaderPanel", "HelpHeaderPanel"), 0.7);

    x.closeBox(map.window.id);
    EXPECT_EQ(XS_WaitExit(pid, GR_HANG_MS), 2);
    // Saved beside the program: the settings it started with and the default player.
    EXPECT_EQ(Read(game + "/Mervane.cfg"), kWindowed);
    const std::string player = Read(game + "/Player.dat");
    EXPECT_EQ(player.size(), 457u);
    EXPECT_STREQ(player.c_str() + 8, "Mervane");
    const std::string ended = Read(game + "/Mervane.log");
    EXPECT_NE(ended.find("shutdown complete\n"), std::string::npos) << ended;
    EXPECT_EQ(ended.find("ERROR"), std::string::npos) << ended;
}

// The session's end reaches the game as WM_QUERYENDSESSION and WM_ENDSESSION: it shuts down and
// saves as after a close, where unanswered the system would end it on the spot.
TEST_F(Wine, TheEndOfTheSessionEndsTheGameAfterItsOwnShutDown) {
    const std::string game = Env("MV_WINE_GAME");
    WindowBox box;
    const pid_t pid = Start(game, box);
    ASSERT_FALSE(HasFailure());
    ScreenMap map = GR_MapWindow(box);
    Settled(map);
    const pid_t ending = XS_Spawn({"wine64", "wineboot", "--end-session"}, WineEnvironment());
    ASSERT_GT(ending, 0);
    EXPECT_EQ(XS_WaitExit(pid, GR_HANG_MS), 2);
    XS_WaitExit(ending, GR_HANG_MS);
    const std::string log = Read(game + "/Mervane.log");
    EXPECT_NE(log.find("shutdown complete\n"), std::string::npos) << log;
    EXPECT_EQ(Read(game + "/Mervane.cfg"), kWindowed);
}

// The lock is the session's named mutex: a second copy says so in a box and ends, the first plays on.
TEST_F(Wine, ASecondCopyIsToldTheGameIsRunningAndEnds) {
    const std::string game = Env("MV_WINE_GAME");
    WindowBox box;
    const pid_t first = Start(game, box);
    ASSERT_FALSE(HasFailure());
    ScreenMap map = GR_MapWindow(box);
    Settled(map);
    const pid_t second = XS_Spawn({"wine64", game + "/mervane.exe"}, WineEnvironment());
    ASSERT_GT(second, 0);
    WindowBox message;
    ASSERT_TRUE(x.findWindow("Message", message, GR_HANG_MS));
    EXPECT_EQ(PressOk(second, message), 1);
    const std::string log = Read(game + "/Mervane.log");
    EXPECT_EQ(log.find("shutdown complete"), std::string::npos) << "the first copy's log is its own\n" << log;
    x.closeBox(map.window.id);
    EXPECT_EQ(XS_WaitExit(first, GR_HANG_MS), 2);
}

// A box that is up when the session ends goes away, and the program ends by itself: here the box of
// a start that found no archive.
TEST_F(Wine, TheEndOfTheSessionTakesAwayABoxThatIsUp) {
    const std::string game = Env("MV_WINE_GAME") + "-without-data";
    std::filesystem::remove_all(game);
    std::filesystem::copy(Env("MV_WINE_GAME"), game, std::filesystem::copy_options::recursive);
    std::filesystem::remove(game + "/Mervane.fd");
    const pid_t pid = XS_Spawn({"wine64", game + "/mervane.exe"}, WineEnvironment());
    ASSERT_GT(pid, 0);
    WindowBox box;
    ASSERT_TRUE(x.findWindow("Mervane", box, GR_HANG_MS)) << Read(game + "/Mervane.log");
    const pid_t ending = XS_Spawn({"wine64", "wineboot", "--end-session"}, WineEnvironment());
    ASSERT_GT(ending, 0);
    EXPECT_EQ(XS_WaitExit(pid, GR_HANG_MS), 1);
    EXPECT_EQ(XS_WaitExit(ending, GR_HANG_MS), 0);
    std::filesystem::remove_all(game);
}
