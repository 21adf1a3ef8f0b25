// The Debian package as players meet it: the unpacked tree, which they may only read,
// started by two unprivileged players in turn, each with a home of their own.
// MV_PACKAGE_ROOT names the unpacked tree, MV_PACKAGE_TMP a folder for the homes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <tuple>

#include "tests/e2e/GameRun.h"
#include "tests/e2e/XSession.h"

namespace fs = std::filesystem;

namespace {

const int kScreenWidth = 1280, kScreenHeight = 800;
XSession* g_x = nullptr;

class Environment : public ::testing::Environment {
public:
    void SetUp() override { g_x = new XSession(kScreenWidth, kScreenHeight); }
    void TearDown() override {
        delete g_x;
        g_x = nullptr;
    }
};
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new Environment);

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int32_t ReadLe32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4 && at + i < bytes.size(); ++i) v |= uint32_t(uint8_t(bytes[at + i])) << (8 * i);
    return int32_t(v);
}

// Every file and folder below root with its size, time and mode: a write anywhere changes it.
using Snapshot = std::map<std::string, std::tuple<off_t, long, long, mode_t>>;
Snapshot Take(const std::string& root) {
    Snapshot snapshot;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        struct stat st {};
        lstat(entry.path().c_str(), &st);
        snapshot[entry.path().string()] = {st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_mode};
    }
    return snapshot;
}

// Run as root (as CI does), the players are nobody and the user number below it; otherwise
// they are the current user with two homes.
struct Player {
    uid_t uid = 0;
    std::string home, runtime;
    std::string folder() const { return home + "/.local/share/mervane/"; }
};

Player MakePlayer(const std::string& name, uid_t uidWhenRoot) {
    Player p;
    p.uid = geteuid() == 0 ? uidWhenRoot : geteuid();
    const std::string base = Env("MV_PACKAGE_TMP") + "/" + name;
    p.home = base + "-home";
    p.runtime = base + "-runtime";
    for (const std::string& dir : {p.home, p.runtime}) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        chmod(dir.c_str(), 0700);
        if (geteuid() == 0 && chown(dir.c_str(), p.uid, p.uid) != 0) ADD_FAILURE() << "cannot give " << dir;
    }
    return p;
}

class Game {
public:
    Game(const Player& player, const std::string& program) : m_player(player) {
        std::vector<std::string> argv{"env",
                                      "-i",
                                      "HOME=" + player.home,
                                      "XDG_RUNTIME_DIR=" + player.runtime,
                                      "DISPLAY=" + g_x->name(),
                                      "SDL_VIDEODRIVER=x11",
                                      "SDL_AUDIODRIVER=dummy",
                                      "PATH=/usr/bin:/bin"};
        if (geteuid() == 0) {
            const std::string id = std::to_string(player.uid);
            argv.insert(argv.end(), {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", "--"});
        }
        argv.push_back(program);
        m_pid = XS_Spawn(argv, {});
    }
    ~Game() {
        if (m_pid > 0 && XS_WaitExit(m_pid, 0) < 0) {
            kill(m_pid, SIGKILL);
            XS_WaitExit(m_pid, 5000);
        }
    }

    // Waits for the start-up to complete and the window to settle where it stays.
    bool started(WindowBox& box) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (Read(m_player.folder() + "Mervane.log").find("startup complete") == std::string::npos) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return settled(box);
    }
    bool settled(WindowBox& box) const {
        if (!g_x->findWindow("Mervane Demo", box, 5000)) return false;
        GR_Settled(*g_x, box);
        return true;
    }
    // The close request the game gets from a session that ends.
    int stop() {
        kill(m_pid, SIGTERM);
        const int code = XS_WaitExit(m_pid, 20000);
        if (code >= 0) m_pid = -1;
        return code;
    }

private:
    Player m_player;
    pid_t m_pid = -1;
};

bool FullScreen(const WindowBox& box) { return box.width == kScreenWidth && box.height == kScreenHeight; }

// The data was found: the window shows the game's picture, not an empty window.
bool Drawn(const WindowBox& box) {
    for (int attempt = 0; attempt < 250; ++attempt) {
        const Screenshot shot = g_x->grab(box.x, box.y, box.width, box.height);
        size_t lit = 0;
        for (size_t i = 0; i + 2 < shot.rgb.size(); i += 3) lit += shot.rgb[i] + shot.rgb[i + 1] + shot.rgb[i + 2] > 60;
        if (lit > shot.rgb.size() / 3 / 2) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

void Keep(const std::string& name) {
    fs::create_directories(MV_PACKAGE_SHOT_DIR);
    g_x->grab().savePng(std::string(MV_PACKAGE_SHOT_DIR) + "/" + name + ".png");
}

// The files a first run leaves, only the player's own.
void ExpectPlayersFiles(const Player& p) {
    struct stat st {};
    ASSERT_EQ(stat(p.folder().c_str(), &st), 0) << p.folder();
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, p.uid);
    for (const char* name : {"Mervane.cfg", "Player.dat", "Mervane.log"}) {
        ASSERT_EQ(stat((p.folder() + name).c_str(), &st), 0) << name;
        EXPECT_EQ(st.st_uid, p.uid) << name;
    }
    EXPECT_EQ(fs::file_size(p.folder() + "Mervane.cfg"), 20u);
    EXPECT_EQ(fs::file_size(p.folder() + "Player.dat"), 457u);
}

class Package : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(g_x && g_x->ok()) << "no X server";
        ASSERT_FALSE(root.empty() || Env("MV_PACKAGE_TMP").empty()) << "MV_PACKAGE_ROOT and MV_PACKAGE_TMP are needed";
    }
    const std::string root = Env("MV_PACKAGE_ROOT");
};

}  // namespace

