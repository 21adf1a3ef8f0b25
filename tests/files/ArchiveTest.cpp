/*
 * Tests the data archive from both sides: the FDP_ functions build archives, and the FD_ functions
 * open them, look up entries and map their bytes. The usual path is that Pack builds an archive in
 * memory, the case damages some bytes if it needs to, WriteRaw stores the result, FD_Startup reads
 * it, and return values, log lines and live allocations are compared. The loaded archive, the open
 * handles and the log carry over from call to call within a test, so the order of calls counts.
 * The last tests cover separate archives for larger scales, files held by another program and
 * checks that run as tasks.
 */
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Mem.h"
#include "core/Result.h"
#include "files/FS_DataFile.h"
#include "files/FS_Main.h"
#include "platform/PL_File.h"
#include "platform/PL_Task.h"
#include "platform/PL_TaskAccess.h"
#include "tests/files/FilesFixture.h"
#include "tests/files/OtherProgram.h"
#include "tools/lib/FdPack.h"

namespace {
using ArchiveTest = FilesTest;

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Stores the value in four bytes, lowest first: 9999 is 0x270F and becomes 0F 27 00 00, and -5
// becomes FB FF FF FF. The archive must already reach at + 4 bytes.
void PutInt32(std::string& archive, size_t at, int32_t value) {
    for (int i = 0; i < 4; ++i) archive[at + i] = static_cast<char>(static_cast<uint32_t>(value) >> (8 * i));
}

// Writes the archive bytes; the checksum is fixed up unless the case is about it.
void WriteRaw(TestDir& dir, std::string archive, bool fixChecksum = true) {
    // The sum covers everything from byte 66 on and is stored at byte 7, outside its own range. An
    // archive shorter than the header has nothing to sum and is written as it is. The parameter is
    // a copy, so the caller's archive keeps its old checksum.
    if (fixChecksum && archive.size() >= 66)
        PutInt32(archive, 7, FDP_Checksum(reinterpret_cast<const uint8_t*>(archive.data()) + 66, archive.size() - 66));
    dir.write("Mervane.fd", archive);
}

std::string Pack(const std::vector<FdEntry>& entries) {
    std::vector<uint8_t> archive;
    std::string error;
    // EXPECT rather than ASSERT, because ASSERT needs a function that returns void. After a
    // failure the test goes on with whatever was built.
    EXPECT_TRUE(FDP_BuildArchive(entries, archive, &error)) << error;
    return Text(archive);
}

// The order matters: two paths end in Diff.dat, and the lookup by that short name must find the
// first. One entry is empty, to show that size 0 can be opened and mapped.
const std::vector<FdEntry> kEntries = {
    {".\\Data\\Diff.dat", Bytes("difficulty")},
    {".\\Data\\Panels\\MainPanel.pnl", Bytes("panel")},
    {".\\Other\\Diff.dat", Bytes("shadowed")},
    {".\\Data\\Empty.bin", {}},
};

// Built with the file size rather than as a C string, so zero bytes inside an entry survive the
// comparison. The mapped buffer is not freed here; it stays with the handle.
std::string MapText(DataFileHandle handle) {
    uint8_t* bytes = nullptr;
    EXPECT_EQ(FD_MapFile(handle, &bytes), RESULT_OK);
    return bytes ? std::string(reinterpret_cast<const char*>(bytes), FD_GetFileSize(handle)) : "";
}

TEST_F(ArchiveTest, PackedEntriesComeBackByName) {
    // The checksum is left alone, so the one the packer wrote is what the reader has to accept.
    WriteRaw(dir, Pack(kEntries), false);
    ASSERT_EQ(FD_Startup("Mervane.fd"), RESULT_OK);
    EXPECT_EQ(Count(Log(), "file \"Mervane.fd\" loaded\n"), 1);
    // A name matches the end of a stored path, starting at a component: "Diff.dat" follows a
    // backslash in ".\Data\Diff.dat", while "iff.dat" would begin inside a name. "Data" is a
    // component but not the end of a path.
    struct Case {
        const char* name;
        const char* path;  // null: not found
        const char* bytes;
    } cases[] = {
        {"Data\\Diff.dat", ".\\Data\\Diff.dat", "difficulty"},
        {"Diff.dat", ".\\Data\\Diff.dat", "difficulty"},  // the earlier entry wins
        {"\\Diff.dat", ".\\Data\\Diff.dat", "difficulty"},
        {"Other\\Diff.dat", ".\\Other\\Diff.dat", "shadowed"},
        {"MainPanel.pnl", ".\\Data\\Panels\\MainPanel.pnl", "panel"},
        {"Empty.bin", ".\\Data\\Empty.bin", ""},
        {"diff.dat", nullptr, nullptr},  // case matters
        {"iff.dat", nullptr, nullptr},   // only at a component boundary
        {"Data", nullptr, nullptr},
        {"", nullptr, nullptr},
        {"X\\.\\Data\\Diff.dat", nullptr, nullptr},  // longer than every stored path
    };
    for (const Case& c : cases) {
        DataFileHandle handle = nullptr;
        int32_t result = FD_OpenFile(c.name, &handle);
        if (!c.path) {
            EXPECT_EQ(result, RESULT_FAILED) << c.name;
            EXPECT_EQ(handle, nullptr) << c.name;
            continue;
        }
        ASSERT_EQ(result, RESULT_OK) << c.name;
        EXPECT_STREQ(FD_GetFilePath(handle), c.path);
        EXPECT_EQ(MapText(handle), c.bytes);
        // The return value is the number of handles still open. The handle itself is set to null
        // by the call.
        EXPECT_EQ(FD_CloseFile(handle), 0);
        EXPECT_EQ(handle, nullptr);
    }
}

TEST_F(ArchiveTest, PackerReadsSourcesAndListFiles) {
    // The length is given because the first byte is zero and would otherwise end the string at
    // once.
    dir.write("src/diff.bin", std::string("\x00\x01\xFF\x80", 4));
    dir.write("src/panel.txt", "panel");
    // The list holds a comment, an empty line, one line ending in CR LF and one in LF. A tab parts
    // the stored path from the source, and the CR must not become part of the file name.
    dir.write("list.txt", "# comment\n\n.\\Data\\Diff.dat\tsrc/diff.bin\r\n.\\Data\\Main.pnl\tsrc/panel.txt\n");
    std::vector<FdSource> sources;
    std::string error;
    ASSERT_TRUE(FDP_ReadList("list.txt", sources, &error)) << error;
    ASSERT_TRUE(FDP_PackFiles("Mervane.fd", sources, &error)) << error;
    ASSERT_EQ(FD_Startup("Mervane.fd"), RESULT_OK);
    DataFileHandle diff = nullptr, panel = nullptr;
    ASSERT_EQ(FD_OpenFile("Diff.dat", &diff), RESULT_OK);
    ASSERT_EQ(FD_OpenFile("Main.pnl", &panel), RESULT_OK);
    EXPECT_EQ(MapText(diff), std::string("\x00\x01\xFF\x80", 4));
    EXPECT_EQ(MapText(panel), "panel");
    FD_CloseFile(diff);
    FD_CloseFile(panel);

    // In turn: no separator, an empty stored path and an empty source.
    const char* badLists[] = {"no tab here\n", "\tsource-only\n", ".\\Data\\X\t\n"};
    for (const char* list : badLists) {
        dir.write("bad.txt", list);
        EXPECT_FALSE(FDP_ReadList("bad.txt", sources, &error)) << list;
    }
    // Sources that are no files are refused with the reason, and nothing is written.
    const struct {
        const char* source;
        const char* reason;
    } refused[] = {{"src/missing.bin", "unable to read \"src/missing.bin\": No such file or directory"},
                   {"src", "\"src\" is a folder, not a file"},
                   {"/dev/null", "\"/dev/null\" is not a regular file"}};
    for (const auto& r : refused) {
        // Cleared so that a reason left from the round before cannot pass for this one.
        error.clear();
        EXPECT_FALSE(FDP_PackFiles("Other.fd", {{".\\Data\\Gone", r.source}}, &error));
        EXPECT_EQ(error, r.reason);
        EXPECT_FALSE(dir.exists("Other.fd")) << r.source;
    }
}

TEST_F(ArchiveTest, PackerRefusesPathsTheReaderCannotServe) {
    // Filled beforehand, so the comparison below shows that a refused build leaves the output
    // untouched.
    std::vector<uint8_t> out = {1, 2, 3};
    std::string error;
    // In turn: an empty path, one without a backslash, one too long, one with a zero byte inside,
    // and the same path twice. The long one has 1 + 100 = 101 characters, which leaves no room for
    // the terminator in a field of 101 bytes.
    const std::vector<FdEntry> refused[] = {
        {{"", {}}},
        {{"NoFolder.dat", {}}},
        {{"\\" + std::string(100, 'a'), {}}},
        {{std::string(".\\A\0B", 5), {}}},
        {{".\\Data\\A", {}}, {".\\Data\\A", {}}},
    };
    for (const auto& entries : refused) {
        EXPECT_FALSE(FDP_BuildArchive(entries, out, &error)) << entries[0].storedPath;
        EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3}));
    }
    // One character less: 1 + 99 = 100 and the terminator just fill the 101 bytes.
    EXPECT_TRUE(FDP_BuildArchive({{"\\" + std::string(99, 'a'), {}}}, out, &error)) << error;
}

