// The real program keeps the player's files through kills, odd files, other users' rights, full
// disks, signals and floods of input.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "tests/e2e/Art.h"
#include "tests/e2e/GameRun.h"
#include "tests/e2e/Layout.h"
#include "tests/e2e/XSession.h"
#include "tests/support/Records.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {
// One display and one layout for all the cases here.
XSession* g_x = nullptr;
std::map<std::string, LayoutRect> g_layout;

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

const int kBurstRounds = 2000;  // each a drag and a half: about 5 messages; a second or two of input
const std::string kWindowed = RecordInts({1, 10, 1, 60, 60});  // Timetrial, windowed at scale 1

// The default record, but with a name of its own and (when low) a Timetrial table any game beats.
std::string Player(const char* lastName, bool lowTimetrial = false) {
    std::string b(457, '\0');
    auto put = [&](size_t at, int32_t v) { REC_WriteInt(reinterpret_cast<uint8_t*>(&b[at]), v); };
    put(0, 10);
    put(4, 10);
    std::memcpy(&b[8], lastName, std::strlen(lastName));
    put(25, 1);
    const int32_t defaults[10] = {500000, 400000, 300000, 200000, 100000, 50000, 40000, 30000, 20000, 10000};
    for (size_t table : {37u, 247u})
        for (int r = 0; r < 10; ++r) {
            std::memcpy(&b[table + 21 * r], "Mervane", 7);
            put(table + 21 * r + 17, lowTimetrial && table == 247 ? -1 - r : defaults[r]);
        }
    return b;
}

const LayoutRect& At(const std::string& path) {
    static const LayoutRect none;
    auto it = g_layout.find(path);
    EXPECT_NE(it, g_layout.end()) << path;
    return it == g_layout.end() ? none : it->second;
}

void Click(const ScreenMap& map, const std::string& path) {
    const LayoutRect& r = At(path);
    g_x->click(map.x(r.centreX()), map.y(r.centreY()));
}

bool Shows(const ScreenMap& map, const std::string& path, const std::string& picture) {
    const Screenshot shot = g_x->grab(map.window.x, map.window.y, map.window.width, map.window.height);
    const LayoutRect& r = At(path);
    return ART_Match(shot, map, ART_Load(MV_E2E_PICTURES_DIR "/" + picture + ".png"), r.x, r.y) > 0.8;
}

// Clicks until the control shows the picture it should lead to (a click during a fade is lost).
bool ClickUntil(const ScreenMap& map, const std::string& path, const std::string& shownPath,
                const std::string& picture) {
    for (int attempt = 0; attempt < GR_HANG_MS / 100; ++attempt) {
        if (Shows(map, shownPath, picture)) return true;
        if (attempt % 5 == 0) Click(map, path);
        Sleep(100);
    }
    return Shows(map, shownPath, picture);
}

// The window once it stands still (it is centred after it first shows), and the start panel is up.
ScreenMap Placed(const GameRun& game) {
    ScreenMap map;
    EXPECT_TRUE(game.waitLog("startup complete\n"));
    EXPECT_TRUE(game.waitWindow(*g_x, map));
    WindowBox last = map.window;
    for (int still = 0, i = 0; still < 3 && i < 100; ++i) {
        Sleep(100);
        WindowBox now;
        if (!g_x->findWindow("Mervane Demo", now, 1000)) break;
        still = now.x == last.x && now.y == last.y && now.width == last.width ? still + 1 : 0;
        last = now;
    }
    map = GR_MapWindow(last);
    for (int i = 0; i < GR_HANG_MS / 100 && !Shows(map, "StartPanel->GameModePanel", "GameModePanel"); ++i) Sleep(100);
    return map;
}

bool WaitFile(const GameRun& game, const std::string& name, const std::string& part, int timeoutMs = GR_HANG_MS) {
    for (auto end = Clock::now() + std::chrono::milliseconds(timeoutMs); Clock::now() < end; Sleep(20))
        if (game.read(name).find(part) != std::string::npos) return true;
    return false;
}

int Mode(const std::string& path) {
    struct stat s;
    return lstat(path.c_str(), &s) == 0 ? int(s.st_mode) : 0;
}

class KeepFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        g_x = new XSession(1280, 800);
        g_layout = LAYOUT_Read(MV_E2E_SOURCE_DIR "/data/panels");
    }
    static void TearDownTestSuite() {
        delete g_x;
        g_x = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(g_x && g_x->ok()) << "Xvfb did not start";
        ASSERT_TRUE(fs::exists(GR_GameFolder() + "/mervane")) << "the game is not built";
    }
    std::string folder() const {
        return GR_TestFolder(std::string("KeepFiles-") +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    // Started, window up, then closed with its close box: the exit code.
    int CloseByBox(GameRun& game) {
        ScreenMap map;
        if (!game.waitWindow(*g_x, map)) return -1;
        g_x->closeBox(map.window.id);
        return game.waitExit();
    }
};
}  // namespace

TEST_F(KeepFiles, AConfirmedHighScoreSurvivesAKill) {
    GameRun game(folder());
    game.write("Mervane.cfg", kWindowed);
    game.write("Player.dat", Player("Mervane", true));
    ASSERT_TRUE(game.start(*g_x));
    const ScreenMap map = Placed(game);
    ASSERT_TRUE(ClickUntil(map, "StartPanel->StartButton", "MainPanel->TimeOutbox", "TimeOutbox"));
    ASSERT_TRUE(ClickUntil(map, "MainPanel->MainExitButton", "ExitPanel->EndGameButton", "EndGameButton_0"));
    ASSERT_TRUE(ClickUntil(map, "ExitPanel->EndGameButton", "HighScoreInboxPanel->EnterNamePanel", "EnterNamePanel"));
    for (int i = 0; i < 10; ++i) g_x->key("BackSpace");
    g_x->xdotool({"key", "k", "e", "p", "t", "space"});
    // On the disk before the game ends, whatever ends it.
    EXPECT_TRUE(WaitFile(game, "Player.dat", std::string("kept\0", 5)));
    kill(game.pid(), SIGKILL);
    EXPECT_EQ(game.waitExit(), 128 + SIGKILL);
    const std::string saved = game.read("Player.dat");
    ASSERT_EQ(saved.size(), 457u);
    EXPECT_STREQ(saved.c_str() + 247, "kept");
    EXPECT_STREQ(saved.c_str() + 8, "kept");
    EXPECT_EQ(game.read("Player.dat.bak"), Player("Mervane", true));
}

