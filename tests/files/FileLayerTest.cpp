/*
 * Drives the file layer through its public calls on small files in a fresh folder, checking result
 * codes, error texts, file contents and allocation counts. A handle is the address of a slot in
 * the layer's table and the slot points to the File, which is why tests compare handles by
 * arithmetic and reach the object with one dereference. FS_CloseFile nulls the handle variable it
 * is given. The fixture starts the layer before each test and shuts it down after, so tests about
 * shutdown or start-up modes call those steps themselves.
 */
#include <string>
#include <vector>

#include "core/Mem.h"
#include "core/Result.h"
#include "files/FS_Main.h"
#include "platform/PL_File.h"
#include "tests/files/FilesFixture.h"
#include "tests/files/OtherProgram.h"

namespace {
using FileLayerTest = FilesTest;

// A failed open is recorded but does not stop the test: gtest's ASSERT macros need a function
// returning void, so the caller goes on with whatever handle came back.
FileHandle OpenRead(const char* path) {
    FileHandle handle = nullptr;
    EXPECT_EQ(FS_OpenFile(path, &handle, FS_ACCESS_READ, FS_OPEN_EXISTING), RESULT_OK) << path;
    return handle;
}

TEST_F(FileLayerTest, ReadTellsEndOfFileFromFailure) {
    dir.write("abc.bin", "abc");
    FileHandle file = OpenRead("abc.bin");
    // Zero-filled and longer than the three bytes read, so the text in it ends with a zero.
    char buffer[8] = {};
    // Fewer bytes than asked for is still a good read.
    EXPECT_EQ(FS_ReadFile(file, buffer, sizeof buffer), RESULT_OK);
    EXPECT_EQ(std::string(buffer), "abc");
    // The first read left the position at 3, the end, so this one gets no bytes at all.
    EXPECT_EQ(FS_ReadFile(file, buffer, sizeof buffer), RESULT_END_OF_FILE);
    EXPECT_EQ(FS_CloseFile(file), RESULT_OK);

    FileHandle writeOnly = nullptr;
    ASSERT_EQ(FS_OpenFile("abc.bin", &writeOnly, FS_ACCESS_WRITE, FS_OPEN_EXISTING), RESULT_OK);
    // A handle without read access must give a plain failure, or a loop reading until the end
    // would take the error for a finished file.
    EXPECT_EQ(FS_ReadFile(writeOnly, buffer, sizeof buffer), RESULT_FAILED);
    FS_CloseFile(writeOnly);
}

TEST_F(FileLayerTest, WritesAndSeeksWithEveryOrigin) {
    FileHandle file = nullptr;
    ASSERT_EQ(FS_OpenFile("data.bin", &file, FS_ACCESS_READWRITE, FS_OPEN_ALWAYS), RESULT_OK);
    ASSERT_EQ(FS_WriteFile(file, "0123456789", 10), RESULT_OK);
    EXPECT_EQ(FS_GetFileSize(file), 10u);
    // FS_SeekFile returns only a result code, so the position is read from the File itself.
    File* object = *file;
    struct Case {
        int32_t distance;
        uint32_t origin;
        int32_t result;
        uint32_t position;
    } cases[] = {
        {3, FS_SEEK_BEGIN, RESULT_OK, 3},      {2, FS_SEEK_CURRENT, RESULT_OK, 5},
        {-1, FS_SEEK_END, RESULT_OK, 9},       {-4, FS_SEEK_CURRENT, RESULT_OK, 5},
        {4, 0, RESULT_BAD_ARGUMENT, 5},        {4, 7, RESULT_BAD_ARGUMENT, 5},
        {-1, FS_SEEK_BEGIN, RESULT_FAILED, 5}, {-11, FS_SEEK_END, RESULT_FAILED, 5},
        {20, FS_SEEK_BEGIN, RESULT_OK, 20},  // past the end is allowed, as on the system
    };
    // The order of the cases matters, as each starts where the one before left the position. The
    // write leaves it at 10; then come 3, 3 + 2 = 5, 10 - 1 = 9 and 9 - 4 = 5. The four refused
    // seeks, two with unknown origins and two landing at -1, must leave it at 5.
    for (const Case& c : cases) {
        EXPECT_EQ(FS_SeekFile(file, c.distance, c.origin), c.result) << c.distance << " from " << c.origin;
        EXPECT_EQ(object->Tell(), c.position) << c.distance << " from " << c.origin;
    }
    ASSERT_EQ(FS_SeekFile(file, 5, FS_SEEK_BEGIN), RESULT_OK);
    // Five bytes are read; the sixth stays zero and ends the string.
    char buffer[6] = {};
    EXPECT_EQ(FS_ReadFile(file, buffer, 5), RESULT_OK);
    EXPECT_EQ(std::string(buffer), "56789");
    FS_CloseFile(file);
}

TEST_F(FileLayerTest, SecondOpenOfAnOpenFileFails) {
    dir.write("shared.bin", "x");
    FileHandle first = OpenRead("shared.bin");
    FileHandle second = first;  // must be cleared by the refusal
    EXPECT_EQ(FS_OpenFile("shared.bin", &second, FS_ACCESS_READ, FS_OPEN_EXISTING), RESULT_FAILED);
    EXPECT_EQ(second, nullptr);
    // Nor may a refused open empty the file under its owner.
    EXPECT_EQ(FS_OpenFile("shared.bin", &second, FS_ACCESS_WRITE, FS_CREATE_ALWAYS), RESULT_FAILED);
    // FS_CREATE_ALWAYS empties a file it opens, so the refusal has to come before the system's
    // open touches the contents.
    EXPECT_EQ(dir.read("shared.bin"), "x");
    EXPECT_STREQ(FS_GetLastErrorText(), "open already");
    FS_CloseFile(first);
    second = OpenRead("shared.bin");
    EXPECT_NE(second, nullptr);
    FS_CloseFile(second);
}

// Opens that fail after the file was found (emptying a file opened only for reading, a lock
// taken elsewhere) leave nothing behind that refuses the next open.
TEST_F(FileLayerTest, AFailedOpenLeavesTheFileFreeForTheNext) {
    dir.write("record.dat", "kept");
    // Both dispositions have to empty the file, which read access alone does not permit.
    for (uint32_t disposition : {FS_CREATE_ALWAYS, FS_TRUNCATE_EXISTING}) {
        FileHandle file = nullptr;
        EXPECT_EQ(FS_OpenFile("record.dat", &file, FS_ACCESS_READ, disposition), RESULT_FAILED) << disposition;
        EXPECT_EQ(dir.read("record.dat"), "kept");
        file = OpenRead("record.dat");
        EXPECT_NE(file, nullptr) << disposition;
        FS_CloseFile(file);
    }
}

TEST_F(FileLayerTest, ReadersShareAFileWithOtherProgramsAndAWriterIsAlone) {
    dir.write("shared.fd", "archive");
    // Another account reading the installed archive.
    OtherProgram holder = OtherProgramHolds("shared.fd", PL_FILE_READ);
    EXPECT_TRUE(holder.holds);
    FileHandle file = OpenRead("shared.fd");
    EXPECT_NE(file, nullptr) << "a reader is let in beside another reader";
    FS_CloseFile(file);
    EXPECT_EQ(FS_OpenFile("shared.fd", &file, FS_ACCESS_READWRITE, FS_OPEN_EXISTING), RESULT_FAILED);
    EXPECT_EQ(FS_GetLastError(), FS_ERROR_IN_USE);
    // The reader has to let go first, since a writer can only hold the file alone.
    Release(holder);

    holder = OtherProgramHolds("shared.fd", PL_FILE_WRITE);
    EXPECT_TRUE(holder.holds);
    EXPECT_EQ(FS_OpenFile("shared.fd", &file, FS_ACCESS_READ, FS_OPEN_EXISTING), RESULT_FAILED);
    EXPECT_EQ(FS_GetLastError(), FS_ERROR_IN_USE);
    EXPECT_STREQ(FS_GetLastErrorText(), "in use by another program");
    Release(holder);
}

TEST_F(FileLayerTest, DispositionsDecideWhetherAMissingFileIsCreated) {
    FileHandle file = nullptr;
    EXPECT_EQ(FS_OpenFile("missing.bin", &file, FS_ACCESS_READ, FS_OPEN_EXISTING), RESULT_FAILED);
    EXPECT_EQ(file, nullptr);
    // A refused open must not leave an empty file behind.
    EXPECT_FALSE(dir.exists("missing.bin"));

    ASSERT_EQ(FS_OpenFile("missing.bin", &file, FS_ACCESS_READWRITE, FS_OPEN_ALWAYS), RESULT_OK);
    EXPECT_EQ(FS_GetFileSize(file), 0u);
    FS_CloseFile(file);
    EXPECT_TRUE(dir.exists("missing.bin"));

    // Open-always keeps what an existing file holds.
    dir.write("kept.bin", "keep");
    ASSERT_EQ(FS_OpenFile("kept.bin", &file, FS_ACCESS_READWRITE, FS_OPEN_ALWAYS), RESULT_OK);
    EXPECT_EQ(FS_GetFileSize(file), 4u);
    FS_CloseFile(file);
}

TEST_F(FileLayerTest, SlotsAreTakenLowestFirstAndClosingClearsTheHandle) {
    const char* names[] = {"a", "b", "c", "d"};
    for (const char* n : names) dir.write(n, n);
    // Taken before the opens, so that the count after the last close shows whether each open gave
    // back what it allocated.
    int32_t live = MEM_GetLiveCount();
    FileHandle a = OpenRead("a"), b = OpenRead("b"), c = OpenRead("c");
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(c, a + 2);
    // Closing nulls b, so the slot's address is kept here for the comparison with d.
    FileHandle oldB = b;
    EXPECT_EQ(FS_CloseFile(b), RESULT_OK);
    EXPECT_EQ(b, nullptr);
    // Closing a null handle is an error result, not a crash.
    EXPECT_EQ(FS_CloseFile(b), RESULT_FAILED);
    FileHandle d = OpenRead("d");
    // The lowest free slot is the one b left, although c still occupies the slot after it.
    EXPECT_EQ(d, oldB);
    EXPECT_STREQ(FS_GetFileName(d), "d");
    FS_CloseFile(a);
    FS_CloseFile(c);
    FS_CloseFile(d);
    EXPECT_EQ(MEM_GetLiveCount(), live);
}

TEST_F(FileLayerTest, AFullTableRefusesTheNextOpen) {
    std::vector<FileHandle> handles;
    // These opens take all 300 slots, so the next one has nowhere to go.
    for (int i = 0; i < 300; ++i) {
        std::string name = "f" + std::to_string(i);
        dir.write(name, "");
        handles.push_back(OpenRead(name.c_str()));
    }
    dir.write("one-more", "");
    FileHandle extra = nullptr;
    EXPECT_EQ(FS_OpenFile("one-more", &extra, FS_ACCESS_READ, FS_OPEN_EXISTING), RESULT_FAILED);
    EXPECT_EQ(extra, nullptr);
    FS_CloseFile(handles[150]);
    EXPECT_EQ(FS_OpenFile("one-more", &extra, FS_ACCESS_READ, FS_OPEN_EXISTING), RESULT_OK);
    // handles[150] was nulled by its own close, so the loop does not close the slot that extra may
    // have taken over.
    for (FileHandle& h : handles) FS_CloseFile(h);
    FS_CloseFile(extra);
}

TEST_F(FileLayerTest, MapsTheWholeFileAndCloseReleasesTheView) {
    dir.write("mapped.bin", "mapped bytes");
    FileHandle file = OpenRead("mapped.bin");
    void* view = nullptr;
    ASSERT_EQ(FS_MapFile(file, &view, FS_PAGE_READONLY), RESULT_OK);
    ASSERT_NE(view, nullptr);
    // The length is given because a mapped view has no terminating zero.
    EXPECT_EQ(std::string(static_cast<const char*>(view), 12), "mapped bytes");
    EXPECT_TRUE(ProcessMaps(dir.file("mapped.bin")));

    EXPECT_EQ(FS_UnmapFile(file, view), RESULT_OK);
    EXPECT_EQ(view, nullptr);
    EXPECT_FALSE(ProcessMaps(dir.file("mapped.bin")));

    // This view is deliberately left mapped, so that closing the file has to release it.
    ASSERT_EQ(FS_MapFile(file, &view, FS_PAGE_READONLY), RESULT_OK);
    EXPECT_EQ(FS_CloseFile(file), RESULT_OK);
    EXPECT_FALSE(ProcessMaps(dir.file("mapped.bin")));

    dir.write("empty.bin", "");
    file = OpenRead("empty.bin");
    // A file of no bytes cannot be mapped. The variable still holds the address of the view
    // released by the close, so the failing call itself has to clear it.
    EXPECT_EQ(FS_MapFile(file, &view, FS_PAGE_READONLY), RESULT_FAILED);
    EXPECT_EQ(view, nullptr);
    FS_CloseFile(file);
}

TEST_F(FileLayerTest, BackslashesAreFolderSeparators) {
    dir.write("Data/Panels/Main.pnl", "panel");
    FileHandle file = OpenRead(".\\Data\\Panels\\Main.pnl");
    // The name is kept as the caller wrote it; only the path used to find the file is converted.
    EXPECT_STREQ(FS_GetFileName(file), ".\\Data\\Panels\\Main.pnl");
    EXPECT_EQ(FS_GetFileSize(file), 5u);
    FS_CloseFile(file);
}

TEST_F(FileLayerTest, ShutdownReportsAndClosesWhatIsLeftOpen) {
    dir.write("left.bin", "x");
    dir.write("closed.bin", "x");
    int32_t live = MEM_GetLiveCount();
    // The handle is dropped on purpose, leaving the file for FS_Shutdown to find.
    OpenRead("left.bin");
    FileHandle closed = OpenRead("closed.bin");
    FS_CloseFile(closed);
    FS_Shutdown();
    std::string log = Log();
    EXPECT_EQ(Count(log, "ERROR file \"left.bin\" is not closed, closing...\n"), 1);
    EXPECT_EQ(Count(log, "closed.bin"), 0);
    EXPECT_EQ(MEM_GetLiveCount(), live);
    // The file is closed: it opens again once the layer is back.
    FS_Shutdown();
    // A second shutdown finds nothing open, so the count stays at 1.
    EXPECT_EQ(Count(Log(), "is not closed"), 1);
    FS_Startup(FS_SOURCE_DISK);
    FileHandle again = OpenRead("left.bin");
    FS_CloseFile(again);
}

TEST_F(FileLayerTest, OnlyTheDiskModeOpensFiles) {
    // The fixture has already chosen the disk mode, and only a shutdown lets another be chosen.
    FS_Shutdown();
    FS_Startup(2);
    FS_Startup(FS_SOURCE_DISK);  // the first mode sticks
    dir.write("x.bin", "x");
    FileHandle file = nullptr;
    // The file exists, so it is the mode that refuses the open.
    EXPECT_EQ(FS_OpenFile("x.bin", &file, FS_ACCESS_READ, FS_OPEN_EXISTING), RESULT_FAILED);
    EXPECT_EQ(file, nullptr);
}

}  // namespace
