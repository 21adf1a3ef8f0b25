// Started before main. Every 100 ms, when descriptor 3 is open, one line
// "<ms since start> <presents> <draw calls> <process CPU µs>". The counters
// are read from this thread without a lock; for a measurement that is enough.
// When descriptor 4 is open, the start-up is written there as it happens, up
// to the first picture, in lines "<what> <CLOCK_MONOTONIC µs> [...]": each
// start-up step as it begins, the display connection and the context creation
// with their lengths, the first two presents, and at the second the time spent
// decoding pictures, waiting for pictures decoded ahead and uploading textures.
// Those calls are timed by having the linker route them through the wrappers
// below (see CMakeLists.txt).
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
#include "platform/PL_Image.h"
#include "platform/PL_Texture.h"

struct PL_Window;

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

struct Sampler {
    Sampler() {
        g_mainThread = pthread_self();
        g_startupOpen = fcntl(kStartup, F_GETFD) != -1;
        if (g_startupOpen) APP_SetStepObserver(Step);
        if (fcntl(kSamples, F_GETFD) == -1) return;
        std::thread([] {
            pthread_setname_np(pthread_self(), "mv-sampler");
            const auto start = std::chrono::steady_clock::now();
            for (;;) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                timespec cpu;
                clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
                long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - start)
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

}  // namespace

// The wrapped functions, by their linker names. A function a build does not
// have is declared weak, so the same sampler measures older builds too.
extern "C" {
bool __real__Z12PL_DecodePngPKhmR8PL_ImagePPKc(const uint8_t*, size_t, PL_Image&, const char**);
bool __wrap__Z12PL_DecodePngPKhmR8PL_ImagePPKc(const uint8_t* bytes, size_t size, PL_Image& image,
                                               const char** error) {
    const long long from = NowUs();
    bool ok = __real__Z12PL_DecodePngPKhmR8PL_ImagePPKc(bytes, size, image, error);
    (pthread_equal(pthread_self(), g_mainThread) ? g_decodeMain : g_decodeOther).add(from);
    if (t_inTextureFromPng) g_decodeForTexture.add(from);
    return ok;
}

PL_Texture* __real__Z23PL_CreateTextureFromPngPKhmjj7PL_PoolPPKc(const uint8_t*, size_t, uint32_t, uint32_t, PL_Pool,
                                                                const char**);
PL_Texture* __wrap__Z23PL_CreateTextureFromPngPKhmjj7PL_PoolPPKc(const uint8_t* bytes, size_t size, uint32_t width,
                                                                uint32_t height, PL_Pool pool, const char** error) {
    const long long from = NowUs();
    t_inTextureFromPng = true;
    PL_Texture* texture =
        __real__Z23PL_CreateTextureFromPngPKhmjj7PL_PoolPPKc(bytes, size, width, height, pool, error);
    t_inTextureFromPng = false;
    g_textureFromPng.add(from);
    return texture;
}

PL_Texture* __real__Z16PL_CreateTextureR8PL_Imagejj7PL_Pool(PL_Image&, uint32_t, uint32_t, PL_Pool);
PL_Texture* __wrap__Z16PL_CreateTextureR8PL_Imagejj7PL_Pool(PL_Image& image, uint32_t width, uint32_t height,
                                                            PL_Pool pool) {
    const long long from = NowUs();
    PL_Texture* texture = __real__Z16PL_CreateTextureR8PL_Imagejj7PL_Pool(image, width, height, pool);
    g_texture.add(from);
    return texture;
}

// The texels go to the device when a texture is first drawn.
uint32_t __real__Z17PL_GetTextureNameP10PL_Texture(PL_Texture*);
uint32_t __wrap__Z17PL_GetTextureNameP10PL_Texture(PL_Texture* texture) {
    const long long from = NowUs();
    uint32_t name = __real__Z17PL_GetTextureNameP10PL_Texture(texture);
    g_sent.add(from);
    return name;
}

bool __real__Z17PL_TakeDecodedPngjR8PL_ImagePPKc(uint32_t, PL_Image&, const char**) __attribute__((weak));
bool __wrap__Z17PL_TakeDecodedPngjR8PL_ImagePPKc(uint32_t job, PL_Image& image, const char** error) {
    const long long from = NowUs();
    bool ok = __real__Z17PL_TakeDecodedPngjR8PL_ImagePPKc(job, image, error);
    g_waitDecoded.add(from);
    return ok;
}

bool __real__Z14PL_OpenDisplayv();
bool __wrap__Z14PL_OpenDisplayv() {
    const long long from = NowUs();
    bool ok = __real__Z14PL_OpenDisplayv();
    Span("display", from);
    return ok;
}

bool __real__Z15PL_CreateDeviceP9PL_Windowiib(PL_Window*, int32_t, int32_t, bool);
bool __wrap__Z15PL_CreateDeviceP9PL_Windowiib(PL_Window* window, int32_t width, int32_t height, bool windowed) {
    const long long from = NowUs();
    bool ok = __real__Z15PL_CreateDeviceP9PL_Windowiib(window, width, height, windowed);
    Span("context", from);
    return ok;
}

bool __real__Z10PL_Presentv();
bool __wrap__Z10PL_Presentv() {
    bool ok = __real__Z10PL_Presentv();
    // The loop presents before it draws, so the first picture is the second present.
    if (g_startupOpen && g_presents < 2) {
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
    return ok;
}
}
