// Started before main: every 100 ms, when descriptor 3 is open, one line
// "<ms since start> <presents> <draw calls> <process CPU µs>". The counters
// are read from this thread without a lock; for a measurement that is enough.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/PL_Device.h"
#include "platform/PL_Draw.h"

namespace {

struct Sampler {
    Sampler() {
        if (fcntl(3, F_GETFD) == -1) return;
        std::thread([] {
            const auto start = std::chrono::steady_clock::now();
            for (;;) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                timespec cpu;
                clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
                long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - start)
                                   .count();
                dprintf(3, "%lld %u %u %lld\n", ms, PL_GetPresentCount(), PL_GetDrawCallCount(),
                        (long long)cpu.tv_sec * 1000000 + cpu.tv_nsec / 1000);
            }
        }).detach();
    }
};
Sampler g_sampler;

}  // namespace
