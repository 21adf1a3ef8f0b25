/*
 * Builds ".fd" archives in memory and saves them to disk. FDP_PackFiles loads each source file
 * into an FdEntry and passes the list to FDP_WriteArchive, which has FDP_BuildArchive lay out all
 * bytes before it opens the output, so a refused entry leaves an archive already on disk alone.
 * FDP_ReadList turns a text list into the pairs that FDP_PackFiles takes. Build and list results
 * are made in a local and swapped in last.
 */
#include "tools/lib/FdPack.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace {
// Only bytes 0 to 14 get values below; the rest of the header stays zero.
const size_t kHeaderSize = 66;
const size_t kEntrySize = 109;
// Room for 100 characters and a NUL; the two 32-bit fields at 101 and 105 complete the 109-byte
// entry.
const size_t kPathField = 101;
const size_t kLargest = 0x7FFFFFFF;  // offsets and sizes are signed 32-bit

bool fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

// Shifting makes the result little-endian on any host: 300 becomes 2C 01 00 00.
void putInt32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Only regular files are read: a folder would make the stream throw, a pipe could block.
bool readWhole(const std::string& path, std::vector<uint8_t>& out, std::string* error) {
    std::error_code code;
    const std::filesystem::file_status status = std::filesystem::status(path, code);
    if (code) return fail(error, "unable to read \"" + path + "\": " + code.message());
    if (std::filesystem::is_directory(status)) return fail(error, "\"" + path + "\" is a folder, not a file");
    if (!std::filesystem::is_regular_file(status)) return fail(error, "\"" + path + "\" is not a regular file");
    std::ifstream in(path, std::ios::binary);
    if (in) out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in || in.bad()) return fail(error, "unable to read \"" + path + "\"");
    return true;
}
}  // namespace

int32_t FDP_Checksum(const uint8_t* body, size_t size) {
    uint32_t sum = 0;
    // Sign extension makes 0xFF count as -1, and adding as unsigned keeps the wrap-around well
    // defined. The bytes FF 02 give 0xFFFFFFFF + 2, which wraps to 1.
    for (size_t i = 0; i < size; ++i) sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(body[i])));
    int32_t result;
    memcpy(&result, &sum, sizeof result);
    return result;
}

bool FDP_BuildArchive(const std::vector<FdEntry>& entries, std::vector<uint8_t>& out, std::string* error) {
    // The fixed part comes first: two entries take 66 + 2 * 109 = 284 bytes, which is also where
    // the first entry's data starts.
    size_t total = kHeaderSize + entries.size() * kEntrySize;
    std::set<std::string> seen;
    for (const FdEntry& e : entries) {
        if (e.storedPath.empty() || e.storedPath.size() >= kPathField)
            return fail(error, "stored path must have 1 to 100 characters: \"" + e.storedPath + "\"");
        if (e.storedPath.find('\0') != std::string::npos)
            return fail(error, "stored path holds a NUL: \"" + e.storedPath + "\"");
        // The reader finds an entry only by the part after a backslash.
        if (e.storedPath.find('\\') == std::string::npos)
            return fail(error, "stored path needs a leading folder or backslash: \"" + e.storedPath + "\"");
        if (!seen.insert(e.storedPath).second) return fail(error, "stored path given twice: \"" + e.storedPath + "\"");
        total += e.bytes.size();
        // Tested before anything is allocated, so the narrowing casts to 32 bits below cannot lose
        // bits of an offset or size.
        if (total > kLargest) return fail(error, "archive larger than 2 GB");
    }
    // The zero fill supplies the NUL after each stored path, since only the characters themselves
    // are copied.
    std::vector<uint8_t> archive(total, 0);
    // The lengths include the literals' NULs, so the id takes bytes 0 to 2 and the version bytes 3
    // to 6.
    memcpy(archive.data(), "fd", 3);
    memcpy(archive.data() + 3, "1.0", 4);
    putInt32(archive.data() + 11, static_cast<uint32_t>(entries.size()));
    size_t data = kHeaderSize + entries.size() * kEntrySize;
    for (size_t i = 0; i < entries.size(); ++i) {
        uint8_t* entry = archive.data() + kHeaderSize + i * kEntrySize;
        memcpy(entry, entries[i].storedPath.data(), entries[i].storedPath.size());
        // Offsets count from the start of the archive, not from the end of the directory. An empty
        // entry gets the same offset as the entry after it.
        putInt32(entry + 101, static_cast<uint32_t>(data));
        putInt32(entry + 105, static_cast<uint32_t>(entries[i].bytes.size()));
        if (!entries[i].bytes.empty()) memcpy(archive.data() + data, entries[i].bytes.data(), entries[i].bytes.size());
        data += entries[i].bytes.size();
    }
    // Must come last, because the sum covers the directory as well as the data.
    putInt32(archive.data() + 7,
             static_cast<uint32_t>(FDP_Checksum(archive.data() + kHeaderSize, archive.size() - kHeaderSize)));
    out.swap(archive);
    return true;
}

bool FDP_WriteArchive(const std::string& archivePath, const std::vector<FdEntry>& entries, std::string* error) {
    std::vector<uint8_t> archive;
    if (!FDP_BuildArchive(entries, archive, error)) return false;
    std::ofstream out(archivePath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
    // Closing flushes the buffer, so a failure such as a full disk shows up in the test after it.
    out.close();
    if (!out) return fail(error, "unable to write \"" + archivePath + "\"");
    return true;
}

bool FDP_PackFiles(const std::string& archivePath, const std::vector<FdSource>& sources, std::string* error) {
    std::vector<FdEntry> entries(sources.size());
    for (size_t i = 0; i < sources.size(); ++i) {
        entries[i].storedPath = sources[i].storedPath;
        if (!readWhole(sources[i].sourceFile, entries[i].bytes, error)) return false;
    }
    return FDP_WriteArchive(archivePath, entries, error);
}

bool FDP_ReadList(const std::string& listPath, std::vector<FdSource>& out, std::string* error) {
    std::ifstream in(listPath);
    if (!in) return fail(error, "unable to read \"" + listPath + "\"");
    std::vector<FdSource> sources;
    std::string line;
    // Skipped lines are counted too, so the number in an error matches the line in a text editor.
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        // The first tab splits the line; later tabs stay part of the source file name.
        size_t tab = line.find('\t');
        if (tab == std::string::npos || tab == 0 || tab + 1 == line.size())
            return fail(error, listPath + ":" + std::to_string(number) + ": expected \"stored path<TAB>source file\"");
        sources.push_back({line.substr(0, tab), line.substr(tab + 1)});
    }
    out.swap(sources);
    return true;
}
