#pragma once
// The millisecond tick count and the Timer countdown every animation and game clock uses.
#include <cstdint>

void CLK_Startup();
void CLK_Shutdown();
uint32_t CLK_GetTicks();
uint32_t CLK_GetResolution();
bool CLK_IsRunning();
// Hand-driven time for tests and tools; a running clock counts on from there.
void CLK_SetTicks(uint32_t ticks);
void CLK_AdvanceTicks(uint32_t ticks);

// Ticks until something is due on the clock: 0 now, CLK_NOTHING_DUE when nothing is.
const uint32_t CLK_NOTHING_DUE = 0xFFFFFFFFu;

enum TimerState : uint32_t { TIMER_IDLE = 0, TIMER_RUNNING = 1, TIMER_PAUSED = 2, TIMER_STOPPED = 3 };

struct Timer {
    uint32_t start;
    uint32_t duration;
    uint32_t elapsed;
    TimerState state;
};

void TM_SetDuration(Timer& timer, uint32_t ticks);
void TM_Start(Timer& timer);
bool TM_HasExpired(const Timer& timer);
// Ticks until TM_HasExpired turns true (0 once it is); CLK_NOTHING_DUE while paused or stopped.
uint32_t TM_GetTicksLeft(const Timer& timer);
void TM_Pause(Timer& timer);
void TM_Resume(Timer& timer);
void TM_Stop(Timer& timer);
