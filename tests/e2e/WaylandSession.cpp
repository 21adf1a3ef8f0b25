/*
 * Runs a headless sway in a temporary folder and drives it by spawning small command-line tools,
 * each answer read back through a file. The constructor does the work in a fixed order: check the
 * tools, prepare the folder, start sway, find its sockets, then give the seat its devices and
 * learn Xwayland's display. The other methods build on the socket paths, display name and account
 * found there, so they are of use only once ok() holds. swaymsg() carries the window search and
 * the clicks, while grab() talks to the compositor as an ordinary Wayland client.
 */
#include "tests/e2e/WaylandSession.h"

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "tests/e2e/Art.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// A file that is missing gives an empty string, which the constructor's wait for the display name
// counts on.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The name goes to the shell unquoted, so pass fixed program names only.
bool Installed(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Asks with SIGTERM, and after 5 s without an exit forces it with SIGKILL. The guard matters
// because kill() with 0 or -1 would signal a whole group of processes; setting pid to -1 makes a
// second call do nothing.
void End(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    if (XS_WaitExit(pid, 5000) < 0) {
        kill(pid, SIGKILL);
        XS_WaitExit(pid, 5000);
    }
    pid = -1;
}

// The object of the compositor's tree around position at, braces balanced.
std::string EnclosingObject(const std::string& json, size_t at) {
    // Going back, a closed object raises depth and its opening brace lowers it again, so siblings
    // are stepped over. In {"r": {"x": 1}, "name": "T"} from "name": } makes depth 1, the inner {
    // brings it to 0, and the outer { met at 0 is the one wanted.
    int depth = 0;
    size_t open = at;
    while (open > 0) {
        --open;
        if (json[open] == '}') ++depth;
        else if (json[open] == '{' && depth-- == 0) break;
    }
    depth = 0;
    for (size_t close = open; close < json.size(); ++close) {
        if (json[close] == '{') ++depth;
        else if (json[close] == '}' && --depth == 0) return json.substr(open, close - open + 1);
    }
    return "";
}

}  // namespace