TEST_F(ArchiveTest, ChecksumCountsBytesAsSigned) {
    const uint8_t body[] = {0x01, 0xFF};
    // 0xFF counts as -1, so the sum is 1 - 1 = 0; with unsigned bytes it would be 256.
    EXPECT_EQ(FDP_Checksum(body, 2), 0);
    const uint8_t low[] = {0x80, 0x7F, 0x7F};
    // 0x80 counts as -128, so the sum is -128 + 127 + 127 = 126.
    EXPECT_EQ(FDP_Checksum(low, 3), 126);

    // A body of 0x01 0xFF behind an empty directory sums to 0.
    std::string archive(66, '\0');
    // Seven bytes: the id with its zero, then the version with the zero that ends the literal. The
    // checksum at byte 7 and the entry count at byte 11 stay 0, which is right for this body.
    memcpy(&archive[0],
           "fd\0"
           "1.0",
           7);
    WriteRaw(dir, archive + std::string("\x01\xFF", 2), false);
    ASSERT_EQ(FD_Startup("Mervane.fd"), RESULT_OK);
}

TEST_F(ArchiveTest, ChangingAnyByteAfterTheHeaderIsRefused) {
    std::string good = Pack(kEntries);
    // Three samples: the first byte of the directory, the first byte of the first entry's offset,
    // and the last byte of the file.
    for (size_t at : {size_t(66), size_t(66 + 101), good.size() - 1}) {
        std::string bad = good;
        // Flipping the lowest bit moves the sum by exactly one, so the stored checksum no longer
        // fits.
        bad[at] = static_cast<char>(bad[at] ^ 0x01);
        WriteRaw(dir, bad, false);
        EXPECT_EQ(FD_Startup("Mervane.fd"), RESULT_FAILED) << at;
    }
    // The log is not emptied between the rounds, so it holds one line for each of the three.
    EXPECT_EQ(Count(Log(), "ERROR error in file\n"), 3);
    // Refused archives were closed: the good one opens now.
    WriteRaw(dir, good, false);
    EXPECT_EQ(FD_Startup("Mervane.fd"), RESULT_OK);
}

