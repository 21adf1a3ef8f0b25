// Arbitrary bytes as a WAV entry of an archive, loaded, played and released.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/Result.h"
#include "files/FS_DataFile.h"
#include "files/FS_Main.h"
#include "sound/Sound.h"
#include "tools/lib/FdPack.h"

namespace {
std::string g_archive;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The zero keeps a driver that is already set in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The process id keeps fuzzers running side by side from overwriting each other's archive.
    g_archive = "/tmp/mervane-wav-fuzz-" + std::to_string(getpid()) + ".fd";
    FS_Startup(1);
    SS_Startup(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<FdEntry> entries{{".\\Data\\Fuzz.wav", std::vector<uint8_t>(data, data + size)}};
    if (!FDP_WriteArchive(g_archive, entries)) return 0;
    if (FD_Startup(g_archive.c_str()) != RESULT_OK) return 0;
    Sound sound = nullptr;
    if (SS_LoadSound("Fuzz.wav", &sound) == SOUND_OK) {
        // The remainder keeps the volume within 0 to 100: an input of 250 bytes gives 48.
        SS_SetVolume(static_cast<int32_t>(size % 101));
        SS_PlaySound(sound);
        SS_ReleaseSound(&sound);
    }
    // Checked after a failed load too, so a rejected file must leave no buffer or sound behind.
    if (SS_GetBufferCount() != 0 || SS_GetSoundCount() != 0) abort();
    FD_Shutdown();
    return 0;
}
