// The real program keeps the player's files through kills, odd files, other users' rights, full
// disks, signals and floods of input.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <thread>
#include <vector>

#include "tests/e2e/Art.h"
#include "tests/e2e/GameRun.h"
#include "tests/e2e/Layout.h"
#include "tests/e2e/XSession.h"
#include "tests/support/Records.h"
#include "tests/support/TestDir.h"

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
bool ClickUntil(const ScreenMap& map, const std::string& path, const std::string& shownPath, const std::string& picture) {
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

// Presses OK on the box that says settings and scores are not kept, until it goes; the game plays on.
bool AnswerNotKeptBox() {
    WindowBox box;
    if (!g_x->findWindow("Mervane", box, GR_HANG_MS)) return false;
    for (int attempt = 0; attempt < GR_HANG_MS / 300 && g_x->windowExists(box.id); ++attempt) {
        g_x->xdotool({"key", "--window", std::to_string(box.id), "Return"});
        Sleep(300);
    }
    return !g_x->windowExists(box.id);
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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
        return GR_TestFolder(std::string("KeepFiles-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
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
        bool told;  // on screen: nothing will be kept
    } cases[] = {
        {"read-only", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read, "Player.dat",
         "\"Player.dat\" cannot be written (Permission denied): nothing will be kept\n", true},
        {"write-only", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write, "Player.dat.damaged",
         "\"Player.dat\" is damaged (Permission denied), kept as \"Player.dat.damaged\"", false},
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
            if (c.told) {
                ASSERT_TRUE(AnswerNotKeptBox()) << "not told on screen";
            }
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

// Another account, which may only read the game's archives, holds an exclusive lock on each of
// them: the player's game starts and draws all the same.
TEST_F(KeepFiles, AnotherAccountHoldingTheArchivesLocksLocksNoPlayerOut) {
    const passwd* nobody = getpwnam("nobody");
    if (geteuid() != 0 || !nobody || !fs::exists("/usr/bin/setpriv"))
        GTEST_SKIP() << "another account needs root, the user nobody and setpriv";
    GameRun game(GR_TestFolder("KeepFiles-LockedByAnotherAccount"));
    game.write("Mervane.cfg", kWindowed);
    std::vector<pid_t> holders;
    for (const char* archive : {"Mervane.fd", "Mervane-2x.fd", "Mervane-3x.fd"}) {
        const std::string path = game.path(archive);
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                  fs::perms::others_read);
        holders.push_back(XS_Spawn({"setpriv", "--reuid=" + std::to_string(nobody->pw_uid),
                                    "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups", "flock",
                                    "--exclusive", "--no-fork", path, "sleep", "600"},
                                   {}));
        ASSERT_GT(holders.back(), 0);
        // Held once this program's own shared lock of that kind is refused (one it gets, it gives back at once).
        const int fd = open(path.c_str(), O_RDONLY);
        bool held = false;
        for (int i = 0; i < GR_HANG_MS / 20 && !held; ++i) {
            held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
            if (!held) {
                flock(fd, LOCK_UN);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        close(fd);
        ASSERT_TRUE(held) << archive;
    }
    ASSERT_TRUE(game.start(*g_x));
    EXPECT_TRUE(game.waitLog("startup complete\n"));
    ScreenMap map;
    EXPECT_TRUE(game.waitWindow(*g_x, map));
    const std::string log = game.read("Mervane.log");
    EXPECT_EQ(log.find("in use"), std::string::npos) << log;
    EXPECT_EQ(log.find("pictures for large screens not used"), std::string::npos) << log;
    EXPECT_EQ(CloseByBox(game), 2);
    for (pid_t holder : holders) {
        kill(holder, SIGKILL);
        XS_WaitExit(holder, GR_HANG_MS);
    }
}

TEST_F(KeepFiles, AFifoInAFilesPlaceIsRefusedAndNeverWaitedOn) {
    struct Case {
        const char* file;
        bool reload;  // a loose panel file is read by Ctrl+R
        int code;     // without its archive the game cannot start
        const char* says;
        bool told;  // on screen: that file will not be kept
    } cases[] = {
        {"Mervane.cfg", false, 2, "\"Mervane.cfg\" is not a regular file, not opened\n", true},
        {"Player.dat", false, 2, "\"Player.dat\" is not a regular file, not opened\n", true},
        {"Mervane.ico", false, 2, "extracting icon \"Mervane.ico\" failed\n", false},
        {"Data/Panels/StartPanel.pnl", true, 2, "StartPanel.pnl\" is not a regular file, not opened\n", false},
        {"Mervane.fd", false, 1, "\"Mervane.fd\" is not a regular file, not opened\n", false},
        {"Mervane.log", false, 2, nullptr, false},  // the game plays on without its log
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
            if (c.told) {
                ASSERT_TRUE(AnswerNotKeptBox()) << "not told on screen";
            }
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
            out << "mousemove " << x << " " << y << "\nmousedown 1\nmousemove " << x + 45 << " " << y << "\nmousemove "
                << x + 70 << " " << y + 3 << "\nmouseup 1\n";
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
            // A first run cannot write its new files, and says so at once; a later run's
            // only save is at the exit, where the log alone says it.
            if (!c.files) {
                ASSERT_TRUE(AnswerNotKeptBox()) << "not told on screen";
            }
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
            EXPECT_TRUE(TemporaryFilesIn(game.path("")).empty());
        }
        umount(base.c_str());
    }
}

namespace {
// An installed game as two accounts have it: the program in <prefix>/games, its data in
// <prefix>/share/games/mervane, each player's files, lock and log in their own folders.
void Install(const std::string& prefix) {
    const fs::path from = GR_GameFolder(), data = prefix + "/share/games/mervane";
    fs::create_directories(prefix + "/games");
    fs::create_directories(data);
    fs::copy(from / "mervane", prefix + "/games/mervane");
    for (const char* name : {"Mervane.fd", "Mervane.ico"}) fs::copy(from / name, data / name);
    fs::copy(from / "Data", data / "Data", fs::copy_options::recursive);
}

struct Account {
    std::string runtime, dataHome;
    std::string log() const { return ReadFile(dataHome + "/mervane/Mervane.log"); }
};

Account MakeAccount(const std::string& base) {
    Account a{base + "-runtime", base + "-data"};
    fs::create_directories(a.runtime);
    fs::permissions(a.runtime, fs::perms::owner_all, fs::perm_options::replace);
    return a;
}

pid_t StartAs(const Account& a, const std::string& program) {
    return XS_Spawn({program},
                    {"DISPLAY=" + g_x->name(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                     "XDG_RUNTIME_DIR=" + a.runtime, "XDG_DATA_HOME=" + a.dataHome, "HOME=" + a.dataHome + "-home"});
}

// A second copy says "Mervane is already running" in a box that waits for its OK: pressed until
// the copy ends; its exit code (a copy still running then is killed).
int RefusedCopyEnds(pid_t pid) {
    const int code = GR_AnswerBox(*g_x, pid, "Message");
    if (code < 0) {
        kill(pid, SIGKILL);
        XS_WaitExit(pid, 5000);
    }
    return code;
}

bool WaitText(const std::function<std::string()>& read, const std::string& part, int timeoutMs = GR_HANG_MS) {
    for (auto end = Clock::now() + std::chrono::milliseconds(timeoutMs); Clock::now() < end; Sleep(20))
        if (read().find(part) != std::string::npos) return true;
    return false;
}
}  // namespace

TEST_F(KeepFiles, TwoAccountsPlayFromOneInstalledGameAtOnceButOneAccountRunsOneCopy) {
    const std::string dir = folder();
    Install(dir + "/prefix");
    const std::string program = dir + "/prefix/games/mervane";
    const Account first = MakeAccount(dir + "/first"), second = MakeAccount(dir + "/second");
    const pid_t one = StartAs(first, program);
    ASSERT_GT(one, 0);
    ASSERT_TRUE(WaitText([&] { return first.log(); }, "startup complete\n")) << first.log();
    const pid_t two = StartAs(second, program);
    ASSERT_GT(two, 0);
    EXPECT_TRUE(WaitText([&] { return second.log(); }, "startup complete\n")) << second.log();
    EXPECT_EQ(second.log().find("unable to open FD file"), std::string::npos) << second.log();

    // The first account's runtime folder again, with files of its own: still the first account.
    Account again = MakeAccount(dir + "/again");
    again.runtime = first.runtime;
    const pid_t three = StartAs(again, program);
    ASSERT_GT(three, 0);
    EXPECT_EQ(RefusedCopyEnds(three), 1);
    EXPECT_EQ(again.log(), "") << "a refused copy writes no log";

    // Both still play, and end as ever.
    for (pid_t pid : {one, two}) {
        kill(pid, SIGTERM);
        const int ended = XS_WaitExit(pid, GR_HANG_MS);
        EXPECT_EQ(ended, 2);
        if (ended < 0) kill(pid, SIGKILL);
    }
    EXPECT_NE(first.log().find("shutdown complete\n"), std::string::npos);
    EXPECT_NE(second.log().find("shutdown complete\n"), std::string::npos);
}

TEST_F(KeepFiles, DamagedLinkedAndHugeFilesAreSetAsideOrSavedThroughTheRealStart) {
    const std::string junk(20, 'j');
    struct Case {
        const char* name;
        std::function<void(GameRun&, const std::string& keep)> lay;
        std::function<void(const GameRun&, const std::string& keep, const std::string& log)> check;
    } cases[] = {
        {"every set-aside name taken up to 9",
         [&](GameRun& game, const std::string&) {
             game.write("Player.dat.damaged", "older 1");
             for (int i = 2; i <= 9; ++i)
                 game.write("Player.dat.damaged." + std::to_string(i), "older " + std::to_string(i));
             game.write("Player.dat", junk);
         },
         [&](const GameRun& game, const std::string&, const std::string& log) {
             EXPECT_EQ(game.read("Player.dat.damaged.10"), junk);
             EXPECT_EQ(game.read("Player.dat.damaged.9"), "older 9");
             EXPECT_EQ(game.read("Player.dat").size(), 457u) << "the saves go on";
             EXPECT_NE(log.find("kept as \"Player.dat.damaged.10\", defaults used\n"), std::string::npos) << log;
         }},
        {"a link to a player file elsewhere",
         [&](GameRun& game, const std::string& keep) {
             std::string player = Player("Linked");
             player[25] = 7;  // sanitised at load, so the close saves
             std::ofstream(keep + "/Player.dat", std::ios::binary) << player;
             fs::create_symlink("../keep/Player.dat", game.path("Player.dat"));
         },
         [&](const GameRun& game, const std::string& keep, const std::string&) {
             EXPECT_TRUE(fs::is_symlink(game.path("Player.dat")));
             EXPECT_EQ(ReadFile(keep + "/Player.dat"), Player("Linked")) << "the file it leads to holds the save";
             EXPECT_EQ(ReadFile(keep + "/Player.dat.bak")[25], 7) << "the backup lies beside it";
             EXPECT_FALSE(game.exists("Player.dat.bak"));
             EXPECT_TRUE(TemporaryFilesIn(keep).empty());
         }},
        {"a link to a damaged player file",
         [&](GameRun& game, const std::string& keep) {
             std::ofstream(keep + "/Player.dat", std::ios::binary) << junk;
             fs::create_symlink(keep + "/Player.dat", game.path("Player.dat"));
         },
         [&](const GameRun& game, const std::string& keep, const std::string&) {
             EXPECT_EQ(ReadFile(keep + "/Player.dat.damaged"), junk) << "set aside beside the file it leads to";
             EXPECT_TRUE(fs::is_symlink(game.path("Player.dat")));
             EXPECT_EQ(fs::file_size(keep + "/Player.dat"), 457u);
             EXPECT_FALSE(game.exists("Player.dat.damaged"));
         }},
        {"a sparse file of 4 GiB and 457 bytes",
         [&](GameRun& game, const std::string&) {
             game.write("Player.dat", Player("Huge"));
             ASSERT_EQ(truncate(game.path("Player.dat").c_str(), (off_t(1) << 32) + 457), 0) << strerror(errno);
         },
         [&](const GameRun& game, const std::string&, const std::string& log) {
             EXPECT_EQ(fs::file_size(game.path("Player.dat.damaged")), (uintmax_t(1) << 32) + 457);
             EXPECT_EQ(game.read("Player.dat").size(), 457u);
             EXPECT_NE(log.find("\"Player.dat\" is damaged (4 GiB or more), kept as \"Player.dat.damaged\""),
                       std::string::npos)
                 << log;
             fs::remove(game.path("Player.dat.damaged"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = GR_TestFolder(std::string("KeepFiles-Cases-") + std::to_string(&c - cases));
        GameRun game(dir);
        const std::string keep = dir + "/keep";
        fs::create_directories(keep);
        game.write("Mervane.cfg", kWindowed);
        c.lay(game, keep);
        ASSERT_TRUE(game.start(*g_x));
        ASSERT_TRUE(game.waitLog("startup complete\n")) << game.read("Mervane.log");
        EXPECT_EQ(CloseByBox(game), 2);
        c.check(game, keep, game.read("Mervane.log"));
    }
}

TEST_F(KeepFiles, AFolderThatCannotBeWrittenStillGivesThePlayersFilesWithOneLine) {
    // Rights only hold for an ordinary user: as root the game runs as nobody.
    const bool root = geteuid() == 0;
    const passwd* nobody = getpwnam("nobody");
    if (root && (!nobody || !fs::exists("/usr/bin/setpriv"))) GTEST_SKIP() << "no user nobody or no setpriv";
    char base[] = "/tmp/mervane-readonly.XXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    fs::permissions(base, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    {
        // The game folder cannot be written either, so the player's own folder is used.
        GameRun game(base);
        const std::string player = std::string(base) + "/data/mervane";
        fs::create_directories(player);
        const std::string cfg = kWindowed, scores = Player("Precious");
        std::ofstream(player + "/Mervane.cfg", std::ios::binary) << cfg;
        std::ofstream(player + "/Player.dat", std::ios::binary) << scores;
        std::string wrapper;
        if (root) {
            for (const std::string& mine : {std::string(base) + "/data", std::string(base) + "/runtime"}) {
                ASSERT_EQ(lchown(mine.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
                for (const auto& e : fs::recursive_directory_iterator(mine))
                    ASSERT_EQ(lchown(e.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
            }
            wrapper = "setpriv --reuid=" + std::to_string(nobody->pw_uid) +
                      " --regid=" + std::to_string(nobody->pw_gid) + " --clear-groups ";
        } else {
            fs::permissions(game.folder(), fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
        }
        fs::permissions(player, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
        // The log cannot be made in that folder: its lines go to standard error.
        const std::string errors = std::string(base) + "/stderr.txt";
        const pid_t pid = XS_Spawn({"sh", "-c", "exec " + wrapper + "\"$0\" 2>\"$1\"", game.path("mervane"), errors},
                                   {"DISPLAY=" + g_x->name(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                                    "XDG_RUNTIME_DIR=" + std::string(base) + "/runtime",
                                    "XDG_DATA_HOME=" + std::string(base) + "/data", "HOME=/nonexistent"});
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(AnswerNotKeptBox()) << "not told on screen";
        EXPECT_TRUE(WaitText([&] { return ReadFile(errors); }, "startup complete\n")) << ReadFile(errors);
        // The settings were read: windowed at its own size, not the full screen of the defaults.
        ScreenMap map;
        ASSERT_TRUE(game.waitWindow(*g_x, map));
        EXPECT_EQ(map.window.width, 800);
        EXPECT_EQ(map.window.height, 600);
        g_x->closeBox(map.window.id);
        EXPECT_EQ(XS_WaitExit(pid, GR_HANG_MS), 2);
        const std::string said = ReadFile(errors);
        EXPECT_EQ(Count(said, "cannot be written"), 1u) << said;
        EXPECT_NE(said.find("the folder \"" + player + "/\" cannot be written: Permission denied\n"), std::string::npos)
            << said;
        EXPECT_NE(said.find("reading settings and scores from \"" + player + "/\"\n"), std::string::npos) << said;
        EXPECT_EQ(said.find("not found"), std::string::npos) << said;
        EXPECT_EQ(said.find("ERROR writing"), std::string::npos) << said;
        EXPECT_EQ(ReadFile(player + "/Mervane.cfg"), cfg);
        EXPECT_EQ(ReadFile(player + "/Player.dat"), scores);
        fs::permissions(player, fs::perms::owner_all, fs::perm_options::replace);
        fs::permissions(game.folder(), fs::perms::owner_all, fs::perm_options::replace);
    }
    fs::remove_all(base);
}

TEST_F(KeepFiles, WithoutARuntimeFolderTheLockLiesInTheGameFolderAndAClosedStandardErrorTakesNoFile) {
    const std::string dir = folder();
    GameRun game(dir);
    game.write("Mervane.cfg", kWindowed);
    // Standard error closed: the first file opened would otherwise take its number.
    auto start = [&] {
        return XS_Spawn({"sh", "-c", "exec \"$0\" 2>&-", game.path("mervane")},
                        {"DISPLAY=" + g_x->name(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "XDG_RUNTIME_DIR="});
    };
    const pid_t first = start();
    ASSERT_GT(first, 0);
    ASSERT_TRUE(game.waitLog("startup complete\n")) << game.read("Mervane.log");
    const std::string lock = "Mervane-Demo-" + std::to_string(geteuid()) + ".lock";
    EXPECT_TRUE(game.exists(lock));

    const pid_t second = start();
    ASSERT_GT(second, 0);
    EXPECT_EQ(RefusedCopyEnds(second), 1) << "the lock in the game folder still keeps out a second copy";
    kill(first, SIGTERM);
    EXPECT_EQ(XS_WaitExit(first, GR_HANG_MS), 2);
    EXPECT_EQ(game.read(lock), "") << "nothing meant for standard error lands in a file of the game's";
    EXPECT_NE(game.read("Mervane.log").find("shutdown complete\n"), std::string::npos);
}