TEST_F(Package, EachPlayerKeepsTheirOwnFilesAndTheTreeStaysAsInstalled) {
    const std::string program = root + "/usr/games/mervane";
    ASSERT_TRUE(fs::exists(program));
    const Snapshot installed = Take(root);
    const Player first = MakePlayer("first", 65534), second = MakePlayer("second", 65533);

    WindowBox box;
    {
        Game game(first, program);
        ASSERT_TRUE(game.started(box));
        EXPECT_TRUE(FullScreen(box)) << box.width << " x " << box.height;
        // Positions re-read from the loose panel files, then full screen off: once the
        // window has changed, the reload is over too.
        g_x->key("ctrl+r");
        g_x->key("ctrl+f");
        ASSERT_TRUE(game.settled(box));
        EXPECT_FALSE(FullScreen(box));
        EXPECT_EQ(game.stop(), 2);
    }
    ExpectPlayersFiles(first);
    const std::string log = Read(first.folder() + "Mervane.log");
    EXPECT_NE(log.find("reading data from \"" + fs::canonical(root).string() + "/usr/share/games/mervane/\"\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("keeping settings, scores and log in \"" + first.folder() + "\"\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    EXPECT_EQ(ReadLe32(Read(first.folder() + "Mervane.cfg"), 8), 1);  // windowed

    // The next run starts as the last one ended.
    {
        Game game(first, program);
        ASSERT_TRUE(game.started(box));
        EXPECT_FALSE(FullScreen(box)) << box.width << " x " << box.height;
        EXPECT_TRUE(Drawn(box));
        Keep("first-player-again");
        EXPECT_EQ(game.stop(), 2);
    }
    const Snapshot firstFiles = Take(first.home);

    // Another player starts from the defaults and never touches the first one's files.
    {
        Game game(second, program);
        ASSERT_TRUE(game.started(box));
        EXPECT_TRUE(FullScreen(box)) << box.width << " x " << box.height;
        EXPECT_TRUE(Drawn(box));
        Keep("second-player");
        EXPECT_EQ(game.stop(), 2);
    }
    ExpectPlayersFiles(second);
    EXPECT_EQ(ReadLe32(Read(second.folder() + "Mervane.cfg"), 8), 0);
    EXPECT_EQ(Take(first.home), firstFiles);
    EXPECT_EQ(Take(root), installed);
}

TEST_F(Package, GameFolderThePlayerMayNotWriteKeepsTheirFilesInTheirOwnFolder) {
    const std::string folder = Env("MV_PACKAGE_TMP") + "/readonly-game";
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const char* name : {"mervane", "Mervane.fd", "Mervane.ico"}) fs::copy(GR_GameFolder() + "/" + name, folder);
    fs::copy(GR_GameFolder() + "/Data", folder + "/Data", fs::copy_options::recursive);
    chmod(folder.c_str(), 0555);
    const Snapshot copied = Take(folder);
    const Player player = MakePlayer("third", 65534);

    WindowBox box;
    {
        Game game(player, folder + "/mervane");
        ASSERT_TRUE(game.started(box));
        EXPECT_EQ(game.stop(), 2);
    }
    ExpectPlayersFiles(player);
    const std::string log = Read(player.folder() + "Mervane.log");
    EXPECT_NE(log.find("reading data from \"" + fs::canonical(folder).string() + "/\"\n"), std::string::npos) << log;
    EXPECT_EQ(Take(folder), copied);
    chmod(folder.c_str(), 0755);
}
