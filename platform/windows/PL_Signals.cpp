#include "platform/PL_Signals.h"

#include <windows.h>

#include <thread>

#include "platform/PL_EndRequest.h"

// The end of a session reaches a program as messages to its top-level windows
// (WM_QUERYENDSESSION, then WM_ENDSESSION) and, with a console, as a control event.
// Either is an end request as a signal is on Linux. The system ends the process once
// the message or the event has been answered, so the answer waits until the game's
// own shut-down (its saving included) has ended the process.
namespace {
bool m_caught = false;
DWORD m_mainThread = 0;

// Waits for the game's shut-down, which ends the process; a second request is not waited on.
void m_plAwaitShutdown() {
    if (!PL_RequestEnd()) ExitProcess(1);
    Sleep(INFINITE);
}

BOOL WINAPI m_plOnConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            // The console waits for nobody here: the request alone is enough.
            if (!PL_RequestEnd()) ExitProcess(1);
            return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT: m_plAwaitShutdown(); return TRUE;
        default: return FALSE;
    }
}

LRESULT CALLBACK m_plSessionWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_QUERYENDSESSION: return TRUE;
        case WM_ENDSESSION:
            if (wParam) m_plAwaitShutdown();
            return 0;
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

// A hidden top-level window of its own thread hears the session's end even while the
// game's thread is busy or waits in a box.
// The window is made before the game goes on: the system's libraries that making it loads are
// then not loaded by two threads at once (Wine was seen to lock up when a box came meanwhile).
void m_plWatchSession(HANDLE ready) {
    WNDCLASSW type{};
    type.lpfnWndProc = m_plSessionWindowProc;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = L"MervaneSessionWatch";
    const bool made = RegisterClassW(&type) && CreateWindowExW(0, type.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 0, 0,
                                                               nullptr, nullptr, type.hInstance, nullptr);
    SetEvent(ready);
    if (!made) return;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
}

}  // namespace

void PL_CatchEndSignals() {
    if (m_caught) return;
    m_caught = true;
    m_mainThread = GetCurrentThreadId();
    SetConsoleCtrlHandler(m_plOnConsoleEvent, TRUE);
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!ready) return;
    std::thread(m_plWatchSession, ready).detach();
    WaitForSingleObject(ready, INFINITE);
    CloseHandle(ready);
}

void PL_NoteBoxShown(bool) {}

// A modal box's loop ends at the thread's quit message, as every modal loop of the system does.
void PL_TakeAwayBox() {
    if (m_mainThread) PostThreadMessageW(m_mainThread, WM_QUIT, 0, 0);
}
