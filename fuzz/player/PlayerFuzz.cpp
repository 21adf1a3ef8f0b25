// Arbitrary bytes as "Player.dat": the tables and the last name read as
// terminated texts, the high-score rules work on them, and what is saved is
// 457 bytes that load back to the same record.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/FS_Main.h"
#include "fuzz/config/FuzzFolder.h"
#include "persist/Config.h"
#include "persist/HighScore.h"
#include "persist/Player.h"

namespace {

std::vector<uint8_t> ReadFile(const char* name) {
    std::vector<uint8_t> bytes;
    FILE* in = fopen(name, "rb");
    if (!in) abort();
    int c;
    while ((c = fgetc(in)) != EOF) bytes.push_back(uint8_t(c));
    fclose(in);
    return bytes;
}

void CheckTables() {
    if (strnlen(HS_GetLastName(), PLR_NAME_SIZE) >= PLR_NAME_SIZE) abort();
    for (int32_t mode = 1; mode <= 2; ++mode) {
        HighScoreEntry entry;
        for (int32_t row = 0; row < PLR_TABLE_ROWS; ++row) {
            if (!HS_GetEntry(mode, row, &entry)) abort();
            if (strnlen(entry.name, sizeof entry.name) >= sizeof entry.name) abort();
        }
        if (HS_GetEntry(mode, PLR_TABLE_ROWS, &entry)) abort();
        const int32_t rank = HS_GetLastRank(mode);
        if (rank < 0 || rank > PLR_TABLE_ROWS) abort();
    }
}

char g_folder[] = "/tmp/mervane-player-fuzz.XXXXXX";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FUZZ_StartInOwnFolder(argc, argv, g_folder);
    FS_Startup(FS_SOURCE_DISK);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FUZZ_RemoveSideFiles();
    FUZZ_WriteFile("Player.dat", data, size);
    CFG_LoadFiles();
    CheckTables();
    CFG_SaveFiles();
    const std::vector<uint8_t> saved = ReadFile("Player.dat");
    if (saved.size() != PLR_FILE_SIZE) abort();

    // A clean reload changes nothing; then the rules run on the record.
    CFG_LoadFiles();
    if (memcmp(PLR_GetRecord(), saved.data(), PLR_FILE_SIZE) != 0) abort();
    const int32_t score = size ? int32_t(data[0]) * 4000 : 0;
    for (int32_t mode = 1; mode <= 2; ++mode) {
        const bool qualifies = HS_IsHighScore(mode, score);
        const int32_t rank = HS_Insert(mode, "A name too long for the field", score);
        if (qualifies != (rank != 0)) abort();
        PLR_RecordLevel(mode, score);
        if (PLR_GetHighestLevel(mode) < score) abort();
    }
    HS_SetLastName("Fuzz");
    CheckTables();
    CFG_SaveFiles();
    return 0;
}
