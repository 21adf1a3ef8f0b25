#pragma once
// Writes the difficulty table: one 40-byte record per level, ten signed 32-bit
// little-endian fields, no header. Values are taken wide so a table built from
// text is refused, not wrapped, when a value does not fit its field.
#include <cstdint>
#include <string>
#include <vector>

struct DiffRecord {
    int64_t colour[4] = {0, 0, 0, 0};  // cells of kinds 1 … 4
    int64_t blockers = 0;
    int64_t stopers = 0;
    int64_t rotors = 0;   // Timetrial only
    int64_t tinters = 0;  // Timetrial only
    int64_t time = 0;     // seconds (Timetrial)
    int64_t moves = 0;    // move budget and scramble length (Strategy)
};

const size_t DT_RECORD_SIZE = 40;
const size_t DT_MIN_LEVELS = 100;

// Records of levels 1, 2, …; at least 100. On refusal returns false, fills
// error (naming the level and field) and leaves out untouched.
bool DT_WriteTable(const std::vector<DiffRecord>& records, std::vector<uint8_t>& out, std::string* error = nullptr);

// The limits the game relies on for level `level` (1 … 100): colours add up to
// 100, no negative count, the specials fit on the colour cells (Blockers of
// levels up to 95 on the 64 inner cells), 0 < moves < 350. For the data build.
bool DT_CheckLimits(const DiffRecord& record, int level, std::string* error = nullptr);

// Reads a text table: one level per line, ten whole numbers in record order;
// blank lines and lines starting with '#' are skipped.
bool DT_ParseText(const std::string& text, std::vector<DiffRecord>& out, std::string* error = nullptr);
