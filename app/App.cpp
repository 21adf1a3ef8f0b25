#include "app/App.h"

#include "core/Clock.h"
#include "core/Log.h"
#include "core/Mem.h"
#include "core/Result.h"
#include "input/Input.h"
#include "platform/PL_Device.h"
#include "platform/PL_Events.h"
#include "platform/PL_System.h"
#include "platform/PL_Window.h"

namespace {
const char* const kTitle = "Mervane Demo";
const int32_t kBackBufferWidth = 800;
const int32_t kBackBufferHeight = 600;

bool m_running = true;
PL_Window* m_window = nullptr;
APP_StepObserver m_observer = nullptr;

struct StartupStep {
    const char* name;
    bool (*run)();
};

struct ShutdownStep {
    const char* name;
    void (*run)(int32_t result);
};

bool m_appTakeInstanceLock() {
    if (PL_AcquireInstanceLock(kTitle) != PL_LOCK_TAKEN) return true;
    PL_MessageBox(nullptr, "Mervane is already running", "Message");
    return false;
}

bool m_appOpenLog() {
    LOG_SetFileName("Mervane.log");
    LOG_Open(LOG_DEBUGGER);
    return true;
}

bool m_appStartTracker() {
    MEM_Startup();
    return true;
}

bool m_appStartClock() {
    CLK_Startup();
    return true;
}

bool m_appStartGraphics() {
    if (!PL_OpenDisplay()) {
        LOG_Write(LOG_ERROR | LOG_FILE, "opening the display failed\n");
        return false;
    }
    m_window = PL_CreateWindow(kTitle, 0, 0, kBackBufferWidth, kBackBufferHeight, PL_WINDOW_CENTRED, APP_WindowProc);
    if (!m_window) {
        LOG_Write(LOG_ERROR | LOG_FILE, "creating window failed\n");
        return false;
    }
    if (!PL_CreateDevice(m_window, kBackBufferWidth, kBackBufferHeight, true)) {
        LOG_Write(LOG_ERROR | LOG_FILE, "creating Direct3D device failed\n");
        return false;
    }
    return true;
}

bool m_appRaisePriority() {
    PL_RaisePriority();
    return true;
}

bool m_appStartInput() {
    LOG_SetOwnerWindow(m_window);
    IN_Startup(m_window);
    return true;
}

bool m_appBringToFront() {
    if (!PL_IsForeground(m_window)) PL_SetForeground(m_window);
    return true;
}

bool m_appReportStarted() {
    LOG_Write(LOG_MESSAGE | LOG_FILE, "startup complete\n");
    return true;
}

const StartupStep kStartup[] = {
    {"instance lock", m_appTakeInstanceLock},
    {"log", m_appOpenLog},
    {"allocation tracker", m_appStartTracker},
    {"clock", m_appStartClock},
    {"graphics", m_appStartGraphics},
    {"priority", m_appRaisePriority},
    {"input", m_appStartInput},
    {"foreground", m_appBringToFront},
    {"foreground again", m_appBringToFront},
    {"startup complete", m_appReportStarted},
};

void m_appStopClock(int32_t) { CLK_Shutdown(); }

void m_appStopGraphics(int32_t) {
    PL_DestroyDevice();
    PL_DestroyWindow(m_window);
    m_window = nullptr;
    PL_CloseDisplay();
}

void m_appStopInput(int32_t) { IN_Shutdown(); }
void m_appClearRunning(int32_t) { m_running = false; }
void m_appReportLeaks(int32_t) { MEM_Shutdown(); }
void m_appReportShutdown(int32_t) { LOG_Write(LOG_MESSAGE | LOG_FILE, "shutdown complete\n"); }
void m_appCloseLog(int32_t) { LOG_Close(); }
void m_appReleaseInstanceLock(int32_t) { PL_ReleaseInstanceLock(); }

const ShutdownStep kShutdown[] = {
    {"clock", m_appStopClock},
    {"graphics", m_appStopGraphics},
    {"input", m_appStopInput},
    {"running", m_appClearRunning},
    {"leak report", m_appReportLeaks},
    {"shutdown complete", m_appReportShutdown},
    {"log", m_appCloseLog},
    {"instance lock", m_appReleaseInstanceLock},
};

// Between frames (a window move, a paint while in the background) the picture is redrawn at once.
void m_appDrawFrameNow() {
    PL_BeginScene();
    PL_EndScene();
    PL_Present();
}

// A closed window or a failed event system can never bring the game to the front again.
bool m_appWaitEnds() { return !m_running || PL_IsForeground(m_window); }

void m_appPumpMessages() {
    PL_Message message;
    if (!PL_IsForeground(m_window)) {
        // Nothing is drawn and no game time passes while the game is away.
        while (!m_appWaitEnds()) {
            if (!PL_WaitMessage(message)) {
                LOG_Write(LOG_ERROR | LOG_FILE, "waiting for a message failed\n");
                m_running = false;
                break;
            }
            PL_DispatchMessage(message);
        }
    }
    if (PL_PeekMessage(message)) PL_DispatchMessage(message);
}
}  // namespace

int32_t APP_Startup() {
    m_running = true;
    for (const StartupStep& step : kStartup) {
        if (m_observer) m_observer(step.name);
        if (!step.run()) return RESULT_FAILED;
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

void APP_Run() {
    while (m_running) {
        m_appPumpMessages();
        PL_Present();
        PL_BeginScene();
        PL_Clear(0xFF000000);
        PL_EndScene();
    }
}

int APP_Main() {
    if (APP_Startup() != RESULT_OK) return APP_Shutdown(RESULT_FAILED);
    APP_Run();
    APP_Shutdown(RESULT_OK);
    return 2;
}

PL_Result APP_WindowProc(uint32_t id, PL_WParam wParam, PL_LParam lParam) {
    switch (id) {
        case WM_MOVE:
            if (!PL_IsFullScreen(m_window) && m_running) m_appDrawFrameNow();
            break;
        case WM_PAINT:
            if (!PL_IsFullScreen(m_window) && !PL_IsForeground(m_window) && m_running) m_appDrawFrameNow();
            break;
        case WM_CLOSE: m_running = false; break;
        case WM_SYSKEYDOWN: return 0;  // Alt, F10 and Alt+F4 do nothing
        default: IN_HandleMessage(id, wParam, lParam); break;
    }
    return PL_DefWindowProc(id, wParam, lParam);
}

bool APP_IsRunning() { return m_running; }
void APP_RequestStop() { m_running = false; }
PL_Window* APP_GetWindow() { return m_window; }
void APP_SetStepObserver(APP_StepObserver observer) { m_observer = observer; }