TEST_F(ArchiveTest, HeaderChecksNameWhatIsWrong) {
    std::string good = Pack(kEntries);
    struct Case {
        std::string header;  // the first 7 bytes
        const char* line;
    } cases[] = {
        {std::string("fe\0"
                     "1.0\0",
                     8),
         "ERROR invalid id: fe\n"},
        {std::string("fdx"
                     "1.0\0",
                     8),
         "ERROR invalid id: fdx\n"},
        {std::string("fd\0"
                     "1.1\0",
                     8),
         "ERROR invalid version, file:1.1, system:1.0\n"},
        {std::string("fd\0"
                     "1.0x",
                     8),
         "ERROR invalid version, file:1.0x, system:1.0\n"},
    };
    for (const Case& c : cases) {
        std::string archive = good;
        // Only 7 of the 8 bytes are copied, so the checksum at byte 7 stays as packed. In "fdx"
        // and "1.0x" the last byte of the field is no terminator, and the message must still stop
        // at the end of the field.
        memcpy(&archive[0], c.header.data(), 7);
        WriteRaw(dir, archive, false);
        EXPECT_EQ(FD_Startup("Mervane.fd"), RESULT_FAILED) << c.line;
        EXPECT_EQ(Count(Log(), c.line), 1) << c.line;
    }
    // A file that cannot be opened has its own result, apart from RESULT_FAILED for one that was
    // opened and refused.
    EXPECT_EQ(FD_Startup("Missing.fd"), RESULT_NOT_OPENED);
    EXPECT_EQ(Count(Log(), "ERROR unable to open FD file:\"Missing.fd\"\n"), 1);
    EXPECT_EQ(Count(Log(), "ERROR the reason: No such file or directory\n"), 1);
    // A good archive grown (sparse) past 4 GiB: whatever its low 32 bits, never read as one.
    WriteRaw(dir, good, false);
    // The low 32 bits of this size equal good.size(), so a size cut to 32 bits would look like the
    // whole archive.
    std::filesystem::resize_file(dir.file("Mervane.fd"), (uintmax_t(1) << 32) + good.size());
    EXPECT_EQ(FD_Startup("Mervane.fd"), RESULT_FAILED);
    EXPECT_EQ(Count(Log(), "ERROR invalid header: file of 4 GiB or more\n"), 1);
    std::remove(dir.file("Mervane.fd").c_str());
}

