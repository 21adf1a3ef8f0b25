/*
 * Gives the end-to-end tests a running copy of the game to work on. The constructor lays out a
 * fresh game folder with a runtime folder beside it, the start methods build the command line and
 * environment and keep the process id, and the wait methods poll the window, the log or the
 * process until a deadline. That id is the shared state: it is -1 before a start and again once an
 * exit code has been collected, and the destructor goes by it. The free functions do the same work
 * for processes that have no GameRun.
 */
#include "tests/e2e/GameRun.h"

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "files/FS_ArtSets.h"

namespace fs = std::filesystem;

namespace {
const char* const kTitle = "Mervane Demo";
const int kBackWidth = 800, kBackHeight = 600;
}  // namespace

ScreenMap GR_MapWindow(const WindowBox& window) {
    ScreenMap map;
    map.window = window;
    double sx = double(window.width) / kBackWidth, sy = double(window.height) / kBackHeight;
    // The smaller ratio makes the whole back buffer fit, and the rest becomes equal bars on both
    // sides. A 1280 × 800 window gives 1.6 and 1.333, so the scale is 1.333, left moves in by 106
    // and top by 0.
    map.scale = sx < sy ? sx : sy;
    map.left = window.x + int((window.width - kBackWidth * map.scale) / 2);
    map.top = window.y + int((window.height - kBackHeight * map.scale) / 2);
    return map;
}

Screenshot GR_Settled(const XSession& x, WindowBox& box, int timeoutMs) {
    Screenshot last;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int still = 0;
    // Four equal rounds in a row count as settled, and one change of place, size or pixels starts
    // the count again. At the timeout the last picture is returned even if it was still changing.
    while (std::chrono::steady_clock::now() < end && still < 4) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        WindowBox now;
        if (!x.findWindow(kTitle, now, 0)) now = box;
        Screenshot shot = x.grab(now.x, now.y, now.width, now.height);
        const bool same = now.x == box.x && now.y == box.y && now.width == box.width && now.height == box.height &&
                          shot.rgb == last.rgb;
        still = same ? still + 1 : 0;
        box = now;
        last = std::move(shot);
    }
    return last;
}

std::string GR_GameFolder() { return MV_E2E_GAME_DIR; }

