/*
 * Starts, runs and stops the whole application inside the test process and checks what it leaves
 * behind: the order of its steps, the log, the instance lock, message boxes and the number of
 * presents. The fixture prepares a folder with archive and settings, then hooks an observer that
 * appends step names to a global list. Tests then either pair APP_Startup with APP_Shutdown
 * themselves, with APP_Run between them where the loop matters, or call APP_Main, which does its
 * own shutdown and returns the exit code. Counts of boxes, presents and logged errors run on
 * across tests, so they are compared with a value taken beforehand.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/App.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/Result.h"
#include "graphics/GS_Main.h"
#include "input/Input.h"
#include "platform/PL_Device.h"
#include "platform/PL_Events.h"
#include "platform/PL_File.h"
#include "platform/PL_System.h"
#include "platform/PL_SystemAccess.h"
#include "platform/PL_Window.h"
#include "tests/support/GameArchive.h"
#include "tests/support/TestDir.h"

namespace {

// Compared whole and in order with what the observer recorded, so a step added, renamed or moved
// in start-up has to be changed here too.
const std::vector<std::string> kStartupSteps = {
    "instance lock", "log",      "allocation tracker", "files",    "archive",     "clock",        "window procedure",
    "settings",      "graphics", "close watch",        "priority", "input",       "gamepads",     "foreground",
    "sound",         "toolkit",  "foreground again",   "game",     "full screen", "version font", "startup complete",
};
// Not the start-up list reversed: the toolkit has two entries, and the instance lock goes last,
// after the log. The same full list is expected after a start that failed early.
const std::vector<std::string> kShutdownSteps = {
    "game",  "settings", "toolkit", "clock",       "version font",      "graphics", "toolkit again", "input",
    "sound", "running",  "files",   "leak report", "shutdown complete", "log",      "instance lock",
};
// Index of "archive" in kStartupSteps, counted from 0. A failing step is still recorded, so a
// start that stops there leaves steps 0 to 4, five names.
const size_t kArchiveStep = 4;

// Global because the observer is a plain function without a context argument. It grows through
// start-up and shutdown alike, so a check after shutdown sees both lists joined.
std::vector<std::string> g_steps;
void recordStep(const char* step) { g_steps.push_back(step); }

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<InputEvent> g_events;
// Copies the event, so the test can look at it after the window procedure has returned.
bool recordEvent(const InputEvent* event) {
    g_events.push_back(*event);
    return false;
}

// Each test gets its own folder and its own instance lock, so a game running on
// this machine (or another test program) never counts as the first copy.
class App : public testing::Test {
protected:
    // Archive and settings must be in place before a test starts the application. The settings
    // text is built with an explicit length of 20 because it contains zero bytes; without it the
    // string would end at the first one.
    void SetUp() override {
        setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
        ASSERT_TRUE(GA_WriteArchive(dir.file("Mervane.fd")));
        // Windowed, Timetrial, difficulty 10, volume 60.
        dir.write("Mervane.cfg", std::string("\x01\0\0\0\x0a\0\0\0\x01\0\0\0\x3c\0\0\0\x3c\0\0\0", 20));
        // Boxes are recorded rather than shown, so a failing APP_Main returns without waiting for
        // a click, and its text can be read back.
        PL_SetMessageBoxRecordOnly(true);
        g_steps.clear();
        g_events.clear();
        APP_SetStepObserver(recordStep);
    }
    // The observer outlives the fixture unless it is removed, and would go on recording steps for
    // later tests in this program.
    void TearDown() override { APP_SetStepObserver(nullptr); }

    TestDir dir;

    // Resolves symbolic links, because the message box is expected to name the real path, which
    // differs from the test folder's own when a temporary folder is a link. realpath allocates its
    // result here, hence the free; if it fails, the "?" shows up in the failed comparison.
    std::string fullLogPath() const {
        char* folder = realpath(dir.path().c_str(), nullptr);
        std::string path = std::string(folder ? folder : "?") + "/Mervane.log";
        std::free(folder);
        return path;
    }
};

// Asks as another copy would: through a file description of its own.
bool lockIsFree(const TestDir& dir) {
    DIR* folder = opendir(dir.path().c_str());
    std::string lockFile;
    while (dirent* entry = readdir(folder)) {
        std::string name = entry->d_name;
        // The size test keeps the subtraction from wrapping around for names shorter than five
        // characters, and leaves out a file called just ".lock".
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".lock") == 0) lockFile = dir.file(name);
    }
    closedir(folder);
    // No lock file means that nobody has taken the lock.
    if (lockFile.empty()) return true;
    int fd = open(lockFile.c_str(), O_RDWR);
    // LOCK_NB makes a held lock fail at once instead of blocking the test. flock ties a lock to
    // the open file description, so this second open conflicts even with a lock held by the same
    // process. Closing the descriptor drops a lock gained here.
    bool free = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0) close(fd);
    return free;
}

TEST_F(App, StartsAndShutsDownInOrder) {
    // The log's closing line prints running totals, not those of this run. With 2 errors logged
    // earlier in the program, the missing icon makes it end in "E:3".
    LOG_Counts before = LOG_GetCounts();
    ASSERT_EQ(APP_Startup(), RESULT_OK);
    EXPECT_EQ(g_steps, kStartupSteps);
    EXPECT_TRUE(CLK_IsRunning());
    EXPECT_TRUE(PL_HasDevice());
    EXPECT_FALSE(lockIsFree(dir));
    EXPECT_EQ(APP_Shutdown(RESULT_OK), RESULT_OK);
    EXPECT_EQ(g_steps, joined(kStartupSteps, kShutdownSteps));
    EXPECT_FALSE(APP_IsRunning());
    EXPECT_FALSE(CLK_IsRunning());
    EXPECT_FALSE(PL_HasDevice());
    EXPECT_EQ(APP_GetWindow(), nullptr);
    EXPECT_FALSE(LOG_IsOpen());
    EXPECT_TRUE(lockIsFree(dir));
    std::string log = dir.read("Mervane.log");
    EXPECT_EQ(log.rfind("log file created ", 0), 0u) << log;
    EXPECT_NE(log.find("\nstartup complete\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\nshutdown complete\nM:"), std::string::npos) << log;
    // The test folder holds no icon: that is the one error of the run.
    EXPECT_NE(log.find("\nERROR extracting icon \"Mervane.ico\" failed\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" W:" + std::to_string(before.warnings) + " E:" + std::to_string(before.errors + 1) + "\n"),
              std::string::npos)
        << log;
}

TEST_F(App, TheTerminalShowsWarningsAndErrorsOnlyUnlessEveryLineIsAsked) {
    // The cast gives the list one element type, which a bare nullptr would prevent. Null stands
    // for the unset variable, and "0" has to behave just like it.
    for (const char* asked : {static_cast<const char*>(nullptr), "0", "1"}) {
        SCOPED_TRACE(asked ? asked : "unset");
        if (asked) setenv("MERVANE_DEBUG", asked, 1);
        else unsetenv("MERVANE_DEBUG");
        testing::internal::CaptureStderr();
        ASSERT_EQ(APP_Startup(), RESULT_OK);
        EXPECT_EQ(APP_Shutdown(RESULT_OK), RESULT_OK);
        const std::string terminal = testing::internal::GetCapturedStderr();
        // Each later round and test begins with the notes on, so the "0" round passes only if
        // start-up itself turns them off.
        PL_ShowDebugNotes(true);
        const bool everyLine = asked && std::string(asked) == "1";
        EXPECT_NE(terminal.find("ERROR extracting icon \"Mervane.ico\" failed\n"), std::string::npos) << terminal;
        // Compares two truth values: the text must be there for "1" and must be absent in the
        // other rounds.
        EXPECT_EQ(terminal.find("startup complete\n") != std::string::npos, everyLine) << terminal;
        EXPECT_EQ(terminal.find("loading panel") != std::string::npos, everyLine) << terminal;
        // The log file keeps its lines either way.
        const std::string log = dir.read("Mervane.log");
        EXPECT_NE(log.find("\nstartup complete\n"), std::string::npos) << log;
    }
    unsetenv("MERVANE_DEBUG");
}

TEST_F(App, AFailingStepStillRunsEveryShutdownStepAndExitsWithOne) {
    // Without the archive start-up fails at its fifth step.
    std::remove(dir.file("Mervane.fd").c_str());
    const int boxes = PL_GetMessageBoxCount();
    EXPECT_EQ(APP_Main(), 1);
    EXPECT_EQ(PL_GetMessageBoxCount(), boxes + 1);
    EXPECT_EQ(std::string(PL_GetLastMessageBoxText()),
              "Mervane could not start: the game data file Mervane.fd is "
              "missing or damaged. Details are in " +
                  fullLogPath() + ".");
    // The end of the range is exclusive, so the + 1 keeps the failing archive step itself in the
    // list.
    std::vector<std::string> upToArchive(kStartupSteps.begin(), kStartupSteps.begin() + kArchiveStep + 1);
    EXPECT_EQ(g_steps, joined(upToArchive, kShutdownSteps));
    EXPECT_FALSE(CLK_IsRunning());
    EXPECT_FALSE(LOG_IsOpen());
    EXPECT_TRUE(lockIsFree(dir));
    EXPECT_FALSE(dir.exists("Player.dat")) << "nothing is saved after a failed start-up";
    std::string log = dir.read("Mervane.log");
    EXPECT_NE(log.find("unable to open FD file:\"Mervane.fd\""), std::string::npos) << log;
    EXPECT_NE(log.find("\nshutdown complete\nM:"), std::string::npos) << log;
    EXPECT_EQ(log.find("startup complete"), std::string::npos);
}

TEST_F(App, ASecondCopySaysSoAndLeavesTheFirstCopysFilesAlone) {
    // A marker text: if the second copy opened or recreated the log, the last check would find it
    // changed.
    dir.write("Mervane.log", "the first copy's log\n");
    // The child reports through ready that it has tried the lock; the parent ends the child's wait
    // by closing release.
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        close(ready[0]);
        // Without this the child would hold a write end of the pipe it reads from, and its read
        // would never see the end of the input.
        close(release[1]);
        char byte = PL_TakeAccountLock("Mervane Demo", "") == PL_LOCK_OK ? 'y' : 'n';
        if (write(ready[1], &byte, 1) != 1) _exit(2);
        read(release[0], &byte, 1);  // holds the lock until the parent is done
        // Leaves without running exit handlers or flushing stdio buffers copied from the parent,
        // so the child adds nothing to the test output.
        _exit(0);
    }
    // With the parent's copy closed, a child that dies early makes the read below return 0 instead
    // of hanging.
    close(ready[1]);
    close(release[0]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'y');
    int boxes = PL_GetMessageBoxCount();

    EXPECT_EQ(APP_Main(), 1);

    // Must come before waitpid: the child exits once its read sees this end closed, so the other
    // order would wait forever.
    close(release[1]);
    int status = 0;
    waitpid(first, &status, 0);
    close(ready[0]);
    EXPECT_EQ(PL_GetMessageBoxCount(), boxes + 1);
    EXPECT_STREQ(PL_GetLastMessageBoxText(), "Mervane is already running");
    EXPECT_STREQ(PL_GetLastMessageBoxCaption(), "Message");
    EXPECT_EQ(g_steps, joined({"instance lock"}, kShutdownSteps));
    EXPECT_EQ(dir.read("Mervane.log"), "the first copy's log\n");
}

// Something that is no file where the lock would lie: the game runs, and the log says that
// nothing keeps a second copy out.
TEST_F(App, ALockThatCannotBeMadeIsLoggedAndTheGameStillRuns) {
    // A directory under the lock's exact name, user id included, cannot be opened for writing as a
    // file.
    const std::string lock = dir.file("Mervane-Demo-" + std::to_string(getuid()) + ".lock");
    ASSERT_EQ(mkdir(lock.c_str(), 0700), 0);
    ASSERT_EQ(APP_Startup(), RESULT_OK);
    APP_Shutdown(RESULT_OK);
    const std::string log = dir.read("Mervane.log");
    EXPECT_NE(log.find("WARNING no instance lock, nothing keeps a second copy out: " + lock + ": Is a directory\n"),
              std::string::npos)
        << log;
}

// A start that fails on the data inside the archive tells the player the same way.
TEST_F(App, ADamagedPanelShowsOneBoxNamingTheDataFileAndTheLog) {
    GameArchiveOptions options;
    // The archive itself is well formed and opens; start-up fails later, when it loads this panel.
    options.replacedEntries = {{"StartPanel.pnl", "junk"}};
    ASSERT_TRUE(GA_WriteArchive(dir.file("Mervane.fd"), options));
    const int boxes = PL_GetMessageBoxCount();
    EXPECT_EQ(APP_Main(), 1);
    EXPECT_EQ(PL_GetMessageBoxCount(), boxes + 1);
    EXPECT_EQ(std::string(PL_GetLastMessageBoxText()),
              "Mervane could not start: the game data file Mervane.fd is "
              "missing or damaged. Details are in " +
                  fullLogPath() + ".");
    EXPECT_NE(dir.read("Mervane.log").find("\nERROR panel file \"StartPanel.pnl\" is not of version 1000\n"),
              std::string::npos);
}

// Takes queued messages until the given one has been dispatched.
void dispatchUntil(uint32_t id) {
    PL_Message message;
    while (PL_PeekMessage(message)) {
        PL_DispatchMessage(message);
        if (message.id == id) return;
    }
    // Reached when the queue runs empty. Messages ahead of the wanted one have been dispatched
    // too, while those behind it stay queued.
    ADD_FAILURE() << "message " << id << " never came";
}

TEST_F(App, WindowProcedureHandlesItsMessagesAndPassesTheRestToInput) {
    ASSERT_EQ(APP_Startup(), RESULT_OK);
    PL_Window* window = APP_GetWindow();
    IN_AddReceiver(recordEvent, true);

    // Zero means handled, so default processing never sees the key and cannot close the window.
    EXPECT_EQ(APP_WindowProc(WM_SYSKEYDOWN, VK_F1 + 3, 0), 0);  // Alt+F4
    EXPECT_EQ(APP_WindowProc(WM_SYSKEYDOWN, VK_MENU, 0), 0);
    EXPECT_TRUE(g_events.empty()) << "system keys reach nobody";
    EXPECT_TRUE(APP_IsRunning());
    EXPECT_FALSE(PL_IsWindowClosed(window));

    APP_WindowProc(WM_KEYDOWN, 'A', 0);
    APP_WindowProc(WM_LBUTTONDOWN, MK_LBUTTON, PL_MakePointLParam(10, 20));
    ASSERT_EQ(g_events.size(), 2u);
    EXPECT_EQ(g_events[0].kind, INPUT_PRESS);
    EXPECT_EQ(g_events[0].code, 'A');
    EXPECT_EQ(g_events[1].code, MOUSE_LEFT);

    // Moves and background paints redraw at once; the test display never gives the window the foreground.
    ASSERT_FALSE(PL_IsForeground(window));
    uint32_t presents = PL_GetPresentCount();
    APP_WindowProc(WM_MOVE, 0, PL_MakePointLParam(5, 5));
    APP_WindowProc(WM_PAINT, 0, 0);
    EXPECT_EQ(PL_GetPresentCount(), presents + 2);

    // Posted and dispatched rather than passed straight to APP_WindowProc, so that the default
    // processing which closes the window takes part.
    PL_PostMessage(window, WM_CLOSE, 0, 0);
    dispatchUntil(WM_CLOSE);
    EXPECT_FALSE(APP_IsRunning());
    EXPECT_TRUE(PL_IsWindowClosed(window)) << "default processing takes the window away";
    presents = PL_GetPresentCount();
    APP_WindowProc(WM_MOVE, 0, 0);
    APP_WindowProc(WM_PAINT, 0, 0);
    EXPECT_EQ(PL_GetPresentCount(), presents) << "nothing is drawn once running is over";
    APP_Shutdown(RESULT_OK);
}

TEST_F(App, ClosingTheWindowWhileAwayEndsTheWaitAndTheLoop) {
    ASSERT_EQ(APP_Startup(), RESULT_OK);
    ASSERT_FALSE(PL_IsForeground(APP_GetWindow()));
    uint32_t presents = PL_GetPresentCount();
    // Queued before the loop starts, since APP_Run returns only when something ends it and this
    // test has no other thread to do so.
    PL_PostMessage(APP_GetWindow(), WM_CLOSE, 0, 0);
    APP_Run();
    EXPECT_FALSE(APP_IsRunning());
    // Away from the start, the window still gets its first picture before the wait; the pass
    // that saw the close still finishes with its present, then the loop ends at the top.
    EXPECT_EQ(PL_GetPresentCount(), presents + 2);
    APP_Shutdown(RESULT_OK);
}

TEST_F(App, AWindowNeverInFrontShowsItsPictureAndRedrawsOnEveryPaintFullScreenToo) {
    for (int windowed : {1, 0}) {
        SCOPED_TRACE(windowed ? "windowed" : "full screen");
        ASSERT_EQ(APP_Startup(), RESULT_OK);
        ASSERT_FALSE(PL_IsForeground(APP_GetWindow()));
        // Set after each start-up, because the settings file starts the application windowed in
        // both rounds.
        GS_SetWindowed(windowed);
        const uint32_t presents = PL_GetPresentCount();
        // The paint goes in ahead of the close, as nothing is drawn for a paint once running is
        // over.
        PL_PostMessage(APP_GetWindow(), WM_PAINT, 0, 0);
        PL_PostMessage(APP_GetWindow(), WM_CLOSE, 0, 0);
        APP_Run();
        // The first picture, the paint's, and the closing pass's.
        EXPECT_EQ(PL_GetPresentCount(), presents + 3);
        EXPECT_TRUE(GS_IsPictureShown());
        APP_Shutdown(RESULT_OK);
    }
}

}  // namespace