TEST_F(ArchiveTest, DamagedDirectoriesAreRefusedWithALine) {
    std::string good = Pack({{".\\Data\\A.bin", Bytes("abc")}});
    // The first entry follows the 66 header bytes: 101 bytes of path, the offset at + 101 and the
    // size at + 105.
    const size_t entry = 66;
    struct Case {
        const char* what;
        std::string archive;
        const char* line;
    } cases[] = {
        {"short header", good.substr(0, 40), "invalid header"},
        {"no header at all", "", "invalid header"},
        {"count beyond the file", good, "invalid entry count: 2\n"},
        {"negative count", good, "invalid entry count: -1\n"},
        {"huge count", good, "invalid entry count: 2147483647\n"},
        {"directory cut short", good.substr(0, 66 + 50), "invalid entry count: 1\n"},
        {"offset past the end", good, "offset 9999 size 3 outside the file"},
        {"size past the end", good, "size 4 outside the file"},
        {"negative offset", good, "offset -5 size 3 outside the file"},
        {"negative size", good, "size -1 outside the file"},
        {"unterminated path", good, "invalid entry 0: path not terminated\n"},
    };
    // The damage is applied by index, so a case added or moved in the table shifts the numbers
    // here as well. Byte 11 holds the entry count.
    PutInt32(cases[2].archive, 11, 2);
    PutInt32(cases[3].archive, 11, -1);
    PutInt32(cases[4].archive, 11, 0x7FFFFFFF);
    PutInt32(cases[6].archive, entry + 101, 9999);
    // The only entry holds 3 bytes and they end the file, so a size of 4 reaches one byte too far.
    PutInt32(cases[7].archive, entry + 105, 4);
    PutInt32(cases[8].archive, entry + 101, -5);
    PutInt32(cases[9].archive, entry + 105, -1);
    // Fills the whole path field, so no terminating zero is left in it.
    memset(&cases[10].archive[entry], 'a', 101);
    int32_t live = MEM_GetLiveCount();
    for (const Case& c : cases) {
        // The checksum is made right again, so it is the damage itself that must be noticed, not a
        // wrong sum.
        WriteRaw(dir, c.archive);
        EXPECT_EQ(FD_Startup("Mervane.fd"), RESULT_FAILED) << c.what;
        EXPECT_EQ(Count(Log(), c.line), 1) << c.what << "\n" << Log();
        // A refused start has to give back whatever it had allocated by then.
        EXPECT_EQ(MEM_GetLiveCount(), live) << c.what;
        dir.write("Mervane.log", "");  // each case counts its own line
    }
}

