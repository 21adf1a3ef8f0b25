/*
 * Converts level records between text and a binary table and checks single records against fixed
 * limits. Ten numbers in one fixed order run through all of it: the text columns, the field names
 * in messages and the stored bytes. Writing and parsing build their result aside and swap it into
 * the output only at the end, so a failure leaves the caller's data as it was. Neither of them
 * applies the limits; that takes a separate DT_CheckLimits call for each record.
 */
#include "tools/lib/DiffTable.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace {
// The order must match dtFields and the assignments in DT_ParseText, or messages would name the
// wrong field.
const char* const kFieldNames[10] = {"colour 1", "colour 2", "colour 3", "colour 4", "blockers",
                                     "stopers",  "rotors",   "tinters",  "time",     "moves"};

void dtFields(const DiffRecord& r, int64_t (&v)[10]) {
    for (int k = 0; k < 4; k++) v[k] = r.colour[k];
    v[4] = r.blockers;
    v[5] = r.stopers;
    v[6] = r.rotors;
    v[7] = r.tinters;
    v[8] = r.time;
    v[9] = r.moves;
}

// Returns false so that callers can report and leave in one statement; a null error pointer drops
// the text.
bool dtFail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

std::string dtWhere(int level, int field) { return "level " + std::to_string(level) + " " + kFieldNames[field]; }
}  // namespace

bool DT_WriteTable(const std::vector<DiffRecord>& records, std::vector<uint8_t>& out, std::string* error) {
    if (records.size() < DT_MIN_LEVELS)
        return dtFail(error, "table has " + std::to_string(records.size()) + " levels, needs 100");
    std::vector<uint8_t> bytes;
    bytes.reserve(records.size() * DT_RECORD_SIZE);
    for (size_t i = 0; i < records.size(); i++) {
        int64_t v[10];
        dtFields(records[i], v);
        for (int f = 0; f < 10; f++) {
            // Checked while still 64 bits wide, so 2147483648 is reported instead of being stored
            // as a negative number.
            if (v[f] < INT32_MIN || v[f] > INT32_MAX)
                return dtFail(error, dtWhere(int(i) + 1, f) + " does not fit 32 bits: " + std::to_string(v[f]));
            uint32_t u = static_cast<uint32_t>(static_cast<int32_t>(v[f]));
            // The lowest byte goes first whatever the machine: 300 is written as 2C 01 00 00.
            for (int b = 0; b < 4; b++) bytes.push_back(static_cast<uint8_t>(u >> (8 * b)));
        }
    }
    out.swap(bytes);
    return true;
}

bool DT_CheckLimits(const DiffRecord& r, int level, std::string* error) {
    int64_t v[10];
    dtFields(r, v);
    // Signs come first, because the sums below could hide them: 120 and -20 also add up to 100.
    for (int f = 0; f < 10; f++)
        if (v[f] < 0) return dtFail(error, dtWhere(level, f) + " is negative");
    int64_t colours = r.colour[0] + r.colour[1] + r.colour[2] + r.colour[3];
    if (colours != 100)
        return dtFail(error, "level " + std::to_string(level) + " colours add up to " + std::to_string(colours));
    int64_t specials = r.blockers + r.stopers + r.rotors + r.tinters;
    if (specials > colours) return dtFail(error, "level " + std::to_string(level) + " has more specials than cells");
    // Exactly 64 blockers still pass, and levels above 95 are not held to this limit.
    if (level <= 95 && r.blockers > 64) return dtFail(error, dtWhere(level, 4) + " do not fit on the 64 inner cells");
    if (r.moves < 1 || r.moves >= 350) return dtFail(error, dtWhere(level, 9) + " must be 1 … 349");
    return true;
}

bool DT_ParseText(const std::string& text, std::vector<DiffRecord>& out, std::string* error) {
    std::vector<DiffRecord> records;
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        lineNumber++;
        size_t first = line.find_first_not_of(" \t\r");
        // Blank and comment lines are skipped after counting, so the line numbers in messages
        // match the file.
        if (first == std::string::npos || line[first] == '#') continue;
        int64_t v[10];
        const char* p = line.c_str() + first;
        for (int f = 0; f < 10; f++) {
            char* end = nullptr;
            // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE
            // would fail a good number.
            errno = 0;
            long long n = std::strtoll(p, &end, 10);
            if (end == p || errno == ERANGE)
                return dtFail(error,
                              "line " + std::to_string(lineNumber) + ": " + kFieldNames[f] + " missing or too large");
            v[f] = n;
            p = end;
        }
        while (*p == ' ' || *p == '\t' || *p == '\r') p++;
        // Only blanks may follow the tenth number, so a comment at the end of a data line is
        // refused too.
        if (*p != '\0') return dtFail(error, "line " + std::to_string(lineNumber) + ": more than ten numbers");
        DiffRecord r;
        for (int k = 0; k < 4; k++) r.colour[k] = v[k];
        r.blockers = v[4];
        r.stopers = v[5];
        r.rotors = v[6];
        r.tinters = v[7];
        r.time = v[8];
        r.moves = v[9];
        records.push_back(r);
    }
    out.swap(records);
    return true;
}
