// Saves that fail or are cut short by a crash never cost the player the file they had.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "core/Log.h"
#include "files/FS_Main.h"
#include "persist/Config.h"
#include "persist/HighScore.h"
#include "persist/Player.h"
#include "platform/PL_File.h"
#include "platform/PL_FileAccess.h"
#include "tests/support/Records.h"
#include "tests/support/TestDir.h"

namespace {
class SafeSave : public ::testing::Test {
protected:
    void SetUp() override {
        LOG_SetFileName("Mervane.log");
        LOG_Open(0);
        FS_Startup(FS_SOURCE_DISK);
        dir.write("Mervane.cfg", RecordInts({1, 10, 0, 60, 60}));
        CFG_LoadFiles();
        HS_SetLastName("Old");
        CFG_SaveNow();
        old = dir.read("Player.dat");
    }
    void TearDown() override {
        PL_SetFileFault(PL_FAULT_NONE, 0, 0);
        CFG_SaveFiles();
        LOG_Close();
    }
    TestDir dir;
    std::string old;
};
}  // namespace

TEST_F(SafeSave, AFailedSaveLeavesThePreviousFileAsItWasAndSaysWhy) {
    // A changed record's save writes the backup first (write 1), then the file itself (write 2).
    struct Case {
        const char* name;
        PL_FileFault fault;
        int nth;
        int error;
        const char* reason;
    } cases[] = {
        {"write", PL_FAULT_WRITE, 2, ENOSPC, "No space left on device"},
        {"short write, then the disk is full", PL_FAULT_SHORT_WRITE, 2, ENOSPC, "No space left on device"},
        {"flush to the disk", PL_FAULT_SYNC, 2, EIO, "Input/output error"},
        {"rename", PL_FAULT_RENAME, 2, EACCES, "Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = dir.read("Mervane.log");
        HS_SetLastName(c.name);
        PL_SetFileFault(c.fault, c.nth, c.error);
        PLR_Save();
        EXPECT_EQ(dir.read("Player.dat"), old);
        EXPECT_TRUE(TemporaryFilesIn(dir.path()).empty());
        const std::string log = dir.read("Mervane.log").substr(before.size());
        EXPECT_EQ(log, std::string("ERROR writing \"Player.dat\" failed: ") + c.reason + "\n");
        HS_SetLastName("Old");
    }
    // Nothing was taken for written: the next save goes through.
    HS_SetLastName("New");
    PLR_Save();
    EXPECT_STREQ(dir.read("Player.dat").c_str() + 8, "New");
    EXPECT_EQ(dir.read("Player.dat.bak"), old);
}

TEST_F(SafeSave, AShortWriteThatGoesOnOrAFailedBackupStillSavesTheWholeRecord) {
    HS_SetLastName("Short");
    PL_SetFileFault(PL_FAULT_SHORT_WRITE, 2, 0);
    PLR_Save();
    std::string saved = dir.read("Player.dat");
    ASSERT_EQ(saved.size(), 457u);
    EXPECT_STREQ(saved.c_str() + 8, "Short");

    // The backup could not be written: it stays as it was, and the record is still saved.
    const std::string backup = dir.read("Player.dat.bak");
    HS_SetLastName("Later");
    PL_SetFileFault(PL_FAULT_WRITE, 1, ENOSPC);
    PLR_Save();
    EXPECT_EQ(dir.read("Player.dat.bak"), backup);
    EXPECT_STREQ(dir.read("Player.dat").c_str() + 8, "Later");
    EXPECT_TRUE(TemporaryFilesIn(dir.path()).empty());
}

// Saves in a loop, killed at random moments: whatever the moment, the file is one whole record.
TEST_F(SafeSave, AKilledSaveLeavesTheOldRecordOrTheNewOne) {
    const int kRounds = 100;
    std::mt19937 random(12345);
    for (int round = 0; round < kRounds; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            for (unsigned n = 0;; ++n) {
                char name[17];
                snprintf(name, sizeof name, "Round%d-%u", round, n % 2);
                HS_SetLastName(name);
                PLR_Save();
                if (n == 0 && write(ready[1], "s", 1) != 1) _exit(1);
            }
        }
        close(ready[1]);
        char byte = 0;
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        close(ready[0]);
        // Some more saves get under way, and the kill lands anywhere in one of them.
        const auto spin = std::chrono::microseconds(random() % 3000);
        for (auto end = std::chrono::steady_clock::now() + spin; std::chrono::steady_clock::now() < end;) {
        }
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);

        const std::string now = dir.read("Player.dat");
        ASSERT_EQ(now.size(), 457u) << "round " << round;
        const std::string name = now.c_str() + 8;
        const std::string expected = "Round" + std::to_string(round) + "-";
        EXPECT_EQ(name.substr(0, expected.size()), expected) << "round " << round;
        EXPECT_EQ(now.substr(0, 8), old.substr(0, 8));
        EXPECT_EQ(now.substr(25), old.substr(25));
        const std::string backup = dir.read("Player.dat.bak");
        EXPECT_EQ(backup.size(), 457u) << "round " << round;
    }
    // What killed saves leave behind is no file of the game's, and goes at the next start.
    HS_SetLastName("After");
    PLR_Save();
    EXPECT_STREQ(dir.read("Player.dat").c_str() + 8, "After");
    CFG_LoadFiles();
    EXPECT_TRUE(TemporaryFilesIn(dir.path()).empty());
    EXPECT_STREQ(dir.read("Player.dat").c_str() + 8, "After");
}
