// The real game on a Wayland compositor of its own (sway headless), natively and
// through Xwayland, on a fresh game folder (a first run: full screen) and windowed: the window
// is shown with the game's picture, takes a click, and closes when the compositor asks.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/Art.h"
#include "tests/e2e/GameRun.h"
#include "tests/e2e/Layout.h"
#include "tests/e2e/WaylandSession.h"

namespace {

const char* const kTitle = "Mervane Demo";

// The picture of a control where the layout puts it, as the compositor's screen shows it.
double Shows(const WaylandSession& session, const ScreenMap& map, const LayoutRect& at, const char* picture) {
    Screenshot shot;
    if (!session.grab(shot)) return 0;
    return ART_Match(shot, map, ART_Load(MV_E2E_PICTURES_DIR "/" + std::string(picture) + ".png"), at.x, at.y);
}

// Waits until the screen shows the picture there; the best match seen.
double WaitShows(const WaylandSession& session, const ScreenMap& map, const LayoutRect& at, const char* picture) {
    double best = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (best < 0.9 && std::chrono::steady_clock::now() < end) {
        best = std::max(best, Shows(session, map, at, picture));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return best;
}

struct Path {
    const char* name;
    std::vector<std::string> (WaylandSession::*environment)() const;
    const char* shell;
    bool windowed;  // a later run's settings; a first run is full screen
};

// Settings of a Strategy game at difficulty 10, windowed, volume 60.
std::string WindowedSettings() {
    std::string bytes;
    for (int32_t v : {2, 10, 1, 60, 60})
        for (int i = 0; i < 4; ++i) bytes += char(uint32_t(v) >> (8 * i) & 0xFF);
    return bytes;
}

TEST(Wayland, WindowIsShownTakesAClickAndClosesNativelyAndThroughXwayland) {
    WaylandSession session;
    ASSERT_TRUE(session.ok()) << "no Wayland compositor for this test: " << session.why();
    const std::string folder = session.folder() + "/games";
    const auto layout = LAYOUT_Read(MV_E2E_SOURCE_DIR "/data/panels");
    ASSERT_TRUE(layout.count("MainPanel->HelpButton") && layout.count("HelpPanel->HelpCloseButton"));
    const LayoutRect help = layout.at("MainPanel->HelpButton"), close = layout.at("HelpPanel->HelpCloseButton");

    const Path paths[] = {
        {"native", &WaylandSession::nativeEnvironment, "xdg_shell", false},
        {"native-windowed", &WaylandSession::nativeEnvironment, "xdg_shell", true},
        {"Xwayland", &WaylandSession::xwaylandEnvironment, "xwayland", false},
    };
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        // The pointer off every control, where the last path's click left it.
        session.swaymsg({"seat", "-", "cursor", "set", "1", "1"});
        GameRun game(folder + "/" + path.name);
        if (path.windowed) game.write("Mervane.cfg", WindowedSettings());
        session.own(folder + "/" + path.name);
        std::vector<std::string> env = (session.*path.environment)();
        env.push_back("HOME=" + folder + "/" + path.name);
        ASSERT_TRUE(game.startOn(env, session.asAccount()));
        ASSERT_TRUE(game.waitLog("startup complete\n"));

        const WaylandWindow window = session.findWindow(kTitle, 15000);
        ASSERT_TRUE(window.found) << "the compositor never had the window";
        ASSERT_TRUE(window.visible) << "the window is there but not shown";
        EXPECT_EQ(window.shell, path.shell);
        EXPECT_TRUE(window.focused) << "a shown window with a keyboard on the seat has the focus";
        const ScreenMap map = GR_MapWindow(window.box);
        EXPECT_GT(WaitShows(session, map, help, "HelpButton_0"), 0.9) << "the game's picture is not on the screen";

        session.click(map.x(help.centreX()), map.y(help.centreY()));
        EXPECT_GT(WaitShows(session, map, close, "HelpCloseButton_0"), 0.9) << "the click on Help was not taken";

        ASSERT_TRUE(session.swaymsg({"[title=\"" + std::string(kTitle) + "\"]", "kill"}));
        EXPECT_EQ(game.waitExit(), 2);
    }
}

}  // namespace