std::string GR_TestFolder(const std::string& name) {
    const char* base = std::getenv("MV_TEST_TMP");
    fs::path dir = fs::path(base ? base : fs::temp_directory_path().string()) / "e2e" / name;
    // Wiped on each call, so two tests that share a name would delete each other's files.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

GameRun::GameRun(const std::string& folder) : m_folder(folder + "/game"), m_runtime(folder + "/runtime") {
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
    fs::create_directories(m_runtime);
    // The XDG rules want a runtime folder that only its owner can enter.
    fs::permissions(m_runtime, fs::perms::owner_all, fs::perm_options::replace);
    GR_CopyShippedFiles(GR_GameFolder(), m_folder);
    const fs::path program = fs::path(GR_GameFolder()) / "mervane";
    if (fs::exists(program)) fs::copy(program, fs::path(m_folder) / "mervane");
}

void GR_CopyShippedFiles(const std::string& from, const std::string& to) {
    // Only what the game ships: the build folder holds other things too.
    std::vector<std::string> names{"Mervane.ico"};
    for (const FD_ArtSet& set : FD_ART_SETS) names.push_back(set.archive);
    for (const std::string& name : names)
        if (fs::exists(fs::path(from) / name)) fs::copy(fs::path(from) / name, fs::path(to) / name);
    if (fs::exists(fs::path(from) / "Data"))
        fs::copy(fs::path(from) / "Data", fs::path(to) / "Data", fs::copy_options::recursive);
}

GameRun::~GameRun() {
    // Polls first, so a program that has already ended is collected and not killed.
    if (m_pid > 0 && waitExit(0) < 0) {
        kill(m_pid, SIGKILL);
        waitExit(5000);
    }
}

// A file that is missing or cannot be opened reads as an empty string, which lets waitLog poll
// before the log exists.
std::string GameRun::read(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void GameRun::write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool GameRun::exists(const std::string& name) const { return fs::exists(path(name)); }
void GameRun::remove(const std::string& name) const { fs::remove(path(name)); }

bool GameRun::start(const XSession& x, const std::string& wrapper, const std::vector<std::string>& env) {
    std::vector<std::string> vars = env;
    vars.push_back("DISPLAY=" + x.name());
    return startOn(vars, wrapper);
}

bool GameRun::startOn(const std::vector<std::string>& env, const std::string& wrapper) {
    std::vector<std::string> argv;
    // Split at white space with no quoting, so a wrapper argument cannot contain a space.
    std::istringstream words(wrapper);
    for (std::string w; words >> w;) argv.push_back(w);
    argv.push_back(path("mervane"));
    std::vector<std::string> vars = env;
    for (const std::string& given :
         {std::string("SDL_VIDEODRIVER=x11"), std::string("SDL_AUDIODRIVER=dummy"), "XDG_RUNTIME_DIR=" + m_runtime}) {
        // The name keeps its equals sign, so only a whole name matches: a given
        // SDL_VIDEODRIVER=wayland suppresses the x11 default, while a longer name that merely
        // begins alike does not.
        const std::string name = given.substr(0, given.find('=') + 1);
        bool replaced = false;
        for (const std::string& v : env) replaced = replaced || v.compare(0, name.size(), name) == 0;
        if (!replaced) vars.push_back(given);
    }
    m_pid = XS_Spawn(argv, vars);
    return m_pid > 0;
}

bool GameRun::waitWindow(const XSession& x, ScreenMap& map, int timeoutMs) const {
    WindowBox box;
    if (!x.findWindow(kTitle, box, timeoutMs)) return false;
    map = GR_MapWindow(box);
    return true;
}

bool GameRun::waitLog(const std::string& text, int timeoutMs) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
        if (read("Mervane.log").find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

int GameRun::waitExit(int timeoutMs) {
    if (m_pid <= 0) return -1;
    int code = XS_WaitExit(m_pid, timeoutMs);
    // Forgetting the id keeps the destructor from killing an unrelated process that got the same
    // number. A second call therefore returns -1, not the code again.
    if (code >= 0) m_pid = -1;
    return code;
}

int GameRun::answerBox(const XSession& x, const WindowBox& box) {
    if (m_pid <= 0) return -1;
    const int code = GR_PressOk(x, m_pid, box);
    if (code >= 0) m_pid = -1;
    return code;
}

int GR_PressOk(const XSession& x, pid_t pid, const WindowBox& box) {
    int code = XS_WaitExit(pid, 0);
    // At most 120 presses, each followed by a wait of up to 500 ms that returns early when the
    // program ends.
    for (int attempt = 0; attempt < GR_HANG_MS / 500 && code < 0 && x.windowExists(box.id); ++attempt) {
        x.xdotool({"key", "--window", std::to_string(box.id), "Return"});
        code = XS_WaitExit(pid, 500);
    }
    // The box may be gone while the program is still shutting down, so the exit gets a full wait
    // of its own.
    return code < 0 ? XS_WaitExit(pid, GR_HANG_MS) : code;
}

int GR_AnswerBox(const XSession& x, pid_t pid, const char* caption, WindowBox* box) {
    WindowBox found;
    int code = XS_WaitExit(pid, 0);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(GR_HANG_MS);
    // The exit check doubles as the 50 ms pause between looks for the box.
    while (code < 0 && !x.findWindow(caption, found, 0) && std::chrono::steady_clock::now() < end)
        code = XS_WaitExit(pid, 50);
    if (box) *box = found;
    return code >= 0 ? code : GR_PressOk(x, pid, found);
}
