/*
 * Sets up and takes down the log and the file layer around each test, and holds the checks that
 * several tests share. Refusals are checked by result, handle, error code and log text together.
 */
#include "tests/files/FilesFixture.h"

#include "core/Log.h"
#include "core/Result.h"
#include "files/FS_DataFile.h"
#include "files/FS_Main.h"
#include "platform/PL_File.h"

void FilesTest::SetUp() {
    LOG_SetFileName("Mervane.log");
    LOG_Open(0);
    FS_Startup(FS_SOURCE_DISK);
}

// The log closes last because FS_Shutdown still writes a line for each file left open.
void FilesTest::TearDown() {
    FD_Shutdown();
    FS_Shutdown();
    LOG_Close();
}

int FilesTest::Count(const std::string& text, const std::string& part) {
    int n = 0;
    // Stepping by one also counts overlapping matches: "aa" occurs twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

void FilesTest::ExpectRefusedAsNoFile(const char* path, uint32_t access, uint32_t disposition) {
    SCOPED_TRACE(path);
    FileHandle file = nullptr;
    // Only what this open adds is compared, so it must log exactly one line.
    const size_t logged = Log().size();
    EXPECT_EQ(FS_OpenFile(path, &file, access, disposition), RESULT_FAILED);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(FS_GetLastError(), FS_ERROR_NOT_REGULAR);
    EXPECT_EQ(Log().substr(logged), std::string("ERROR \"") + path + "\" is not a regular file, not opened\n");
}

void FilesTest::ExpectMissingIsMissing() {
    FileHandle missing = nullptr;
    EXPECT_EQ(FS_OpenFile("missing", &missing, FS_ACCESS_READ, FS_OPEN_EXISTING), RESULT_FAILED);
    EXPECT_EQ(FS_GetLastError(), FS_ERROR_MISSING);
    EXPECT_STREQ(FS_GetLastErrorText(), "No such file or directory");
}