TEST_F(ArchiveTest, TwoHandlesOnOneEntryMapTheirOwnCopies) {
    WriteRaw(dir, Pack(kEntries), false);
    ASSERT_EQ(FD_Startup("Mervane.fd"), RESULT_OK);
    DataFileHandle first = nullptr, second = nullptr;
    ASSERT_EQ(FD_OpenFile("Diff.dat", &first), RESULT_OK);
    ASSERT_EQ(FD_OpenFile("Diff.dat", &second), RESULT_OK);
    // Handles opened one after the other are neighbours in one table.
    EXPECT_EQ(second, first + 1);
    uint8_t *a = nullptr, *b = nullptr;
    ASSERT_EQ(FD_MapFile(first, &a), RESULT_OK);
    ASSERT_EQ(FD_MapFile(second, &b), RESULT_OK);
    ASSERT_NE(a, b);
    // Written through one buffer only; the other must still hold the entry's own bytes.
    a[0] = 'X';
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b), 10), "difficulty");
    // Mapping again fetches the bytes anew, so the 'X' written above is gone.
    EXPECT_EQ(MapText(first), "difficulty");  // a second map replaces the buffer, nothing is lost
    // The first close still leaves one handle open and returns 1.
    EXPECT_EQ(FD_CloseFile(first), 1);
    EXPECT_EQ(FD_CloseFile(second), 0);
    EXPECT_EQ(FD_CloseFile(second), 0);  // already clear
}

TEST_F(ArchiveTest, StartupTwiceReadsTheArchiveOnce) {
    WriteRaw(dir, Pack(kEntries), false);
    ASSERT_EQ(FD_Startup("Mervane.fd"), RESULT_OK);
    // These bytes would be refused if they were read, so RESULT_OK shows that the second start
    // leaves the file alone.
    dir.write("Other.fd", "not an archive");
    EXPECT_EQ(FD_Startup("Other.fd"), RESULT_OK);
    EXPECT_EQ(Count(Log(), "loaded"), 1);
}

TEST_F(ArchiveTest, ShutdownReportsOpenHandlesWithFileOrFiles) {
    WriteRaw(dir, Pack(kEntries), false);
    // Taken before the archive is loaded, so after each shutdown the directory, the handles and
    // the mapped buffers must all have been freed.
    int32_t live = MEM_GetLiveCount();
    // Zero, one and several open handles: no heading, "open file found", then "open files found".
    for (int open = 0; open <= 3; ++open) {
        dir.write("Mervane.log", "");
        ASSERT_EQ(FD_Startup("Mervane.fd"), RESULT_OK);
        DataFileHandle handle = nullptr;
        for (int i = 0; i < open; ++i) {
            // The same variable takes each handle, so the earlier ones can only be released by
            // FD_Shutdown.
            ASSERT_EQ(FD_OpenFile(i == 1 ? "MainPanel.pnl" : "Diff.dat", &handle), RESULT_OK);
            // Only the first is mapped, so shutdown meets handles with and without a buffer.
            if (i == 0) MapText(handle);
        }
        FD_Shutdown();
        std::string log = Log();
        EXPECT_EQ(Count(log, "ERROR open file found\n"), open == 1 ? 1 : 0) << open;
        EXPECT_EQ(Count(log, "ERROR open files found\n"), open >= 2 ? 1 : 0) << open;
        if (open >= 2) {
            // The report gives the name as it was asked for, not the stored path.
            EXPECT_EQ(Count(log, "0) file \"Diff.dat\" from \"Mervane.fd\"\n"), 1);
            EXPECT_EQ(Count(log, "1) file \"MainPanel.pnl\" from \"Mervane.fd\"\n"), 1);
        }
        // One line for each open handle, whichever heading stands above them.
        EXPECT_EQ(Count(log, ") file \""), open) << open;
        EXPECT_EQ(MEM_GetLiveCount(), live) << open;
        // The archive itself was closed, not reported by the file layer.
        EXPECT_EQ(Count(log, "is not closed"), 0);
    }
}

