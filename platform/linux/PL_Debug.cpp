// The debugger output on Linux: standard error, kept to what the player must see
// unless every line was asked for.
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>

#include "platform/PL_System.h"

namespace {
bool g_notesShown = true;

// ALSA's error handler: void (const char* file, int line, const char* function, int err, const char* fmt, ...).
typedef void (*AlsaErrorHandler)(const char*, int, const char*, int, const char*, ...);
typedef int (*AlsaSetErrorHandler)(AlsaErrorHandler);

void m_plAlsaLine(const char* file, int line, const char* function, int, const char* format, ...) {
    if (!g_notesShown) return;
    char text[512];
    int at = std::snprintf(text, sizeof text, "ALSA %s:%d (%s): ", file ? file : "?", line, function ? function : "?");
    if (at < 0 || at >= int(sizeof text) - 2) at = 0;
    va_list args;
    va_start(args, format);
    std::vsnprintf(text + at, sizeof text - at - 1, format ? format : "", args);
    va_end(args);
    PL_DebugOutput(text, false);
    PL_DebugOutput("\n", false);
}
}  // namespace

void PL_DebugOutput(const char* text, bool problem) {
    if (!problem && !g_notesShown) return;
    std::fputs(text, stderr);
    std::fflush(stderr);
}

void PL_ShowDebugNotes(bool shown) { g_notesShown = shown; }

void PL_QuietSoundLibrary() {
    // Loaded here and kept, so the handler is in place when SDL opens the library later;
    // without the library there is nothing to quieten.
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!alsa) return;
    auto setHandler = reinterpret_cast<AlsaSetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (setHandler) setHandler(m_plAlsaLine);
}
