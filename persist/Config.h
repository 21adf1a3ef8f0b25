#pragma once
// "Mervane.cfg": the start and option screens' settings, 20 bytes of
// little-endian 32-bit values, read at start-up and written whenever they matter
// and at a normal exit.
#include <cstdint>

const uint32_t CFG_FILE_SIZE = 20;

// The configuration file, then the player file; each is created with defaults when missing.
void CFG_LoadFiles();
// Writes both files (each only when changed) and stays loaded; nothing before CFG_LoadFiles.
void CFG_SaveNow();
// Writes both files, only after CFG_LoadFiles; then not loaded.
void CFG_SaveFiles();
void CFG_Load();

// A player's folder that cannot be written: both files are read and nothing is written,
// with no word of each file's own (the folder's message says it).
void CFG_SetFilesReadOnly(bool readOnly);
// Hears, with the reason, that a file will not be kept in this run or that a save failed.
void CFG_SetNotKeptObserver(void (*observer)(const char* reason));

// Values out of range read as their defaults, so a damaged file cannot reach the game.
int32_t CFG_GetMode();
int32_t CFG_GetDifficulty();
int32_t CFG_GetWindowed();
int32_t CFG_GetVolume();
void CFG_SetMode(int32_t mode);
void CFG_SetDifficulty(int32_t difficulty);
void CFG_SetWindowed(int32_t windowed);
void CFG_SetVolume(int32_t volume);
