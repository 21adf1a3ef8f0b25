#include "app/App.h"
#include "app/AppFolders.h"
#include "app/AppWait.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/BI_Main.h"
#include "core/Box.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/Mem.h"
#include "core/Result.h"
#include "files/FS_DataFile.h"
#include "files/FS_Main.h"
#include "flow/Game.h"
#include "game/GameState.h"
#include "graphics/GS_Main.h"
#include "graphics/GS_Text.h"
#include "input/Input.h"
#include "persist/Config.h"
#include "platform/PL_Events.h"
#include "platform/PL_Gamepad.h"
#include "platform/PL_Signals.h"
#include "platform/PL_System.h"
#include "sound/Sound.h"
#include "ui/UI_Main.h"

namespace {
const char* const kTitle = "Mervane Demo";
const int32_t kBackBufferWidth = 800;
const int32_t kBackBufferHeight = 600;
const GS_Rect kVersionRect = {0, 580, 60, 600};
const int kMessagesPerFrame = 1000;

bool m_running = true;
Font m_versionFont = nullptr;
// A Strategy game paused only because the window went away resumes when it is back.
bool m_pausedWhileAway = false;
APP_StepObserver m_observer = nullptr;
// Once a run the player is told that settings and scores are not kept.
bool m_toldNotKept = false;
// What a failed step tells the player instead of its usual failure.
const char* m_failureText = nullptr;

struct StartupStep {
    const char* name;
    bool (*run)();
    // What the player is told when the step fails; none where the step tells them itself.
    const char* failure;
};

struct ShutdownStep {
    const char* name;
    void (*run)(int32_t result);
};

// One copy of the game per account: a second would write over the first one's files.
// Where the system has no runtime folder the lock lies with the player's files.
// A lock that cannot be made at all keeps nothing out; the log, opened next, says so.
bool m_lockFailed = false;

bool m_appTakeInstanceLock() {
    const char* folder = *APP_GetPlayerFolder() ? APP_GetPlayerFolder() : APP_GetDataFolder();
    const PL_LockResult lock = PL_TakeAccountLock(kTitle, folder);
    m_lockFailed = lock == PL_LOCK_FAILED;
    if (lock != PL_LOCK_TAKEN) return true;
    BOX_Show(nullptr, "Mervane is already running", "Message");
    return false;
}

// An installed game reads its data from its install tree, a portable folder from the working directory.
std::string m_appDataPath(const char* name) {
    return APP_IsPerUserFolder() ? std::string(APP_GetDataFolder()) + name : std::string(name);
}

void m_appLogFolder(const char* what, const char* folder) {
    LOG_WriteLong(LOG_MESSAGE, (std::string(what) + " \"" + folder + "\"\n").c_str());
}

void m_appTellNotKept(const char* reason) {
    if (m_toldNotKept) return;
    m_toldNotKept = true;
    const std::string text = std::string("Mervane cannot keep settings and scores: ") + reason;
    BOX_Show(GS_GetWindow(), text.c_str(), "Mervane");
}

// The player learns at once when nothing will be kept, not only when the scores are gone.
void m_appReportFolders() {
    if (*APP_GetFolderError()) {
        LOG_WriteLong(LOG_ERROR, (std::string(APP_GetFolderError()) + "\n").c_str());
        m_appTellNotKept(APP_GetFolderError());
    }
    if (*APP_GetDataFolder()) m_appLogFolder("reading data from", APP_GetDataFolder());
    if (*APP_GetPlayerFolder())
        m_appLogFolder(APP_IsPlayerFolderReadOnly() ? "reading settings and scores from"
                                                    : "keeping settings, scores and log in",
                       APP_GetPlayerFolder());
}

// The terminal shows warnings and errors only, unless the player asks for every line.
bool m_appWantsEveryLine() {
    const char* asked = std::getenv("MERVANE_DEBUG");
    return asked && std::strcmp(asked, "1") == 0;
}

bool m_appOpenLog() {
    PL_QuietSoundLibrary();
    LOG_SetFileName("Mervane.log");
    PL_ShowDebugNotes(m_appWantsEveryLine());
    LOG_Open(LOG_DEBUGGER);
    // Without a log file the terminal is the only record: from here it has every line.
    if (!*LOG_GetFilePath()) PL_ShowDebugNotes(true);
    if (m_lockFailed)
        LOG_WriteLong(LOG_WARNING, (std::string("no instance lock, nothing keeps a second copy out: ") +
                                    PL_GetAccountLockFailure() + "\n")
                                       .c_str());
    m_appReportFolders();
    return true;
}

bool m_appStartTracker() {
    PL_ReturnLargeBlocksToSystem();
    MEM_Startup();
    return true;
}

bool m_appStartFiles() { return FS_Startup(FS_SOURCE_DISK) == RESULT_OK; }

bool m_appOpenArchive() {
    const int32_t result = FD_Startup(m_appDataPath(FD_GetArtSetArchive(1)).c_str());
    // Another program's lock: the player's copy is sound.
    if (result == RESULT_NOT_OPENED && FS_GetLastError() == FS_ERROR_IN_USE)
        m_failureText = "the game data file Mervane.fd is in use by another program";
    if (result != RESULT_OK) return false;
    // The pictures of the larger sets are for large screens only: without them the game draws at 1×.
    // Each is read and checked when its scale is first chosen; the missing ones are told in one line.
    std::string missing;
    for (int32_t scale = 2; scale <= FD_LARGEST_SCALE; ++scale) {
        const char* archive = FD_GetArtSetArchive(scale);
        if (FD_FindScaled(scale, m_appDataPath(archive).c_str()) == RESULT_OK) continue;
        missing += std::string(missing.empty() ? "" : ", ") + archive;
    }
    if (!missing.empty())
        LOG_Write(LOG_MESSAGE | LOG_FILE, "pictures for large screens not used: %s missing\n", missing.c_str());
    return true;
}

bool m_appStartClock() {
    CLK_Startup();
    return true;
}

bool m_appSetWindowProc() {
    GS_SetWindowProc(APP_WindowProc);
    return true;
}

bool m_appLoadSettings() {
    CFG_SetFilesReadOnly(APP_IsPlayerFolderReadOnly());
    CFG_SetNotKeptObserver(m_appTellNotKept);
    CFG_LoadFiles();
    return true;
}

bool m_appStartGraphics() {
    uint32_t flags = (CFG_GetWindowed() ? static_cast<uint32_t>(GS_WINDOWED) : 0u) | GS_CENTRED;
    return GS_Startup(kTitle, nullptr, kBackBufferWidth, kBackBufferHeight, GS_FORMAT_X8R8G8B8, flags,
                      m_appDataPath("Mervane.ico").c_str()) == RESULT_OK;
}

// A close box is answered ahead of a backlog of input from the moment there is a window to close.
bool m_appWatchCloseRequests() {
    PL_WatchCloseRequests();
    return true;
}

bool m_appRaisePriority() {
    PL_RaisePriority();
    return true;
}

bool m_appStartInput() {
    LOG_SetOwnerWindow(GS_GetWindow());
    IN_Startup(GS_GetWindow());
    return true;
}

// The game plays on without controllers where the system has no support for them.
bool m_appStartGamepads() {
    PL_StartGamepads();
    return true;
}

bool m_appBringToFront() {
    if (!GS_IsForeground()) GS_SetForeground();
    return true;
}

bool m_appStartSound() {
    SS_Startup(GS_GetWindow());
    return true;
}

bool m_appStartToolkit() {
    UI_Startup();
    return true;
}

bool m_appStartGame() {
    GAME_SetQuitAction(APP_RequestStop);
    return GAME_Startup() == RESULT_OK;
}

// A device that starts full screen goes through windowed once, so the window settles on the desktop.
bool m_appSettleFullScreen() {
    if (GS_IsWindowed() == 0) {
        GS_SetWindowed(1);
        GS_SetWindowed(0);
    }
    return true;
}

bool m_appLoadVersionFont() { return GS_LoadFont("GameFont.png", "GameFont.dat", &m_versionFont) == RESULT_OK; }

bool m_appReportStarted() {
    LOG_Write(LOG_MESSAGE | LOG_FILE, "startup complete\n");
    return true;
}

const char* const kDataFailure = "the game data file Mervane.fd is missing or damaged";

const StartupStep kStartup[] = {
    {"instance lock", m_appTakeInstanceLock, nullptr},
    {"log", m_appOpenLog, nullptr},
    {"allocation tracker", m_appStartTracker, nullptr},
    {"files", m_appStartFiles, "its files could not be opened"},
    {"archive", m_appOpenArchive, kDataFailure},
    {"clock", m_appStartClock, nullptr},
    {"window procedure", m_appSetWindowProc, nullptr},
    {"settings", m_appLoadSettings, nullptr},
    {"graphics", m_appStartGraphics, "no window with OpenGL drawing could be opened on this display"},
    {"close watch", m_appWatchCloseRequests, nullptr},
    {"priority", m_appRaisePriority, nullptr},
    {"input", m_appStartInput, nullptr},
    {"gamepads", m_appStartGamepads, nullptr},
    {"foreground", m_appBringToFront, nullptr},
    {"sound", m_appStartSound, nullptr},
    {"toolkit", m_appStartToolkit, nullptr},
    {"foreground again", m_appBringToFront, nullptr},
    {"game", m_appStartGame, kDataFailure},
    {"full screen", m_appSettleFullScreen, nullptr},
    {"version font", m_appLoadVersionFont, kDataFailure},
    {"startup complete", m_appReportStarted, nullptr},
};
const StartupStep* m_failedStep = nullptr;
// An end signal during start-up stops it at the next step; the run then ends as after a normal one.
bool m_endedInStartup = false;

// Started from the desktop, a failed start would otherwise end without a word.
void m_appTellFailedStart(const StartupStep& step) {
    if (!step.failure) return;
    const char* failure = m_failureText ? m_failureText : step.failure;
    char text[4300];
    const char* log = LOG_GetFilePath();
    if (log[0]) snprintf(text, sizeof text, "Mervane could not start: %s. Details are in %s.", failure, log);
    else snprintf(text, sizeof text, "Mervane could not start: %s.", failure);
    BOX_Show(nullptr, text, "Mervane");
}

void m_appStopGame(int32_t) { GAME_Shutdown(); }

void m_appSaveSettings(int32_t result) {
    // At exit the log alone says what was not kept.
    CFG_SetNotKeptObserver(nullptr);
    if (result == RESULT_OK) CFG_SaveFiles();
}

void m_appStopToolkit(int32_t) { UI_Shutdown(); }
void m_appStopClock(int32_t) { CLK_Shutdown(); }

void m_appReleaseVersionFont(int32_t) {
    if (m_versionFont) GS_ReleaseFont(&m_versionFont);
    m_versionFont = nullptr;
}

void m_appStopGraphics(int32_t) { GS_Shutdown(); }
void m_appStopInput(int32_t) { IN_Shutdown(); }
void m_appStopSound(int32_t) { SS_Shutdown(); }
void m_appClearRunning(int32_t) { m_running = false; }

void m_appCloseFiles(int32_t) {
    FD_Shutdown();
    FS_Shutdown();
}

void m_appReportLeaks(int32_t) { MEM_Shutdown(); }
void m_appReportShutdown(int32_t) { LOG_Write(LOG_MESSAGE | LOG_FILE, "shutdown complete\n"); }
void m_appCloseLog(int32_t) { LOG_Close(); }
void m_appReleaseInstanceLock(int32_t) { PL_ReleaseAccountLock(); }

const ShutdownStep kShutdown[] = {
    {"game", m_appStopGame},
    {"settings", m_appSaveSettings},
    {"toolkit", m_appStopToolkit},
    {"clock", m_appStopClock},
    {"version font", m_appReleaseVersionFont},
    {"graphics", m_appStopGraphics},
    {"toolkit again", m_appStopToolkit},
    {"input", m_appStopInput},
    {"sound", m_appStopSound},
    {"running", m_appClearRunning},
    {"files", m_appCloseFiles},
    {"leak report", m_appReportLeaks},
    {"shutdown complete", m_appReportShutdown},
    {"log", m_appCloseLog},
    {"instance lock", m_appReleaseInstanceLock},
};

void m_appDrawVersion() {
    if (GAME_IsStartPanelVisible() && m_versionFont) GS_RenderText(m_versionFont, "1.0.0", kVersionRect);
}

// Between frames (a window move, a paint while away, going away) the picture is redrawn at once.
void m_appDrawFrameNow() {
    // A lost device draws nothing until it is reset.
    if (GS_GetDeviceState() != GS_DEVICE_OK) return;
    GS_FollowShownSize();
    if (GS_BeginScene() != RESULT_OK) return;
    GS_Clear(0xFF000000);
    BI_DrawBoard();
    UI_Draw();
    m_appDrawVersion();
    GS_EndScene();
    GS_Present();
}

bool m_appMayPauseForAway() {
    return BI_IsGameActive() && !GM_IsPaused() && !BI_IsAnimating() && !BI_IsLevelStatsShown();
}

// Going away pauses a game under way: a Timetrial game shows its paused picture and stays
// paused until the player unpauses it; a Strategy game just stops its clock.
void m_appPauseForAway() {
    bool away = !GS_IsForeground() || GS_IsIconic();
    if (!away) return;
    if (m_appMayPauseForAway() && GM_GetMode() == MODE_TIMETRIAL) {
        GM_Pause();
        BI_ShowPaused();
        UI_Check("MainPanel->PauseCheckbox");
        m_appDrawFrameNow();
    }
    if (m_appMayPauseForAway()) {
        GM_Pause();
        m_pausedWhileAway = true;
    }
}

bool m_appWaitEnds() { return !m_running || (GS_IsDeviceReady() && GS_IsForeground()); }

void m_appPumpMessages() {
    PL_Message message;
    if (!GS_IsForeground() || GS_GetDeviceState() != GS_DEVICE_OK) {
        m_appPauseForAway();
        // A window away still shows its picture: a compositor shows a window, and gives it the
        // focus, only once it has one, so the first picture never waits for the front.
        if (!GS_IsIconic() && !GS_IsPictureShown()) m_appDrawFrameNow();
        // Nothing else is drawn and no game time passes while the game is away.
        while (!m_appWaitEnds()) {
            if (!APP_WaitMessage(message)) {
                LOG_Write(LOG_ERROR | LOG_FILE, "waiting for a message failed\n");
                m_running = false;
                break;
            }
            PL_DispatchMessage(message);
        }
        // Still lost: no game time passes, and the next frame waits for the device again.
        if (GS_GetDeviceState() != GS_DEVICE_OK && GS_ResetDevice() != RESULT_OK) return;
        if (m_pausedWhileAway && GM_GetMode() == MODE_STRATEGY) GM_Resume();
        m_pausedWhileAway = false;
    }
    // Everything that waits, so a close request never queues behind a burst of input; the
    // bound keeps a flood that never ends from holding up the picture.
    for (int taken = 0; taken < kMessagesPerFrame && m_running && PL_PeekMessage(message); ++taken)
        PL_DispatchMessage(message);
}
}  // namespace

