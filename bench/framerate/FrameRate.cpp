// Runs the game's real start-up and main loop for a few seconds on the current
// display and prints how many frames it presented per second.
// Usage: bench_framerate [seconds]   (run it in a scratch folder: it writes Mervane.log there)
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/App.h"
#include "core/Result.h"
#include "platform/PL_Device.h"

int main(int argc, char** argv) {
    int seconds = argc > 1 ? std::atoi(argv[1]) : 5;
    if (seconds <= 0) seconds = 5;
    if (APP_Startup() != RESULT_OK) {
        APP_Shutdown(RESULT_FAILED);
        std::fprintf(stderr, "start-up failed\n");
        return 1;
    }
    // A termination request reaches the loop as a close request, like the close box.
    std::thread stopper([seconds] {
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        std::raise(SIGTERM);
    });
    auto start = std::chrono::steady_clock::now();
    uint32_t first = PL_GetPresentCount();
    APP_Run();
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    uint32_t frames = PL_GetPresentCount() - first;
    std::printf("presents: %u in %.2f s = %.1f frames/s (refresh rate %u Hz, device pacing itself: %s)\n", frames,
                elapsed, frames / elapsed, PL_GetDeviceRefreshRate(), PL_IsPacing() ? "yes" : "no");
    stopper.join();
    APP_Shutdown(RESULT_OK);
    return 0;
}
