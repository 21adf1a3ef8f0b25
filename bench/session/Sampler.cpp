// Started before main. Every 100 ms, when descriptor 3 is open, one line
// "<ms since start> <presents> <draw calls> <process CPU µs>". The counters
// are read from this thread without a lock; for a measurement that is enough.
// When descriptor 4 is open, the start-up is written there as it happens, up
// to the first picture, in lines "<what> <CLOCK_MONOTONIC µs> [...]": each
// start-up step as it begins, the display connection and the context creation
// with their lengths, the first two presents, and at the second the time spent
// decoding pictures, waiting for pictures decoded ahead and uploading textures.
// Those calls are timed through the platform's call watcher (platform/PL_Watch.h).
#include <fcntl.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "app/App.h"
#include "platform/PL_Device.h"
#include "platform/PL_Draw.h"
#include "platform/PL_Watch.h"

namespace {

const int kSamples = 3, kStartup = 4;

long long NowUs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000 + t.tv_nsec / 1000;
}

struct Spent {
    std::atomic<long long> us{0};
    std::atomic<long long> calls{0};
    void add(long long from) {
        us += NowUs() - from;
        ++calls;
    }
    void write(const char* what, long long now) const {
        dprintf(kStartup, "%s %lld %lld %lld\n", what, now, us.load(), calls.load());
    }
};
Spent g_decodeMain, g_decodeOther, g_decodeForTexture, g_textureFromPng, g_texture, g_sent, g_waitDecoded;
bool g_startupOpen = false;
int g_presents = 0;
pthread_t g_mainThread;
thread_local bool t_inTextureFromPng = false;

void Step(const char* step) {
    if (g_presents < 2) dprintf(kStartup, "step %lld %s\n", NowUs(), step);
}

void Watch(PL_WatchedCall call, bool ended);

struct Sampler {
    Sampler() {
        g_mainThread = pthread_self();
        g_startupOpen = fcntl(kStartup, F_GETFD) != -1;
        if (g_startupOpen) {
            APP_SetStepObserver(Step);
            PL_SetCallWatcher(Watch);
        }
        if (fcntl(kSamples, F_GETFD) == -1) return;
        std::thread([] {
            pthread_setname_np(pthread_self(), "mv-sampler");
            const auto start = std::chrono::steady_clock::now();
            for (;;) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                timespec cpu;
                clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
                long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                                     start)
                                   .count();
                dprintf(kSamples, "%lld %u %u %lld\n", ms, PL_GetPresentCount(), PL_GetDrawCallCount(),
                        (long long)cpu.tv_sec * 1000000 + cpu.tv_nsec / 1000);
            }
        }).detach();
    }
};
Sampler g_sampler;

// A call that took place between from and now, as one line.
void Span(const char* what, long long from) {
    if (g_startupOpen && g_presents < 2) dprintf(kStartup, "%s %lld %lld 1\n", what, from, NowUs() - from);
}

// The loop presents before it draws, so the first picture is the second present.
void Presented() {
    if (!g_startupOpen || g_presents >= 2) return;
    const long long now = NowUs();
    if (++g_presents == 2) {
        g_decodeMain.write("decode-main", now);
        g_decodeOther.write("decode-other", now);
        g_waitDecoded.write("wait-decoded", now);
        // Uploading: every texture made from pixels, less the decoding inside those made from PNG
        // bytes, and sending texels at the first draw.
        dprintf(kStartup, "upload %lld %lld %lld\n", now,
                g_texture.us.load() + g_textureFromPng.us.load() - g_decodeForTexture.us.load() + g_sent.us.load(),
                g_texture.calls.load() + g_textureFromPng.calls.load());
    }
    dprintf(kStartup, "present-%d %lld\n", g_presents, now);
}

// Spans of the watched calls, by thread; a call begun inside another of the same thread
// (a texture made inside one made from PNG bytes) belongs to the outer one.
thread_local long long t_began[PL_CALL_PRESENT + 1];

void Watch(PL_WatchedCall call, bool ended) {
    if (!ended) {
        t_began[call] = NowUs();
        if (call == PL_CALL_TEXTURE_FROM_PNG) t_inTextureFromPng = true;
        return;
    }
    const long long from = t_began[call];
    switch (call) {
        case PL_CALL_DECODE_PNG:
            (pthread_equal(pthread_self(), g_mainThread) ? g_decodeMain : g_decodeOther).add(from);
            if (t_inTextureFromPng) g_decodeForTexture.add(from);
            break;
        case PL_CALL_TEXTURE_FROM_PNG:
            t_inTextureFromPng = false;
            g_textureFromPng.add(from);
            break;
        case PL_CALL_TEXTURE:
            if (!t_inTextureFromPng) g_texture.add(from);
            break;
        case PL_CALL_SEND_TEXELS: g_sent.add(from); break;
        case PL_CALL_TAKE_DECODED_PNG: g_waitDecoded.add(from); break;
        case PL_CALL_OPEN_DISPLAY: Span("display", from); break;
        case PL_CALL_CREATE_DEVICE: Span("context", from); break;
        case PL_CALL_PRESENT: Presented(); break;
    }
}

}  // namespace