// Every early return leaves m_why set and m_keyboard and m_pointer at -1, so ok() is false even
// when sway itself is running; the destructor still ends it.
WaylandSession::WaylandSession() {
    char base[] = "/tmp/mervane-wayland.XXXXXX";
    if (!mkdtemp(base)) {
        m_why = "no temporary folder";
        return;
    }
    m_folder = base;
    m_runtime = m_folder + "/runtime";
    const std::string& folder = m_folder;
    for (const char* program : {"sway", "swaymsg", "Xwayland", "grim", "wtype"})
        if (!Installed(program)) {
            m_why = std::string(program) + " is not installed (scripts/setup.sh installs it)";
            return;
        }
    if (std::string(MV_VIRTUAL_POINTER).empty()) {
        m_why = "the virtual pointer was not built (no wayland-client development files or wayland-scanner)";
        return;
    }
    fs::create_directories(m_runtime);
    fs::create_directories(folder + "/home");
    std::ofstream(folder + "/config") << "xwayland enable\noutput * resolution 1280x800\ndefault_border none\n";
    // sway refuses root: as root it runs as nobody, which owns its folder.
    m_switch = geteuid() == 0;
    if (m_switch) {
        const passwd* nobody = getpwnam("nobody");
        if (!nobody) {
            m_why = "no account \"nobody\" to run sway as";
            return;
        }
        m_uid = nobody->pw_uid;
        m_gid = nobody->pw_gid;
    }
    // Comes after the folders and the config are made, so that the account owns those too.
    own(folder);
    // Mode 0711: other accounts can pass through to a path they know but cannot list the folder.
    // The runtime folder below is for its owner alone.
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::replace);
    fs::permissions(m_runtime, fs::perms::owner_all, fs::perm_options::replace);

    std::vector<std::string> argv{"sway", "-c", folder + "/config"};
    if (m_switch)
        argv.insert(argv.begin(), {"setpriv", "--reuid=" + std::to_string(m_uid), "--regid=" + std::to_string(m_gid),
                                   "--clear-groups", "--"});
    // setpriv replaces itself with sway, so this pid is the one to signal. The empty display
    // variables keep a surrounding desktop's displays out of it, and pixman draws without a GPU.
    m_sway = XS_Spawn(argv,
                      {"XDG_RUNTIME_DIR=" + m_runtime, "HOME=" + folder + "/home", "WLR_BACKENDS=headless",
                       "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1", "WAYLAND_DISPLAY=", "DISPLAY="},
                      folder + "/sway.log");
    // One deadline for both waits: the time sway takes to open its sockets is gone from the wait
    // for the display and the seat.
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (m_ipc.empty() && Clock::now() < end) {
        // The 20 ms wait for an exit is also the pause between two looks at the folder.
        if (m_sway <= 0 || XS_WaitExit(m_sway, 20) >= 0) {
            m_sway = -1;
            m_why = "sway ended at start (see " + folder + "/sway.log)";
            return;
        }
        std::error_code error;
        std::string ipc;
        for (const auto& entry : fs::directory_iterator(m_runtime, error)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("sway-ipc.", 0) == 0) ipc = entry.path().string();
            // Takes a socket such as wayland-1 and passes over its lock file, wayland-1.lock.
            if (name.rfind("wayland-", 0) == 0 && name.find('.') == std::string::npos)
                m_wayland = entry.path().string();
        }
        // m_ipc ends the loop, so it is set only when the Wayland socket is known as well.
        if (!m_wayland.empty()) m_ipc = ipc;
    }
    if (m_ipc.empty() || !swaymsg({"-t", "get_version"})) {
        m_why = "sway did not answer within 20 s (see " + folder + "/sway.log)";
        return;
    }
    // A seat without a keyboard gives no window the focus, and one without a pointer no pointer events.
    m_keyboard = XS_Spawn({"wtype", "-s", "3600000"}, nativeEnvironment(), folder + "/keyboard.log");
    m_pointer = XS_Spawn({MV_VIRTUAL_POINTER}, nativeEnvironment(), folder + "/pointer.log");
    // Xwayland's display, as the compositor gives it to what it starts.
    swaymsg({"exec", "echo $DISPLAY > " + folder + "/home/display"});
    std::string seat;
    // Capabilities are bits, pointer 1 and keyboard 2, so 3 means that both have arrived.
    while (Clock::now() < end && (m_xDisplay.empty() || seat.find("\"capabilities\": 3") == std::string::npos)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const std::string display = Read(folder + "/home/display");
        // The shell creates the file before echo fills it, so only a text ended by a newline
        // counts: ":0\n" gives ":0", while an empty or bare "\n" file is read again.
        if (display.size() > 1 && display.back() == '\n') m_xDisplay = display.substr(0, display.size() - 1);
        swaymsg({"-t", "get_seats"}, &seat);
    }
    if (m_xDisplay.empty()) m_why = "sway started no Xwayland (see " + folder + "/sway.log)";
    else if (seat.find("\"capabilities\": 3") == std::string::npos)
        m_why = "the seat got no keyboard and pointer (see " + folder + "/keyboard.log, pointer.log)";
    if (!m_why.empty()) m_keyboard = m_pointer = -1;
}

// The seat's clients end before the compositor they are connected to, and the folder goes last.
// The error code keeps remove_all from throwing out of a destructor.
WaylandSession::~WaylandSession() {
    End(m_keyboard);
    End(m_pointer);
    End(m_sway);
    std::error_code error;
    if (!m_folder.empty()) fs::remove_all(m_folder, error);
}

std::string WaylandSession::asAccount() const {
    if (!m_switch) return "";
    return "setpriv --reuid=" + std::to_string(m_uid) + " --regid=" + std::to_string(m_gid) + " --clear-groups --";
}

// The iterator leaves out path itself, hence the separate first call. lchown changes a symbolic
// link, not what it points to.
void WaylandSession::own(const std::string& path) const {
    if (!m_switch) return;
    std::error_code error;
    lchown(path.c_str(), m_uid, m_gid);
    for (const auto& entry : fs::recursive_directory_iterator(path, error)) lchown(entry.path().c_str(), m_uid, m_gid);
}

