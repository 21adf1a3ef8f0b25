// Names that are no regular file (a folder, a device) never open.
#include <filesystem>
#include <string>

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
    for (const Case& c : cases) ExpectRefusedAsNoFile(c.path, c.access, c.disposition);
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("folder")));
    ExpectMissingIsMissing();
}
}  // namespace
