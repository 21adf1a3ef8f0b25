// The real game through a real sound server of its own (PulseAudio, a null sink
// recorded at the server's default latency): every click heard on time, and a
// server that goes away leaves the game playing on.
#include <gtest/gtest.h>
#include <signal.h>

#include <cmath>
#include <map>
#include <memory>
#include <thread>

#include "tests/e2e/GameRun.h"
#include "tests/e2e/Layout.h"
#include "tests/e2e/SoundServer.h"
#include "tests/e2e/XSession.h"

namespace {

// The screen is the back buffer's size, so the first run's full screen maps it pixel for pixel.
const int kScreenWidth = 800, kScreenHeight = 600;

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

const std::map<std::string, LayoutRect>& Layout() {
    static const std::map<std::string, LayoutRect> layout = LAYOUT_Read(MV_E2E_SOURCE_DIR "/data/panels");
    return layout;
}

// A click on a control that sounds; when it was made.
SoundClock::time_point ClickOn(const XSession& x, const ScreenMap& map, const char* control) {
    auto it = Layout().find(control);
    EXPECT_NE(it, Layout().end()) << control << " is not in the layout";
    const LayoutRect r = it == Layout().end() ? LayoutRect() : it->second;
    x.moveTo(map.x(r.centreX()), map.y(r.centreY()));
    Sleep(60);
    const SoundClock::time_point at = SoundClock::now();
    x.xdotool({"click", "1"});
    return at;
}

// Help, then Close, and so on.
SoundClock::time_point ClickHelpOrClose(const XSession& x, const ScreenMap& map, int index) {
    return ClickOn(x, map, index % 2 == 0 ? "MainPanel->HelpButton" : "HelpPanel->HelpCloseButton");
}

class Desktop : public ::testing::Test {
protected:
    void SetUp() override {
        server.reset(new SoundServer(dir + "/pulse"));
        ASSERT_TRUE(server->ok()) << "no sound server for this test: " << server->why();
        ASSERT_TRUE(x.ok()) << "no X server (Xvfb) for this test";
        ASSERT_TRUE(game.start(x, "", server->clientEnvironment()));
        ASSERT_TRUE(game.waitLog("startup complete\n"));
        ASSERT_TRUE(game.waitWindow(x, map));
        WindowBox box = map.window;
        GR_Settled(x, box);
        map = GR_MapWindow(box);
    }

    std::string dir = GR_TestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::unique_ptr<SoundServer> server;
    XSession x{kScreenWidth, kScreenHeight};
    GameRun game{dir};
    ScreenMap map;
};

TEST_F(Desktop, EveryClickIsHeardOnTimeAtTheServersDefaultLatency) {
    // Real stillness before the first click: a device that rests has long gone quiet by then.
    const ClickSounds sounds = SND_TimeClicks(*server, 6, 10000, 1500,
                                              [&](int i) { return ClickHelpOrClose(x, map, i); });
    ASSERT_EQ(sounds.problem, "");
    printf("the tones place the recording on the clock within %.0f ms\n", sounds.toneSpread * 1000);
    for (size_t i = 0; i < sounds.late.size(); ++i) {
        const double late = sounds.late[i];
        printf("click %zu: sound %.0f ms after it, peak %d\n", i + 1, late * 1000, sounds.heard[i].peak);
        // Loose enough for a loaded machine: it only catches sounds that come at the next click or later.
        EXPECT_LT(late, 1.0) << "click " << i + 1;
        EXPECT_GT(late, -0.1) << "click " << i + 1 << " heard before it was made: the timeline is off";
        // Every click whole, at the volume set: the level of the first.
        EXPECT_NEAR(20 * std::log10(double(sounds.heard[i].peak) / sounds.heard[0].peak), 0.0, 1.0) << "click " << i + 1;
    }
    x.closeBox(map.window.id);
    EXPECT_EQ(game.waitExit(), 2);
}

TEST_F(Desktop, ServerThatGoesAwayMidGameLeavesTheGamePlayingSilentUntilItIsBack) {
    // A game under way: the welcome screen closed and a game started.
    ClickOn(x, map, "WelcomePanel->CloseButtonSmall");
    Sleep(1000);
    ClickOn(x, map, "StartPanel->StartButton");
    Sleep(2000);
    server->kill(SIGKILL);
    // Each click asks for a sound with no server to hear it.
    for (int i = 0; i < 2; ++i) {
        ClickHelpOrClose(x, map, i);
        Sleep(1000);
        ASSERT_EQ(game.waitExit(0), -1) << "the game ended when the sound server went away";
    }
    EXPECT_NE(game.read("Mervane.log").find("sound device gone, playing silent"), std::string::npos);

    // Back again: the next clicks are heard.
    ASSERT_TRUE(server->start()) << server->why();
    ASSERT_TRUE(server->startRecording());
    Sleep(500);
    for (int i = 0; i < 4; ++i) {
        ClickHelpOrClose(x, map, i);
        Sleep(1000);
    }
    Sleep(1500);
    const std::vector<RecordedSound> sounds = SND_FindSounds(server->stopRecording());
    for (const RecordedSound& s : sounds) printf("heard %.3f s to %.3f s, peak %d\n", s.start, s.end, s.peak);
    // The first opens a new stream, which a freshly started server and recorder may not record whole.
    EXPECT_GE(sounds.size(), 2u) << "the sound did not come back with the server";
    x.closeBox(map.window.id);
    EXPECT_EQ(game.waitExit(), 2);
}

}  // namespace
