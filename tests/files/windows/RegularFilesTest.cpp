// Names that are no regular file (a folder, a device) never open.
#include <filesystem>
#include <string>

#include "core/Result.h"
#include "files/FS_Main.h"
#include "tests/files/FilesFixture.h"

namespace {
using FileLayerTest = FilesTest;

TEST_F(FileLayerTest, OnlyRegularFilesOpen) {
    std::filesystem::create_directory(dir.file("folder"));
    struct Case {
        const char* path;
        uint32_t access, disposition;
    } cases[] = {
        {"folder", FS_ACCESS_READ, FS_OPEN_EXISTING},
        {"folder", FS_ACCESS_READWRITE, FS_CREATE_ALWAYS},
        {"NUL", FS_ACCESS_READ, FS_OPEN_EXISTING},  // reads nothing forever
        {"NUL", FS_ACCESS_WRITE, FS_CREATE_ALWAYS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        FileHandle file = nullptr;
        const size_t logged = Log().size();
        EXPECT_EQ(FS_OpenFile(c.path, &file, c.access, c.disposition), RESULT_FAILED);
        EXPECT_EQ(file, nullptr);
        EXPECT_EQ(FS_GetLastError(), FS_ERROR_NOT_REGULAR);
        EXPECT_EQ(Log().substr(logged), std::string("ERROR \"") + c.path + "\" is not a regular file, not opened\n");
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("folder")));
    FileHandle missing = nullptr;
    EXPECT_EQ(FS_OpenFile("missing", &missing, FS_ACCESS_READ, FS_OPEN_EXISTING), RESULT_FAILED);
    EXPECT_EQ(FS_GetLastError(), FS_ERROR_MISSING);
    EXPECT_STREQ(FS_GetLastErrorText(), "No such file or directory");
}
}  // namespace
