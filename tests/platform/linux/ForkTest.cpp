// Only the box's own child is made into the box's helper; a fork by any other code (a library
// starting a helper of its own) is left alone.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "platform/PL_Signals.h"

namespace {
// In the child: bit 0 the close-on-exec descriptor is still open, bit 1 the end signals are still
// blocked, bit 2 no death signal was asked for. 8 when the fork failed.
int ForkAndLook(int descriptor) {
    const pid_t child = fork();
    if (child < 0) return 8;
    if (child == 0) {
        sigset_t mask;
        sigprocmask(SIG_BLOCK, nullptr, &mask);
        int deathSignal = -1;
        prctl(PR_GET_PDEATHSIG, &deathSignal);
        _exit((fcntl(descriptor, F_GETFD) != -1 ? 1 : 0) | (sigismember(&mask, SIGTERM) == 1 ? 2 : 0) |
              (deathSignal == 0 ? 4 : 0));
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 8;
    return WEXITSTATUS(status);
}

TEST(Fork, OnlyTheBoxsOwnChildIsMadeItsHelper) {
    PL_CatchEndSignals();
    const int descriptor = open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    EXPECT_EQ(ForkAndLook(descriptor), 1 | 2 | 4) << "a fork by other code, no box up";

    ASSERT_TRUE(PL_BeginBoxWait());
    int otherThread = -1;
    std::thread([&] { otherThread = ForkAndLook(descriptor); }).join();
    EXPECT_EQ(otherThread, 1 | 2 | 4) << "a fork by another thread while the box is up";
    EXPECT_EQ(ForkAndLook(descriptor), 0) << "the box's own: no files, signals as any program, dies with the game";
    PL_EndBoxWait();

    EXPECT_EQ(ForkAndLook(descriptor), 1 | 2 | 4) << "after the box";
    close(descriptor);
}
}  // namespace
