// The debugger output on Windows: a debugger hears every line; a console, when the game was
// started from one, what the player must see unless every line was asked for.
#include <windows.h>

#include <cstdio>

#include "platform/PL_System.h"
#include "platform/windows/PL_Wide.h"

namespace {
bool g_notesShown = true;
}  // namespace

void PL_DebugOutput(const char* text, bool problem) {
    OutputDebugStringW(PL_Wide(text).c_str());
    if (!problem && !g_notesShown) return;
    std::fputs(text, stderr);
    std::fflush(stderr);
}

void PL_ShowDebugNotes(bool shown) { g_notesShown = shown; }

// SDL plays through the system's own sound services here, which write nothing of their own.
void PL_QuietSoundLibrary() {}