int32_t APP_Startup() {
    m_running = true;
    m_failedStep = nullptr;
    m_failureText = nullptr;
    m_toldNotKept = false;
    m_endedInStartup = false;
    for (const StartupStep& step : kStartup) {
        if (m_observer) m_observer(step.name);
        if (!step.run()) {
            m_failedStep = &step;
            return RESULT_FAILED;
        }
        if (PL_EndSignalArrived()) {
            m_endedInStartup = true;
            return RESULT_FAILED;
        }
    }
    return RESULT_OK;
}

int32_t APP_Shutdown(int32_t result) {
    for (const ShutdownStep& step : kShutdown) {
        if (m_observer) m_observer(step.name);
        step.run(result);
    }
    return result;
}

void APP_Frame() {
    if (!APP_WaitWhileStill()) {
        LOG_Write(LOG_ERROR | LOG_FILE, "waiting for a message failed\n");
        m_running = false;
    }
    m_appPumpMessages();
    BI_FrameStep();
    GS_Present();
    GS_FollowShownSize();
    // Without a device to draw on the game still moves on; only the picture is left out.
    const bool drawing = GS_BeginScene() == RESULT_OK;
    if (drawing) GS_Clear(0xFF000000);
    BI_UpdateBlocks();
    if (!drawing) return;
    BI_DrawBoard();
    UI_Draw();
    m_appDrawVersion();
    GS_EndScene();
}

