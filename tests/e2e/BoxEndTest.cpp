// The real program with a message box up: end signals and kills take it away with the game,
// and a context the renderer cannot use still ends in the could-not-start box.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "tests/e2e/GameRun.h"
#include "tests/e2e/XSession.h"

namespace fs = std::filesystem;

namespace {
// One display for all the cases here, made at the first and gone at the exit.
XSession& Display() {
    static XSession display(1280, 800);
    return display;
}

// A box goes and the game ends within a tenth of a second; GR_HANG_MS only catches one that stays.

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Processes of a session that still run (an ended one waiting to be reaped holds nothing).
std::vector<pid_t> Running(pid_t session) {
    std::vector<pid_t> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "stat");
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int parent = 0, group = 0, sid = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d %d %d", &state, &parent, &group, &sid) != 4) continue;
        if (sid == session && state != 'Z' && state != 'X') found.push_back(pid_t(std::stoi(name)));
    }
    return found;
}

bool SessionEnds(pid_t session) {
    for (auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(GR_HANG_MS);
         std::chrono::steady_clock::now() < end; Sleep(20))
        if (Running(session).empty()) return true;
    return Running(session).empty();
}

// An installed game: the program in games/, its data in share/games/mervane/.
std::string InstalledTree(const std::string& dir) {
    const fs::path from = GR_GameFolder(), tree = fs::path(dir) / "tree";
    fs::remove_all(tree);
    fs::create_directories(tree / "games");
    fs::create_directories(tree / "share/games/mervane");
    fs::copy(from / "mervane", tree / "games/mervane");
    for (const char* name : {"Mervane.fd", "Mervane.ico", "Data"})
        if (fs::exists(from / name))
            fs::copy(from / name, tree / "share/games/mervane" / name, fs::copy_options::recursive);
    return (tree / "games/mervane").string();
}

std::vector<std::string> Environment(const std::string& runtime, const std::vector<std::string>& more = {}) {
    std::vector<std::string> env{"DISPLAY=" + Display().name(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                                 "XDG_RUNTIME_DIR=" + runtime};
    env.insert(env.end(), more.begin(), more.end());
    return env;
}

std::string Runtime(const std::string& dir) {
    const std::string runtime = dir + "/runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    return runtime;
}

class BoxEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Display().ok()) << "Xvfb did not start";
        ASSERT_TRUE(fs::exists(GR_GameFolder() + "/mervane")) << "the game is not built";
    }
    std::string folder(const std::string& name) const {
        return GR_TestFolder("BoxEnd-" + name);  // short: the box shows the log's path
    }
};
}  // namespace

// Each copy runs in a session of its own, so the box's helper is found by it.
TEST_F(BoxEnd, AnEndSignalTakesEveryBoxAwayWithTheGame) {
    struct Case {
        const char* name;
        const char* caption;
        int code;  // as the same signal ends the game at that moment without a box
    } cases[] = {
        {"already running", "Message", 1},
        {"no archive", "Mervane", 1},
        {"cannot keep files", "Mervane", 2},  // start-up stops at its next step
    };
    for (const Case& c : cases) {
        for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
            if (signal != SIGTERM && std::strcmp(c.name, "already running") != 0) continue;
            SCOPED_TRACE(std::string(c.name) + ", " + strsignal(signal));
            const std::string dir = folder("signal-" + std::to_string(&c - cases) + "-" + std::to_string(signal));
            const std::string runtime = Runtime(dir);
            GameRun first(dir);
            std::string program = first.path("mervane");
            std::vector<std::string> env = Environment(runtime);
            if (std::strcmp(c.name, "already running") == 0) {
                ASSERT_TRUE(first.start(Display()));
                ASSERT_TRUE(first.waitLog("startup complete\n"));
                env = Environment(first.folder() + "/../runtime");
            } else if (std::strcmp(c.name, "no archive") == 0) {
                first.remove("Mervane.fd");
            } else {
                program = InstalledTree(dir);
                std::ofstream(dir + "/not-a-folder") << "x";
                env.push_back("XDG_DATA_HOME=" + dir + "/not-a-folder");
            }
            const pid_t pid = XS_Spawn({"setsid", program}, env);
            ASSERT_GT(pid, 0);
            WindowBox box;
            ASSERT_TRUE(Display().findWindow(c.caption, box, GR_HANG_MS)) << "no message box";
            EXPECT_GE(Running(pid).size(), 2u) << "the box is shown by a helper process";
            kill(pid, signal);
            EXPECT_EQ(XS_WaitExit(pid, GR_HANG_MS), c.code);
            EXPECT_TRUE(SessionEnds(pid)) << Running(pid).size() << " left";
            EXPECT_FALSE(Display().windowExists(box.id));
            if (first.pid() > 0) {
                kill(first.pid(), SIGTERM);
                EXPECT_EQ(first.waitExit(), 2);
            }
        }
    }
}

