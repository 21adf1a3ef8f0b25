/*
 * Keeps one process-wide millisecond count and measures Timers against it. The count is held from
 * CLK_Shutdown to the next CLK_Startup, so time does not jump over a stop. Timers store ticks read
 * from CLK_GetTicks and change nothing by themselves: their holder has to poll them.
 */
#include "core/Clock.h"

#include "core/Log.h"
#include "platform/PL_System.h"

namespace {
// While running the count is the base plus the whole milliseconds since start,
// read when asked; while stopped it stands still at held.
uint32_t m_held = 0;
uint32_t m_base = 0;
PL_Stopwatch m_watch{};
bool m_running = false;
uint32_t m_resolution = 1;

uint32_t m_clkSinceStart() { return static_cast<uint32_t>(PL_GetStopwatchMs(m_watch)); }
}  // namespace

void CLK_Startup() {
    if (m_running) return;
    if (!PL_StartStopwatch(m_watch)) {
        LOG_Write(LOG_ERROR | LOG_FILE, "seting timer event failed\n");
        return;
    }
    m_base = m_held;
    m_resolution = 1;
    m_running = true;
}

void CLK_Shutdown() {
    if (!m_running) return;
    m_held = m_base + m_clkSinceStart();
    m_running = false;
}

uint32_t CLK_GetTicks() { return m_running ? m_base + m_clkSinceStart() : m_held; }
uint32_t CLK_GetResolution() { return m_resolution; }
bool CLK_IsRunning() { return m_running; }

// A running clock counts on from the value set.
void CLK_SetTicks(uint32_t ticks) {
    // Unsigned wrap makes this work: setting 100 after 250 ms gives a base of -150 modulo 2^32,
    // and adding 250 reads 100.
    if (m_running) m_base = ticks - m_clkSinceStart();
    else m_held = ticks;
}

void CLK_AdvanceTicks(uint32_t ticks) {
    if (m_running) m_base += ticks;
    else m_held += ticks;
}

void TM_SetDuration(Timer& timer, uint32_t ticks) { timer.duration = ticks; }

void TM_Start(Timer& timer) {
    // A paused timer has to go through TM_Resume or TM_Stop first.
    if (timer.state == TIMER_PAUSED) return;
    timer.start = CLK_GetTicks();
    timer.state = TIMER_RUNNING;
}

bool TM_HasExpired(const Timer& timer) {
    if (timer.state == TIMER_PAUSED || timer.state == TIMER_STOPPED) return false;
    // The end tick itself has not expired: start 100 with duration 50 turns true at 151.
    return timer.start + timer.duration < CLK_GetTicks();
}

uint32_t TM_GetTicksLeft(const Timer& timer) {
    if (timer.state == TIMER_PAUSED || timer.state == TIMER_STOPPED) return CLK_NOTHING_DUE;
    const uint32_t now = CLK_GetTicks(), end = timer.start + timer.duration;
    return end < now ? 0 : end - now + 1;
}

void TM_Pause(Timer& timer) {
    timer.elapsed = CLK_GetTicks() - timer.start;
    timer.state = TIMER_PAUSED;
}

void TM_Resume(Timer& timer) {
    // Moves start so paused time does not count: 30 elapsed at tick 500 gives start 470.
    timer.start = CLK_GetTicks() - timer.elapsed;
    timer.state = TIMER_RUNNING;
}

void TM_Stop(Timer& timer) { timer.state = TIMER_STOPPED; }