TEST_F(ArchiveTest, AFullHandleTableRefusesTheNextOpen) {
    WriteRaw(dir, Pack(kEntries), false);
    ASSERT_EQ(FD_Startup("Mervane.fd"), RESULT_OK);
    // This many handles fill the table, and the next open must fail without touching the ones in
    // use.
    std::vector<DataFileHandle> handles(1000);
    for (DataFileHandle& h : handles) ASSERT_EQ(FD_OpenFile("Diff.dat", &h), RESULT_OK);
    DataFileHandle extra = nullptr;
    EXPECT_EQ(FD_OpenFile("Diff.dat", &extra), RESULT_FAILED);
    EXPECT_EQ(extra, nullptr);
    for (DataFileHandle& h : handles) FD_CloseFile(h);
    // Closing gives the places back, so the same open now succeeds.
    EXPECT_EQ(FD_OpenFile("Diff.dat", &extra), RESULT_OK);
    EXPECT_EQ(FD_CloseFile(extra), 0);
}
}  // namespace

TEST_F(ArchiveTest, LargerPicturesComeFromTheirOwnArchiveWhenItIsWhole) {
    WriteRaw(dir, Pack(kEntries));
    dir.write("Mervane-2x.fd", Pack({{".\\Data\\Diff.dat", Bytes("twice")}}));
    std::string damaged = Pack({{".\\Data\\Diff.dat", Bytes("three")}});
    // Changes the last byte after packing, so the header still reads well and only the checksum
    // tells the damage.
    damaged.back() = static_cast<char>(damaged.back() ^ 0x01);
    dir.write("Mervane-3x.fd", damaged);
    EXPECT_EQ(FD_StartupScaled(2, "Mervane-2x.fd"), RESULT_FAILED) << "only after the main archive";
    ASSERT_EQ(FD_Startup("Mervane.fd"), RESULT_OK);

    dir.write("Held-3x.fd", Pack({{".\\Data\\Diff.dat", Bytes("held")}}));
    // While it is held this way the file exists but cannot be opened here, which the reason must
    // tell apart from a missing file.
    OtherProgram holder = OtherProgramHolds("Held-3x.fd", PL_FILE_WRITE);
    ASSERT_TRUE(holder.holds);
    // The refusal is the loader's own wording, the reason a short form of it. The missing and the
    // held archive give the same result and differ in the reason. Where refusal is null, the texts
    // are not compared.
    struct Case {
        int32_t scale;
        const char* path;
        int32_t result;
        const char* refusal;
        const char* reason;
    } cases[] = {
        {2, "Mervane-2x.fd", RESULT_OK, nullptr, nullptr},
        {3, "Mervane-3x.fd", RESULT_FAILED, "error in file", "damaged (error in file)"},
        {3, "Missing-3x.fd", RESULT_NOT_OPENED, "unable to open FD file:\"Missing-3x.fd\"", "missing"},
        {3, "Held-3x.fd", RESULT_NOT_OPENED, "unable to open FD file:\"Held-3x.fd\"", "in use by another program"},
        {FD_LARGEST_SCALE + 1, "Mervane-2x.fd", RESULT_FAILED, nullptr, nullptr},
    };
    const std::string logBefore = Log();
    for (const Case& c : cases) {
        EXPECT_EQ(FD_StartupScaled(c.scale, c.path), c.result) << c.path;
        if (c.refusal) {
            EXPECT_STREQ(FD_GetRefusal(), c.refusal) << c.path;
            EXPECT_STREQ(FD_GetRefusalReason(), c.reason) << c.path;
        }
    }
    Release(holder);
    EXPECT_EQ(Log(), logBefore) << "the caller tells a refusal";
    // Scale 1 is the main archive.
    EXPECT_TRUE(FD_HasScale(1));
    EXPECT_TRUE(FD_HasScale(2));
    EXPECT_FALSE(FD_HasScale(3));

    // The same name in each archive; where the larger one has none, nothing is opened there.
    DataFileHandle one = nullptr, two = nullptr, none = nullptr;
    ASSERT_EQ(FD_OpenFile("Diff.dat", &one), RESULT_OK);
    ASSERT_EQ(FD_OpenScaledFile(2, "Diff.dat", &two), RESULT_OK);
    // The main archive has this name, but a lookup in a larger scale does not fall back to it.
    EXPECT_EQ(FD_OpenScaledFile(2, "MainPanel.pnl", &none), RESULT_FAILED);
    EXPECT_EQ(FD_OpenScaledFile(3, "Diff.dat", &none), RESULT_FAILED);
    EXPECT_EQ(MapText(one), "difficulty");
    EXPECT_EQ(MapText(two), "twice");
    EXPECT_EQ(FD_GetFileScale(one), 1);
    EXPECT_EQ(FD_GetFileScale(two), 2);
    EXPECT_STREQ(FD_GetFilePath(two), ".\\Data\\Diff.dat");
    FD_CloseFile(one);
    FD_CloseFile(two);
    FD_Shutdown();
    // Shutdown drops the larger archives together with the main one.
    EXPECT_FALSE(FD_HasScale(2));
}