// The box of a game that holds the instance lock: a kill leaves no helper to hold it.
TEST_F(BoxEnd, AGameKilledWithItsBoxUpLeavesNothingAndTheNextStartPlays) {
    const std::string dir = folder("kill");
    const std::string runtime = Runtime(dir), program = InstalledTree(dir);
    std::ofstream(dir + "/not-a-folder") << "x";
    const pid_t pid = XS_Spawn({"setsid", program}, Environment(runtime, {"XDG_DATA_HOME=" + dir + "/not-a-folder"}));
    ASSERT_GT(pid, 0);
    WindowBox box;
    ASSERT_TRUE(Display().findWindow("Mervane", box, GR_HANG_MS)) << "no message box";
    ASSERT_GE(Running(pid).size(), 2u) << "the box is shown by a helper process";
    kill(pid, SIGKILL);
    EXPECT_EQ(XS_WaitExit(pid, GR_HANG_MS), 128 + SIGKILL);
    EXPECT_TRUE(SessionEnds(pid)) << Running(pid).size() << " left";
    EXPECT_FALSE(Display().windowExists(box.id));

    const pid_t next = XS_Spawn({program}, Environment(runtime, {"XDG_DATA_HOME=" + dir + "/data"}));
    ASSERT_GT(next, 0);
    WindowBox window;
    EXPECT_TRUE(Display().findWindow("Mervane Demo", window, GR_HANG_MS)) << "no start screen";
    std::string log;
    for (int i = 0; i < GR_HANG_MS / 20 && log.find("startup complete\n") == std::string::npos; ++i, Sleep(20)) {
        std::ifstream in(dir + "/data/mervane/Mervane.log");
        log.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    EXPECT_NE(log.find("startup complete\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("already running"), std::string::npos);
    kill(next, SIGTERM);
    EXPECT_EQ(XS_WaitExit(next, GR_HANG_MS), 2);
}

// Both signals wait while the game is stopped, so the second comes while the first is handled.
TEST_F(BoxEnd, ASecondEndSignalEndsTheGameAtOnceByItsDefaultAction) {
    GameRun game(folder("second"));
    ASSERT_TRUE(game.start(Display()));
    ASSERT_TRUE(game.waitLog("startup complete\n"));
    ASSERT_EQ(kill(game.pid(), SIGSTOP), 0);
    kill(game.pid(), SIGHUP);
    kill(game.pid(), SIGTERM);
    ASSERT_EQ(kill(game.pid(), SIGCONT), 0);
    const int code = game.waitExit();
    EXPECT_TRUE(code == 128 + SIGHUP || code == 128 + SIGTERM) << code;
}

// Contexts the renderer cannot draw with: one too old for its shaders, one whose driver refuses
// its shaders (never a black window), one the X server refuses.
TEST_F(BoxEnd, AContextTheRendererCannotUseEndsInTheCouldNotStartBox) {
    struct Case {
        const char* name;
        std::vector<std::string> settings;
        const char* says;  // on standard error, the debugger output
    } cases[] = {
        {"GL 1.4", {"MESA_GL_VERSION_OVERRIDE=1.4"}, "has no shaders of GLSL 1.20"},
        {"GLSL 1.10",
         {"MESA_GL_VERSION_OVERRIDE=2.1", "MESA_GLSL_VERSION_OVERRIDE=110"},
         "the driver refused its drawing programs"},
        {"refused", {"GALLIUM_DRIVER=bogus"}, "the X server refused the OpenGL driver: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = folder("context-" + std::to_string(&c - cases));
        GameRun game(dir);
        const std::string errors = dir + "/stderr.txt";
        const pid_t pid = XS_Spawn({"sh", "-c", "exec \"$0\" 2>\"$1\"", game.path("mervane"), errors},
                                   Environment(Runtime(dir), c.settings));
        ASSERT_GT(pid, 0);
        WindowBox box;
        ASSERT_TRUE(Display().findWindow("Mervane", box, GR_HANG_MS)) << "no message box";
        Sleep(300);
        // For a look; only what is on the screen.
        const int left = std::max(box.x, 0), top = std::max(box.y, 0);
        Display()
            .grab(left, top, std::min(box.x + box.width, Display().width()) - left,
                  std::min(box.y + box.height, Display().height()) - top)
            .savePng(dir + "/box.png");
        EXPECT_EQ(GR_PressOk(Display(), pid, box), 1);
        std::ifstream in(errors);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        const std::string log = game.read("Mervane.log");
        EXPECT_NE(log.find("ERROR creating Direct3D"), std::string::npos) << log;
        EXPECT_NE(log.find("shutdown complete\n"), std::string::npos) << log;
        EXPECT_EQ(log.find("startup complete\n"), std::string::npos) << log;
    }
}
