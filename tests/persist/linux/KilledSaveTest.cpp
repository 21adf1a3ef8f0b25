// A save cut short by a crash never costs the player the file they had.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include "persist/HighScore.h"
#include "persist/Config.h"
#include "persist/Player.h"
#include "tests/persist/SafeSaveFixture.h"
#include "tests/support/TestDir.h"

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