TEST_F(ArchiveTest, ALargerSetIsReadOnlyWhenFirstWantedAndARefusalIsToldOnceThen) {
    WriteRaw(dir, Pack(kEntries));
    dir.write("Mervane-2x.fd", Pack({{".\\Data\\Diff.dat", Bytes("twice")}}));
    std::string damaged = Pack({{".\\Data\\Diff.dat", Bytes("three")}});
    damaged.back() = static_cast<char>(damaged.back() ^ 0x01);
    dir.write("Mervane-3x.fd", damaged);
    // Another program writes the largest set's archive and holds it: told as in use, not missing.
    dir.write("Mervane-4x.fd", Pack({{".\\Data\\Diff.dat", Bytes("held")}}));
    OtherProgram holder = OtherProgramHolds("Mervane-4x.fd", PL_FILE_WRITE);
    ASSERT_TRUE(holder.holds);
    ASSERT_EQ(FD_Startup("Mervane.fd"), RESULT_OK);
    const std::string logBefore = Log();
    // Finding does not open the archive, so one held by another program is found like any other.
    EXPECT_EQ(FD_FindScaled(4, "Mervane-4x.fd"), RESULT_OK);
    EXPECT_EQ(FD_FindScaled(2, "Mervane-2x.fd"), RESULT_OK);
    EXPECT_EQ(FD_FindScaled(3, "Mervane-3x.fd"), RESULT_OK) << "not read yet, so not found damaged yet";
    // The failed search does not replace what was found before: scale 3 still stands for
    // Mervane-3x.fd when it is opened below.
    EXPECT_EQ(FD_FindScaled(3, "Missing-3x.fd"), RESULT_NOT_OPENED);
    EXPECT_EQ(Log(), logBefore) << "start-up tells the missing ones";
    EXPECT_TRUE(FD_IsScaleFound(2));
    EXPECT_FALSE(FD_HasScale(2)) << "nothing read before it is wanted";

    EXPECT_EQ(FD_OpenFoundScale(2), RESULT_OK);
    EXPECT_TRUE(FD_HasScale(2));
    EXPECT_EQ(Log(), logBefore);
    EXPECT_EQ(FD_OpenFoundScale(3), RESULT_FAILED);
    // Only what was added since logBefore, so earlier lines cannot satisfy the search.
    const std::string told = Log().substr(logBefore.size());
    EXPECT_NE(told.find("pictures for large screens not used: Mervane-3x.fd damaged (error in file)\n"), std::string::npos)
        << told;
    // A refused scale is forgotten, which is why the second attempt fails without another line in
    // the log.
    EXPECT_FALSE(FD_IsScaleFound(3));
    EXPECT_EQ(FD_OpenFoundScale(3), RESULT_FAILED);
    EXPECT_EQ(Log().substr(logBefore.size()), told) << "once";
    // The hold shows only now, when the archive is really opened, and gives RESULT_NOT_OPENED
    // instead of the RESULT_FAILED of a damaged one.
    EXPECT_EQ(FD_OpenFoundScale(4), RESULT_NOT_OPENED);
    EXPECT_NE(Log().find("pictures for large screens not used: Mervane-4x.fd in use by another program\n"), std::string::npos)
        << Log();
    Release(holder);
    FD_Shutdown();
    EXPECT_FALSE(FD_IsScaleFound(2));
}