TEST_F(KeepFiles, AnotherUsersFileThatCannotBeReadOrWrittenIsNeverDestroyed) {
    // Rights only hold for an ordinary user: as root the game runs as nobody, in a folder of its own.
    const bool root = geteuid() == 0;
    const passwd* nobody = getpwnam("nobody");
    if (root && (!nobody || !fs::exists("/usr/bin/setpriv"))) GTEST_SKIP() << "no user nobody or no setpriv";
    struct Case {
        const char* name;
        fs::perms rights;
        const char* kept;  // where the player's bytes are afterwards
        const char* says;
    } cases[] = {
        {"read-only", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read, "Player.dat",
         "\"Player.dat\" cannot be written (Permission denied): nothing will be kept\n"},
        {"write-only", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
         "Player.dat.damaged", "\"Player.dat\" is damaged (Permission denied), kept as \"Player.dat.damaged\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char base[] = "/tmp/mervane-rights.XXXXXX";
        ASSERT_NE(mkdtemp(base), nullptr);
        fs::permissions(base, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        {
            GameRun game(base);
            game.write("Mervane.cfg", kWindowed);
            const std::string player = Player("Precious");
            game.write("Player.dat", player);
            std::string wrapper;
            if (root) {
                for (const auto& e : fs::recursive_directory_iterator(base))
                    ASSERT_EQ(lchown(e.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
                wrapper = "setpriv --reuid=" + std::to_string(nobody->pw_uid) +
                          " --regid=" + std::to_string(nobody->pw_gid) + " --clear-groups";
            }
            fs::permissions(game.path("Player.dat"), c.rights);
            const int mode = Mode(game.path("Player.dat"));
            ASSERT_TRUE(game.start(*g_x, wrapper));
            ASSERT_TRUE(game.waitLog("startup complete\n"));
            EXPECT_EQ(CloseByBox(game), 2);
            EXPECT_EQ(game.read(c.kept), player);
            EXPECT_EQ(Mode(game.path(c.kept)), mode);
            EXPECT_NE(game.read("Mervane.log").find(c.says), std::string::npos) << game.read("Mervane.log");
            EXPECT_EQ(game.read("Mervane.log").find("not found"), std::string::npos);
        }
        fs::remove_all(base);
    }
}

TEST_F(KeepFiles, AFifoInAFilesPlaceIsRefusedAndNeverWaitedOn) {
    struct Case {
        const char* file;
        bool reload;  // a loose panel file is read by Ctrl+R
        int code;     // without its archive the game cannot start
        const char* says;
    } cases[] = {
        {"Mervane.cfg", false, 2, "\"Mervane.cfg\" is not a regular file, not opened\n"},
        {"Player.dat", false, 2, "\"Player.dat\" is not a regular file, not opened\n"},
        {"Mervane.ico", false, 2, "extracting icon \"Mervane.ico\" failed\n"},
        {"Data/Panels/StartPanel.pnl", true, 2, "StartPanel.pnl\" is not a regular file, not opened\n"},
        {"Mervane.fd", false, 1, "\"Mervane.fd\" is not a regular file, not opened\n"},
        {"Mervane.log", false, 2, nullptr},  // the game plays on without its log
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        GameRun game(GR_TestFolder(std::string("KeepFiles-Fifo-") + fs::path(c.file).filename().string()));
        if (std::string(c.file) != "Mervane.cfg") game.write("Mervane.cfg", kWindowed);
        game.remove(c.file);
        ASSERT_EQ(mkfifo(game.path(c.file).c_str(), 0644), 0);
        ASSERT_TRUE(game.start(*g_x));
        if (c.code == 1) {
            // A start that fails says so in a box that waits for its OK.
            WindowBox box;
            ASSERT_TRUE(g_x->findWindow("Mervane", box, GR_HANG_MS)) << "no message box";
            EXPECT_EQ(game.answerBox(*g_x, box), 1);
        } else {
            ScreenMap map;
            ASSERT_TRUE(game.waitWindow(*g_x, map));
            if (c.reload) {
                ASSERT_TRUE(WaitFile(game, "Mervane.log", "startup complete\n"));
                g_x->key("ctrl+r");
                EXPECT_TRUE(WaitFile(game, "Mervane.log", c.says));
            }
            EXPECT_EQ(CloseByBox(game), 2);
        }
        EXPECT_TRUE(S_ISFIFO(Mode(game.path(c.file))));
        if (c.says) {
            EXPECT_NE(game.read("Mervane.log").find(c.says), std::string::npos) << game.read("Mervane.log");
        }
    }
}

TEST_F(KeepFiles, EveryEndSignalEndsThroughTheNormalCloseAlsoInTheBackground) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(strsignal(signal));
        GameRun game(GR_TestFolder("KeepFiles-Signal-" + std::to_string(signal)));
        // Out of range: the normal close writes it back sane.
        game.write("Mervane.cfg", RecordInts({1, 10, 1, 900, 60}));
        ASSERT_TRUE(game.start(*g_x));
        ScreenMap map;
        ASSERT_TRUE(game.waitLog("startup complete\n"));
        ASSERT_TRUE(game.waitWindow(*g_x, map));
        // Away, the game sleeps until a message comes: the signal must wake it.
        g_x->takeFocus();
        Sleep(300);
        kill(game.pid(), signal);
        EXPECT_EQ(game.waitExit(), 2);
        g_x->dropFocus();
        EXPECT_EQ(game.read("Mervane.cfg"), kWindowed);
        EXPECT_NE(game.read("Mervane.log").find("shutdown complete\n"), std::string::npos);
    }
}

// The burst is queued while the game is stopped, the close box behind it; the game goes on only
// then, so the close must overtake every message of the backlog. Without loose panel files each
// reload key in the backlog leaves its lines in the log: none may be there.
TEST_F(KeepFiles, TheCloseBoxIsHeardAtOnceAfterABurstOfInput) {
    const std::string dir = folder();
    GameRun game(dir);
    fs::remove_all(game.path("Data"));
    game.write("Mervane.cfg", RecordInts({2, 10, 1, 60, 60}));  // Strategy: no clock ends the game
    game.write("Player.dat", Player("Mervane"));
    ASSERT_TRUE(game.start(*g_x));
    const ScreenMap map = Placed(game);
    ASSERT_TRUE(ClickUntil(map, "StartPanel->StartButton", "MainPanel->MovesOutbox", "MovesOutbox"));
    const std::string reloadFailed = "ERROR opening file \"";
    auto reloads = [&] {
        const std::string log = game.read("Mervane.log");
        int count = 0;
        for (size_t at = log.find(reloadFailed); at != std::string::npos; at = log.find(reloadFailed, at + 1)) ++count;
        return count;
    };
    // One reload, heard: the lines it leaves.
    g_x->key("ctrl+r");
    ASSERT_TRUE(WaitFile(game, "Mervane.log", reloadFailed));
    Sleep(300);
    const int perReload = reloads();
    ASSERT_GT(perReload, 0);

    // Drags on the board, keys and reloads, as fast as xdotool sends them.
    const std::string script = dir + "/burst.xdo";
    {
        std::ofstream out(script);
        for (int i = 0; i < kBurstRounds; ++i) {
            const int row = i % 10, x = map.x(30 + (i * 37) % 500), y = map.y(row * 60 + 30);
            out << "mousemove " << x << " " << y << "\nmousedown 1\nmousemove " << x + 45 << " " << y
                << "\nmousemove " << x + 70 << " " << y + 3 << "\nmouseup 1\n";
            if (i % 8 == 0) out << "key --delay 0 a\n";
            if (i % 50 == 0) out << "key --delay 0 ctrl+r\n";
        }
    }
    ASSERT_EQ(kill(game.pid(), SIGSTOP), 0);
    // Under the sanitizers a script takes 2-3 s to send, and once took over ten; this only catches a hang.
    EXPECT_TRUE(g_x->xdotool({script}, 60000));
    g_x->closeBox(map.window.id);
    ASSERT_EQ(kill(game.pid(), SIGCONT), 0);
    EXPECT_EQ(game.waitExit(), 2);
    EXPECT_EQ(reloads(), perReload) << "input queued ahead of the close was dispatched before it";
    EXPECT_NE(game.read("Mervane.log").find("shutdown complete\n"), std::string::npos);
}

TEST_F(KeepFiles, AFullDiskLeavesEveryFileAsItWas) {
    if (geteuid() != 0) GTEST_SKIP() << "a small full disk needs root to mount a tmpfs; not run";
    struct Case {
        const char* name;
        bool files;  // a later run, or the first one
    } cases[] = {{"later run", true}, {"first run", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = GR_TestFolder(std::string("KeepFiles-FullDisk-") + (c.files ? "later" : "first"));
        if (mount("tmpfs", base.c_str(), "tmpfs", 0, "size=32m") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here (" << strerror(errno) << "); not run";
        {
            GameRun game(base);
            // Values out of range: the game has something to write back.
            const std::string cfg = RecordInts({1, 10, 1, 900, 60});
            std::string player = Player("Precious");
            player[25] = 7;
            if (c.files) {
                game.write("Mervane.cfg", cfg);
                game.write("Player.dat", player);
            }
            // Full but one page, which the log takes.
            struct statvfs space;
            ASSERT_EQ(statvfs(base.c_str(), &space), 0);
            const uint64_t left = uint64_t(space.f_bavail) * space.f_frsize;
            ASSERT_GT(left, 2 * 4096u);
            game.write("filler", std::string(size_t(left - 4096), 'f'));
            ASSERT_TRUE(game.start(*g_x));
            ASSERT_TRUE(game.waitLog("startup complete\n"));
            EXPECT_EQ(CloseByBox(game), 2);
            const std::string log = game.read("Mervane.log");
            EXPECT_NE(log.find("writing \"Mervane.cfg\" failed: No space left on device\n"), std::string::npos) << log;
            if (c.files) {
                EXPECT_EQ(game.read("Mervane.cfg"), cfg);
                EXPECT_EQ(game.read("Player.dat"), player);
            } else {
                EXPECT_FALSE(game.exists("Mervane.cfg"));
                EXPECT_FALSE(game.exists("Player.dat"));
            }
            for (const char* left : {"Mervane.cfg.tmp", "Player.dat.tmp", "Mervane.cfg.bak.tmp", "Player.dat.bak.tmp"})
                EXPECT_FALSE(game.exists(left)) << left;
        }
        umount(base.c_str());
    }
}