void APP_Run() {
    while (m_running) APP_Frame();
}

int APP_Main() {
    if (APP_Startup() != RESULT_OK) {
        // Told once everything is down, so the box stands alone and the log is complete.
        // Nothing is saved either way: a start cut short may not have read the files yet.
        int32_t result = APP_Shutdown(RESULT_FAILED);
        if (m_failedStep) m_appTellFailedStart(*m_failedStep);
        return m_endedInStartup ? 2 : result;
    }
    APP_Run();
    APP_Shutdown(RESULT_OK);
    return 2;
}

PL_Result APP_WindowProc(uint32_t id, PL_WParam wParam, PL_LParam lParam) {
    switch (id) {
        case WM_MOVE:
            if (GS_IsWindowed() && m_running) m_appDrawFrameNow();
            break;
        case WM_PAINT:
            // In front the loop draws the next frame; away, windowed or full screen, it is drawn here.
            if (!GS_IsForeground() && !GS_IsIconic() && m_running) m_appDrawFrameNow();
            break;
        case WM_CLOSE: m_running = false; break;
        case WM_SYSKEYDOWN: return 0;  // Alt, F10 and Alt+F4 do nothing
        default: IN_HandleMessage(id, wParam, lParam); break;
    }
    return PL_DefWindowProc(id, wParam, lParam);
}

bool APP_IsRunning() { return m_running; }
void APP_RequestStop() { m_running = false; }
PL_Window* APP_GetWindow() { return GS_GetWindow(); }
void APP_SetStepObserver(APP_StepObserver observer) { m_observer = observer; }
