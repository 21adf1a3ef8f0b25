#pragma once
// Writes data archives (".fd"): a 66-byte header with id, version, checksum and
// entry count, a directory of 109-byte entries, then every entry's bytes in order.
// Refuses what the fixed fields cannot hold, so every archive written loads back.
#include <cstdint>
#include <string>
#include <vector>

struct FdEntry {
    std::string storedPath;  // relative and backslash-separated, e.g. ".\Data\Diff.dat"; at most 100 characters
    std::vector<uint8_t> bytes;
};

struct FdSource {
    std::string storedPath;
    std::string sourceFile;  // a file on disk whose bytes become the entry
};

// The checksum field: every byte after the header as a signed byte, summed with wrap-around.
int32_t FDP_Checksum(const uint8_t* body, size_t size);

// On refusal returns false, fills error and leaves out untouched.
bool FDP_BuildArchive(const std::vector<FdEntry>& entries, std::vector<uint8_t>& out, std::string* error = nullptr);
bool FDP_WriteArchive(const std::string& archivePath, const std::vector<FdEntry>& entries, std::string* error = nullptr);
// Reads every source file, then writes the archive.
bool FDP_PackFiles(const std::string& archivePath, const std::vector<FdSource>& sources, std::string* error = nullptr);

// Pairs from a list file: one "stored path<TAB>source file" per line; blank
// lines and lines starting with '#' are skipped.
bool FDP_ReadList(const std::string& listPath, std::vector<FdSource>& out, std::string* error = nullptr);
