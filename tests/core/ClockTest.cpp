/*
 * Drives timers and the clock through tick counts set by hand, so each expiry can be checked at
 * its exact boundary. A timer test places the clock with CLK_SetTicks, acts on a Timer and moves
 * the clock on; the clock tests start and stop the tick source itself. The tick count is shared by
 * the whole process and outlives a test, so each test sets it before relying on it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "LogCapture.h"
#include "core/Clock.h"
#include "platform/PL_System.h"
#include "platform/PL_SystemAccess.h"
#include "tests/support/TestDir.h"

namespace {

// The clock is set before TM_Start, since the timer takes its start from the current tick. It
// stays at that tick, so the caller has to move it on.
Timer startedAt(uint32_t tick, uint32_t duration) {
    Timer t{};
    CLK_SetTicks(tick);
    TM_SetDuration(t, duration);
    TM_Start(t);
    return t;
}

TEST(Timer, ExpiresOnlyOnceNowIsPastStartPlusDuration) {
    // The limit itself still counts as running: 1000 + 3000 gives 4000, and expiry shows at 4001.
    // In the row that wraps, the sum becomes 0x100, which 0xFFFFFF80 already exceeds.
    struct Case {
        uint32_t start, duration, now;
        bool expired;
    } cases[] = {
        {1000, 3000, 4000, false},
        {1000, 3000, 4001, true},
        {0, 0, 0, false},
        {0, 0, 1, true},
        // start + duration wraps past 2^32: the unsigned comparison sees a small number.
        {0xFFFFFF00u, 0x200, 0xFFFFFF80u, true},
        {0xFFFFFF00u, 0x80, 0xFFFFFF80u, false},
        {0xFFFFFF00u, 0x80, 0xFFFFFF81u, true},
    };
    for (const Case& c : cases) {
        Timer t = startedAt(c.start, c.duration);
        CLK_SetTicks(c.now);
        EXPECT_EQ(TM_HasExpired(t), c.expired) << c.start << " + " << c.duration << " at " << c.now;
    }
}

TEST(Timer, TicksLeftRunOutAtTheTickItExpires) {
    Timer t = startedAt(1000, 3000);
    // The distance runs to the first expired tick, not to the end of the duration: at 1000 it is
    // 3001, at 4000 it is 1, and from 4001 on it is 0.
    for (uint32_t now : {1000u, 3999u, 4000u, 4001u, 9000u}) {
        CLK_SetTicks(now);
        const uint32_t left = TM_GetTicksLeft(t);
        EXPECT_EQ(left == 0, TM_HasExpired(t)) << now;
        if (left) {
            CLK_SetTicks(now + left);
            EXPECT_TRUE(TM_HasExpired(t)) << now;
            CLK_SetTicks(now + left - 1);
            EXPECT_FALSE(TM_HasExpired(t)) << now;
        }
    }
    // The timer has long expired by now, at tick 9000, yet once paused or stopped it must answer
    // that nothing is due.
    TM_Pause(t);
    EXPECT_EQ(TM_GetTicksLeft(t), CLK_NOTHING_DUE);
    TM_Stop(t);
    EXPECT_EQ(TM_GetTicksLeft(t), CLK_NOTHING_DUE);
}

TEST(Timer, NeverStartedBehavesAsStartedAtZero) {
    Timer t{};
    TM_SetDuration(t, 33);
    CLK_SetTicks(33);
    EXPECT_FALSE(TM_HasExpired(t));
    CLK_SetTicks(34);
    EXPECT_TRUE(TM_HasExpired(t));
}

TEST(Timer, PauseKeepsTheRemainingTimeAndIgnoresStart) {
    Timer t = startedAt(10000, 1000);
    CLK_SetTicks(10400);
    TM_Pause(t);
    CLK_SetTicks(20000);
    TM_Start(t);  // ignored while paused
    EXPECT_EQ(t.state, TIMER_PAUSED);
    EXPECT_EQ(t.start, 10000u);
    EXPECT_EQ(t.elapsed, 400u);
    EXPECT_FALSE(TM_HasExpired(t));
    CLK_SetTicks(15400);
    TM_Resume(t);
    // 400 of the 1000 ticks were used before the pause, so 600 remain from the resume at 15400 and
    // the timer expires past 16000.
    CLK_SetTicks(15400 + 600);
    EXPECT_FALSE(TM_HasExpired(t));
    CLK_SetTicks(15400 + 601);
    EXPECT_TRUE(TM_HasExpired(t));
}

TEST(Timer, StopSilencesAndStartBeginsAFreshRunOfTheKeptDuration) {
    Timer t = startedAt(500, 100);
    TM_Stop(t);
    CLK_SetTicks(5000);
    EXPECT_FALSE(TM_HasExpired(t));
    EXPECT_EQ(t.start, 500u);
    // The new run takes its start from tick 5000 and the duration of 100 kept from before, so it
    // ends past 5100.
    TM_Start(t);
    EXPECT_EQ(t.state, TIMER_RUNNING);
    CLK_SetTicks(5100);
    EXPECT_FALSE(TM_HasExpired(t));
    CLK_SetTicks(5101);
    EXPECT_TRUE(TM_HasExpired(t));
}

TEST(Clock, ARefusedTickSourceIsLoggedAndLeavesTheCountAlone) {
    TestDir dir;
    CLK_SetTicks(77);
    PL_SetStopwatchRefused(true);
    {
        // The inner scope closes the log before the file is read below.
        LogCapture log;
        CLK_Startup();
        EXPECT_FALSE(CLK_IsRunning());
        CLK_Shutdown();  // not running: nothing to stop
    }
    // The refusal is a process-wide switch and must be off again before another test starts the
    // clock.
    PL_SetStopwatchRefused(false);
    EXPECT_EQ(LOG_Body(dir.read("Test.log")), "ERROR seting timer event failed\n");
    EXPECT_EQ(CLK_GetTicks(), 77u);
}

TEST(Clock, StartingTwiceKeepsOneTickSourceAndTheCountSurvivesShutdown) {
    TestDir dir;
    CLK_SetTicks(1000);
    {
        LogCapture log;
        CLK_Startup();
        ASSERT_TRUE(CLK_IsRunning());
        // A second periodic timer would be refused and logged; the second start must not ask.
        CLK_Startup();
        EXPECT_TRUE(CLK_IsRunning());
        EXPECT_EQ(CLK_GetResolution(), 1u);
        CLK_Shutdown();
        EXPECT_FALSE(CLK_IsRunning());
    }
    EXPECT_EQ(LOG_Body(dir.read("Test.log")), "");
    // The thread counts on from where the clock stood and keeps its last value.
    uint32_t last = CLK_GetTicks();
    EXPECT_GE(last, 1000u);
    EXPECT_EQ(CLK_GetTicks(), last);
}

// Linux lists one entry per thread of the process in this folder.
size_t ThreadCount() {
    return size_t(
        std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator()));
}

TEST(Clock, ARunningClockWakesNoThreadAndCountsOnFromASetValueThroughTheWrap) {
    CLK_SetTicks(0);
    const size_t threads = ThreadCount();
    CLK_Startup();
    ASSERT_TRUE(CLK_IsRunning());
    EXPECT_EQ(ThreadCount(), threads);
    CLK_SetTicks(0xFFFFFFF0u);
    CLK_AdvanceTicks(0x20);
    // Only the time the test itself takes lies between: far less than a minute.
    uint32_t counted = CLK_GetTicks() - 0x10u;
    EXPECT_LT(counted, 60000u);
    CLK_Shutdown();
    uint32_t stopped = CLK_GetTicks();
    EXPECT_LT(stopped - 0x10u, 60000u);
    EXPECT_GE(stopped - 0x10u, counted);
    EXPECT_EQ(CLK_GetTicks(), stopped);
}

}  // namespace
