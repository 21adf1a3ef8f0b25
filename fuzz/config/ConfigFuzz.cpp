// Arbitrary bytes as "Mervane.cfg": every setting reads inside its range, and
// what is saved is 20 bytes that load back to the same settings.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "files/FS_Main.h"
#include "fuzz/config/FuzzFolder.h"
#include "persist/Config.h"

namespace {

// A file that can't be opened gives -1, which the caller's size check treats as a failure like any
// other wrong size.
long FileSize(const char* name) {
    FILE* in = fopen(name, "rb");
    if (!in) return -1;
    fseek(in, 0, SEEK_END);
    long size = ftell(in);
    fclose(in);
    return size;
}

struct Settings {
    int32_t mode, difficulty, windowed, volume;
    bool operator!=(const Settings& o) const {
        return mode != o.mode || difficulty != o.difficulty || windowed != o.windowed || volume != o.volume;
    }
};

// Reads through the public getters and stops the run on a value out of range, so both the first
// load and the reload are checked.
Settings Read() {
    Settings s{CFG_GetMode(), CFG_GetDifficulty(), CFG_GetWindowed(), CFG_GetVolume()};
    if (s.mode < 1 || s.mode > 2 || s.difficulty < 1 || s.difficulty > 100 || s.windowed < 0 || s.windowed > 1 ||
        s.volume < 0 || s.volume > 100)
        abort();
    return s;
}

// Must be a writable array that lasts until exit: mkdtemp fills in the X's in place, and the exit
// handler removes the folder by this name.
char g_folder[] = "/tmp/mervane-config-fuzz.XXXXXX";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FUZZ_StartInOwnFolder(argc, argv, g_folder);
    FS_Startup(FS_SOURCE_DISK);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Backups and set-aside files from the previous input go first, so that each run depends on
    // its own bytes alone.
    FUZZ_RemoveSideFiles();
    FUZZ_WriteFile("Mervane.cfg", data, size);
    CFG_LoadFiles();
    const Settings loaded = Read();
    CFG_SaveFiles();
    if (FileSize("Mervane.cfg") != long(CFG_FILE_SIZE)) abort();
    CFG_LoadFiles();
    if (Read() != loaded) abort();
    CFG_SaveFiles();
    return 0;
}