// Begun without waiting, a check answers only once its sum is done, and only when asked; a file
// that cannot be opened is told at once, as the check could not begin.
TEST_F(ArchiveTest, ACheckBegunWithoutWaitingAnswersWhenDoneAndAHeldFileIsToldAtOnce) {
    WriteRaw(dir, Pack(kEntries));
    dir.write("Mervane-2x.fd", Pack({{".\\Data\\Diff.dat", Bytes("twice")}}));
    dir.write("Mervane-4x.fd", Pack({{".\\Data\\Diff.dat", Bytes("held")}}));
    OtherProgram holder = OtherProgramHolds("Mervane-4x.fd", PL_FILE_WRITE);
    ASSERT_TRUE(holder.holds);
    ASSERT_EQ(FD_Startup("Mervane.fd"), RESULT_OK);
    ASSERT_EQ(FD_FindScaled(2, "Mervane-2x.fd"), RESULT_OK);
    ASSERT_EQ(FD_FindScaled(4, "Mervane-4x.fd"), RESULT_OK);

    // Tasks are held back so that the check is surely still under way in the lines below, however
    // fast the machine is.
    PL_HoldTasks(true);
    // True means that a check is running and the caller should ask again later.
    EXPECT_TRUE(FD_BeginScaleCheck(2));
    EXPECT_TRUE(FD_BeginScaleCheck(2)) << "asked again, still under way";
    EXPECT_TRUE(FD_IsScaleFound(2));
    EXPECT_FALSE(FD_HasScale(2));
    // The hold is lifted before the wait, so that the check can finish.
    PL_HoldTasks(false);
    PL_WaitForTasks();
    EXPECT_FALSE(FD_BeginScaleCheck(2)) << "done";
    EXPECT_FALSE(FD_HasScale(2)) << "taken only when asked";
    // Takes the result of the finished check; until this call the scale is found but not usable.
    EXPECT_EQ(FD_OpenFoundScale(2), RESULT_OK);
    EXPECT_TRUE(FD_HasScale(2));

    const std::string logBefore = Log();
    // False here means that the check could not begin, while above it meant done. FD_IsScaleFound
    // tells that this scale has been given up.
    EXPECT_FALSE(FD_BeginScaleCheck(4));
    EXPECT_EQ(Log().substr(logBefore.size()),
              "WARNING pictures for large screens not used: Mervane-4x.fd in use by another program\n");
    EXPECT_FALSE(FD_IsScaleFound(4));
    Release(holder);
    FD_Shutdown();
}