// m_wayland is a full path, so a client finds the socket without XDG_RUNTIME_DIR. The other
// display variable is emptied, here and below, so that a client cannot fall back to it.
std::vector<std::string> WaylandSession::nativeEnvironment() const {
    return {"WAYLAND_DISPLAY=" + m_wayland, "SDL_VIDEODRIVER=wayland", "DISPLAY="};
}

std::vector<std::string> WaylandSession::xwaylandEnvironment() const {
    return {"DISPLAY=" + m_xDisplay, "SDL_VIDEODRIVER=x11", "WAYLAND_DISPLAY="};
}

// True only for exit code 0; one still running after 10 s is killed and counts as failed. The
// output is filled in even on failure, but left alone if nothing could be spawned. All calls share
// one output file, so they must not overlap.
bool WaylandSession::swaymsg(const std::vector<std::string>& args, std::string* output) const {
    std::vector<std::string> argv{"swaymsg", "-s", m_ipc};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::string file = m_folder + "/swaymsg.out";
    fs::remove(file);
    const pid_t pid = XS_Spawn(argv, {}, file);
    if (pid <= 0) return false;
    int code = XS_WaitExit(pid, 10000);
    if (code < 0) {
        kill(pid, SIGKILL);
        XS_WaitExit(pid, 5000);
    }
    if (output) *output = Read(file);
    return code == 0;
}

// Asks at least once, even with a timeout of 0, and returns early only for a visible window with a
// width. At the timeout it gives what was last seen, so found may be true with visible false. The
// title must match whole.
WaylandWindow WaylandSession::findWindow(const char* title, int timeoutMs) const {
    WaylandWindow w;
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
        std::string tree;
        if (swaymsg({"-t", "get_tree"}, &tree)) {
            const size_t at = tree.find("\"name\": \"" + std::string(title) + "\"");
            if (at != std::string::npos) {
                const std::string node = EnclosingObject(tree, at);
                std::smatch m;
                w.found = true;
                w.visible = node.find("\"visible\": true") != std::string::npos;
                w.focused = node.find("\"focused\": true") != std::string::npos;
                if (std::regex_search(node, m, std::regex("\"shell\": \"([a-z_]+)\""))) w.shell = m[1];
                if (std::regex_search(node, m,
                                      std::regex("\"rect\": \\{\\s*\"x\": (-?\\d+),\\s*\"y\": (-?\\d+),\\s*\"width\": "
                                                 "(\\d+),\\s*\"height\": (\\d+)"))) {
                    w.box.x = std::stoi(m[1]);
                    w.box.y = std::stoi(m[2]);
                    w.box.width = std::stoi(m[3]);
                    w.box.height = std::stoi(m[4]);
                }
                if (w.visible && w.box.width > 0) return w;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (Clock::now() < end);
    return w;
}

// The old picture is removed first so that it cannot pass for a new one. On failure shot keeps
// what it had.
bool WaylandSession::grab(Screenshot& shot) const {
    const std::string file = m_folder + "/grab.png";
    fs::remove(file);
    const pid_t pid = XS_Spawn({"grim", "-t", "png", file}, nativeEnvironment());
    if (pid <= 0 || XS_WaitExit(pid, 10000) != 0) return false;
    const Picture picture = ART_Load(file);
    if (picture.empty()) return false;
    shot.width = picture.width;
    shot.height = picture.height;
    shot.rgb.clear();
    // Drops each pixel's alpha: 8 bytes of RGBA, two pixels, become 6 of RGB.
    for (size_t i = 0; i + 4 <= picture.rgba.size(); i += 4)
        shot.rgb.insert(shot.rgb.end(), picture.rgba.begin() + long(i), picture.rgba.begin() + long(i) + 3);
    return true;
}

// Takes output coordinates, as findWindow's box has them. The pause gives the window time to take
// in the move before the press; failures are not reported.
void WaylandSession::click(int x, int y) const {
    swaymsg({"seat", "-", "cursor", "set", std::to_string(x), std::to_string(y)});
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    swaymsg({"seat", "-", "cursor", "press", "button1"});
    swaymsg({"seat", "-", "cursor", "release", "button1"});
}
