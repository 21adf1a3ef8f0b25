#include "core/Clock.h"

#include <atomic>

#include "core/Log.h"
#include "platform/PL_System.h"

namespace {
std::atomic<uint32_t> m_ticks{0};
uint32_t m_base = 0;
bool m_running = false;
uint32_t m_eventId = 0;
uint32_t m_resolution = 1;

// Runs on the timer thread: the count is the base plus the whole milliseconds since start.
void m_clkTick(uint32_t elapsedMs) { m_ticks.store(m_base + elapsedMs, std::memory_order_relaxed); }
}  // namespace

void CLK_Startup() {
    if (m_running) return;
    m_base = m_ticks.load(std::memory_order_relaxed);
    uint32_t id = PL_StartPeriodicTimer(1, m_clkTick);
    if (id == 0) {
        LOG_Write(LOG_ERROR | LOG_FILE, "seting timer event failed\n");
        return;
    }
    m_eventId = id;
    m_resolution = 1;
    m_running = true;
}

void CLK_Shutdown() {
    if (!m_running) return;
    m_running = false;
    if (m_eventId != 0) PL_StopPeriodicTimer(m_eventId);
    m_eventId = 0;
}

uint32_t CLK_GetTicks() { return m_ticks.load(std::memory_order_relaxed); }
uint32_t CLK_GetResolution() { return m_resolution; }
bool CLK_IsRunning() { return m_running; }
void CLK_SetTicks(uint32_t ticks) { m_ticks.store(ticks, std::memory_order_relaxed); }
void CLK_AdvanceTicks(uint32_t ticks) { m_ticks.fetch_add(ticks, std::memory_order_relaxed); }

void TM_SetDuration(Timer& timer, uint32_t ticks) { timer.duration = ticks; }

void TM_Start(Timer& timer) {
    if (timer.state == TIMER_PAUSED) return;
    timer.start = CLK_GetTicks();
    timer.state = TIMER_RUNNING;
}

bool TM_HasExpired(const Timer& timer) {
    if (timer.state == TIMER_PAUSED || timer.state == TIMER_STOPPED) return false;
    return timer.start + timer.duration < CLK_GetTicks();
}

void TM_Pause(Timer& timer) {
    timer.elapsed = CLK_GetTicks() - timer.start;
    timer.state = TIMER_PAUSED;
}

void TM_Resume(Timer& timer) {
    timer.start = CLK_GetTicks() - timer.elapsed;
    timer.state = TIMER_RUNNING;
}

void TM_Stop(Timer& timer) { timer.state = TIMER_STOPPED; }
