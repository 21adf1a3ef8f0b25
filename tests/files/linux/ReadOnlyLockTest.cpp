// An account that may only read the installed archive cannot keep its players out.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "core/Result.h"
#include "files/FS_Main.h"
#include "tests/files/FilesFixture.h"
#include "tests/support/ForkedProgram.h"

namespace {
using FileLayerTest = FilesTest;

// Another account that may only read the installed archive holds every lock it can take on it:
// an exclusive flock and a POSIX read lock; a write lock it may not have (the file is open only
// for reading).
bool TakeEveryLockAsNobody(const char* path) {
    const passwd* nobody = getpwnam("nobody");
    if (!nobody || setgroups(0, nullptr) != 0 || setresgid(nobody->pw_gid, nobody->pw_gid, nobody->pw_gid) != 0 ||
        setresuid(nobody->pw_uid, nobody->pw_uid, nobody->pw_uid) != 0)
        return false;
    const int fd = open(path, O_RDONLY);
    struct flock shared {};
    shared.l_type = F_RDLCK;
    struct flock alone {};
    alone.l_type = F_WRLCK;
    return fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 && fcntl(fd, F_SETLK, &shared) == 0 &&
           fcntl(fd, F_OFD_SETLK, &alone) != 0;
}

TEST_F(FileLayerTest, AnAccountThatMayOnlyReadAFileCannotLockItsReadersOut) {
    if (geteuid() != 0) GTEST_SKIP() << "another account needs root to become";
    dir.write("Mervane.fd", "archive");
    ASSERT_EQ(chmod(dir.file("Mervane.fd").c_str(), 0644), 0);
    const std::string path = dir.file("Mervane.fd");
    const pid_t holder = HeldByAnotherProgram([&] { return TakeEveryLockAsNobody(path.c_str()); });
    ASSERT_GT(holder, 0);
    FileHandle file = nullptr;
    EXPECT_EQ(FS_OpenFile("Mervane.fd", &file, FS_ACCESS_READ, FS_OPEN_EXISTING), RESULT_OK) << FS_GetLastErrorText();
    FS_CloseFile(file);
    EndOtherProgram(holder);
}

}  // namespace
