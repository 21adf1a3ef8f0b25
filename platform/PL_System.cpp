#include "platform/PL_System.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/PL_BoxText.h"
#include "platform/PL_Signals.h"
#include "platform/PL_SystemAccess.h"
#include "platform/PL_Window.h"

namespace {
std::string g_boxText;
std::string g_boxCaption;
int g_boxCount = 0;
bool g_boxRecordOnly = false;

bool g_stopwatchRefused = false;
}  // namespace

void PL_MessageBox(PL_Window* owner, const char* text, const char* caption) {
    g_boxText = text ? text : "";
    g_boxCaption = caption ? caption : "";
    ++g_boxCount;
    if (g_boxRecordOnly || !PL_BeginBoxWait()) return;
    const char* shown = caption ? caption : "Mervane";
    const std::string fitted = PL_FitBoxText(g_boxText);
    const bool refused = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, shown, fitted.c_str(),
                                                  PL_GetSdlWindow(owner)) != 0;
    if (!PL_EndBoxWait() && refused) std::fprintf(stderr, "%s: %s\n", shown, g_boxText.c_str());
}

const char* PL_GetLastMessageBoxText() { return g_boxText.c_str(); }
const char* PL_GetLastMessageBoxCaption() { return g_boxCaption.c_str(); }
int PL_GetMessageBoxCount() { return g_boxCount; }
void PL_SetMessageBoxRecordOnly(bool recordOnly) { g_boxRecordOnly = recordOnly; }

void PL_Sleep(uint32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

namespace {
int64_t m_plMonotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

bool PL_StartStopwatch(PL_Stopwatch& watch) {
    if (g_stopwatchRefused) return false;
    watch.startNs = m_plMonotonicNs();
    return true;
}

uint64_t PL_GetStopwatchMs(const PL_Stopwatch& watch) {
    const int64_t elapsed = m_plMonotonicNs() - watch.startNs;
    return elapsed > 0 ? uint64_t(elapsed) / 1000000u : 0;
}

void PL_SetStopwatchRefused(bool refused) { g_stopwatchRefused = refused; }
