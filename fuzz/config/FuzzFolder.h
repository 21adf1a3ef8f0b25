#pragma once
// The settings and player files have fixed names beside the program, so these
// targets work inside a folder of their own. libFuzzer reads its corpus and
// writes artifacts after initialisation: relative paths among the arguments
// are made absolute before the folder changes.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

inline std::string FUZZ_Absolute(const char* path) {
    if (path[0] == '/') return path;
    char here[4096];
    if (!getcwd(here, sizeof here)) abort();
    return std::string(here) + "/" + path;
}

// Leaves the arguments absolute and the working folder a fresh temporary one.
inline void FUZZ_EnterOwnFolder(int* argc, char*** argv, char* folderPattern) {
    const char* prefix = "-artifact_prefix=";
    for (int i = 1; argv && i < *argc; ++i) {
        const char* arg = (*argv)[i];
        std::string fixed;
        if (strncmp(arg, prefix, strlen(prefix)) == 0) fixed = prefix + FUZZ_Absolute(arg + strlen(prefix));
        else if (arg[0] != '-') fixed = FUZZ_Absolute(arg);
        else continue;
        (*argv)[i] = strdup(fixed.c_str());  // lives as long as the process
    }
    if (!mkdtemp(folderPattern) || chdir(folderPattern) != 0) abort();
}

inline void FUZZ_WriteFile(const char* name, const uint8_t* data, size_t size) {
    FILE* out = fopen(name, "wb");
    if (!out) abort();
    if (size) fwrite(data, 1, size, out);
    fclose(out);
}

inline char* FUZZ_OwnFolder = nullptr;

// What a load or a save leaves beside the two files: backups, damaged files set aside, temporaries.
inline void FUZZ_RemoveSideFiles() {
    for (const char* name : {"Mervane.cfg", "Player.dat"})
        for (const char* suffix : {".bak", ".tmp", ".bak.tmp", ".damaged", ".damaged.2", ".damaged.3", ".damaged.4",
                                   ".damaged.5", ".damaged.6", ".damaged.7", ".damaged.8", ".damaged.9"})
            unlink((std::string(name) + suffix).c_str());
}

inline void FUZZ_RemoveOwnFolder() {
    FUZZ_RemoveSideFiles();
    unlink("Mervane.cfg");
    unlink("Player.dat");
    if (FUZZ_OwnFolder) rmdir(FUZZ_OwnFolder);
}

// Enters a fresh folder that holds the settings and player files, removed again at exit.
inline void FUZZ_StartInOwnFolder(int* argc, char*** argv, char* folderPattern) {
    FUZZ_EnterOwnFolder(argc, argv, folderPattern);
    FUZZ_OwnFolder = folderPattern;
    atexit(FUZZ_RemoveOwnFolder);
}
