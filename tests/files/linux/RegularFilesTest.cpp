// Names that are no regular file never open, and nothing waits on them.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "files/FS_Main.h"
#include "tests/files/FilesFixture.h"

namespace {
using FileLayerTest = FilesTest;

TEST_F(FileLayerTest, OnlyRegularFilesOpenAndNothingElseIsWaitedOn) {
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0644), 0);
    ASSERT_EQ(mkdir(dir.file("folder").c_str(), 0755), 0);
    ASSERT_EQ(symlink("/dev/null", dir.file("device").c_str()), 0);
    struct Case {
        const char* path;
        uint32_t access, disposition;
    } cases[] = {
        {"fifo", FS_ACCESS_READ, FS_OPEN_EXISTING},       // a read would wait for a writer forever
        {"fifo", FS_ACCESS_WRITE, FS_OPEN_EXISTING},      // and an open for writing for a reader
        {"fifo", FS_ACCESS_READWRITE, FS_CREATE_ALWAYS},  // nor is it emptied
        {"folder", FS_ACCESS_READ, FS_OPEN_EXISTING},    {"device", FS_ACCESS_READ, FS_OPEN_EXISTING},
        {"/dev/zero", FS_ACCESS_READ, FS_OPEN_EXISTING},  // would read forever
    };
    for (const Case& c : cases) ExpectRefusedAsNoFile(c.path, c.access, c.disposition);
    ExpectMissingIsMissing();
}
}  // namespace
