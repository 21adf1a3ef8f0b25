// Saves that fail or are cut short by a crash never cost the player the file they had.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "core/Log.h"
#include "files/FS_Main.h"
#include "persist/Config.h"
#include "persist/HighScore.h"
#include "persist/Player.h"
#include "platform/PL_File.h"
#include "platform/PL_FileAccess.h"
#include "tests/persist/SafeSaveFixture.h"
#include "tests/support/Records.h"
#include "tests/support/TestDir.h"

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
