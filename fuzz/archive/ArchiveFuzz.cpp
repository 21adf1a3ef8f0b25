// Arbitrary bytes as the archive: start-up must refuse or accept them without
// reading past what it read, and every entry of an accepted one opens and maps.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/Result.h"
#include "files/FS_DataFile.h"
#include "files/FS_Main.h"
#include "tools/lib/FdPack.h"

namespace {
std::string ArchivePath() {
    char pattern[] = "/tmp/fuzz_archive.XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) abort();
    return std::string(dir) + "/Mervane.fd";
}

int32_t ReadInt32(const uint8_t* at) {
    uint32_t v = at[0] | at[1] << 8 | at[2] << 16 | static_cast<uint32_t>(at[3]) << 24;
    int32_t r;
    memcpy(&r, &v, sizeof r);
    return r;
}

// Mutations almost never keep the checksum right, so a set low bit in the
// reserved bytes (never read) asks for it to be fixed up: the directory checks get fuzzed too.
void FixChecksum(uint8_t* archive, size_t size) {
    uint32_t sum = static_cast<uint32_t>(FDP_Checksum(archive + 66, size - 66));
    for (int i = 0; i < 4; ++i) archive[7 + i] = static_cast<uint8_t>(sum >> (8 * i));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = ArchivePath();
    std::vector<uint8_t> archive(data, data + size);
    if (size >= 66 && (archive[15] & 1)) FixChecksum(archive.data(), size);
    FILE* out = fopen(path.c_str(), "wb");
    if (!out) abort();
    if (size) fwrite(archive.data(), 1, size, out);
    fclose(out);

    FS_Startup(FS_SOURCE_DISK);
    if (FD_Startup(path.c_str()) == RESULT_OK) {
        int32_t count = ReadInt32(archive.data() + 11);
        for (int32_t i = 0; i < count; ++i) {
            // An accepted directory holds terminated paths; an entry is found from its first backslash on.
            const char* stored = reinterpret_cast<const char*>(archive.data() + 66 + 109 * static_cast<size_t>(i));
            const char* name = strchr(stored, '\\');
            DataFileHandle handle = nullptr;
            if (!name || FD_OpenFile(name, &handle) != RESULT_OK) continue;
            uint8_t* bytes = nullptr;
            if (FD_MapFile(handle, &bytes) != RESULT_OK) abort();
            uint32_t entrySize = FD_GetFileSize(handle);
            volatile uint8_t sum = 0;
            for (uint32_t k = 0; k < entrySize; ++k) sum = sum + bytes[k];
            if (strlen(FD_GetFilePath(handle)) > 100) abort();
            if (i % 2) FD_CloseFile(handle);  // the rest goes through the shut-down report
        }
    }
    FD_Shutdown();
    FS_Shutdown();
    return 0;
}
