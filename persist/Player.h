#pragma once
// "Player.dat": the player record of 457 packed bytes — highest levels, the last
// name entered, the shown table and the two high-score tables.
#include <cstdint>

const uint32_t PLR_FILE_SIZE = 457;
const uint32_t PLR_NAME_SIZE = 17;
const uint32_t PLR_ENTRY_SIZE = 21;
const int32_t PLR_TABLE_ROWS = 10;

void PLR_Load();
// Only when the record differs from what the file holds.
void PLR_Save();
void PLR_RecordLevel(int32_t mode, int32_t level);
// True once a load found no player file; stays true for the rest of the run.
bool PLR_IsFirstRun();
// A new run starts: the next load decides the first run again, and says again when nothing is kept.
void PLR_StartRun();
int32_t PLR_GetHighestLevel(int32_t mode);

// The raw record, for the high-score rules that keep their fields in it.
uint8_t* PLR_GetRecord();
