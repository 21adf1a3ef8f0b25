#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "core/Log.h"
#include "files/FS_Main.h"
#include "persist/Config.h"
#include "persist/HighScore.h"
#include "persist/Player.h"
#include "persist/RecordBytes.h"
#include "tests/support/Records.h"
#include "tests/support/TestDir.h"

namespace {
int32_t IntAt(const std::string& bytes, size_t at) {
    return REC_ReadInt(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
}


class Persist : public ::testing::Test {
protected:
    void SetUp() override { FS_Startup(FS_SOURCE_DISK); }
    void TearDown() override { CFG_SaveFiles(); }
    TestDir dir;
};
}  // namespace

TEST_F(Persist, MissingFilesAreCreatedWithDefaultsAndReadBack) {
    CFG_LoadFiles();
    EXPECT_TRUE(PLR_IsFirstRun());
    std::string cfg = dir.read("Mervane.cfg");
    ASSERT_EQ(cfg.size(), 20u);
    EXPECT_EQ(cfg, RecordInts({1, 10, 0, 60, 60}));
    std::string plr = dir.read("Player.dat");
    ASSERT_EQ(plr.size(), 457u);
    EXPECT_EQ(IntAt(plr, 0), 10);
    EXPECT_EQ(IntAt(plr, 4), 10);
    EXPECT_EQ(std::string(plr.data() + 8, 17), std::string("Mervane\0\0\0\0\0\0\0\0\0\0", 17));
    EXPECT_EQ(IntAt(plr, 25), 1);
    EXPECT_EQ(IntAt(plr, 37 + 17), 500000);
    EXPECT_EQ(IntAt(plr, 37 + 9 * 21 + 17), 10000);
    EXPECT_EQ(IntAt(plr, 247 + 17), 500000);
    EXPECT_EQ(CFG_GetMode(), 1);
    EXPECT_EQ(CFG_GetWindowed(), 0);
}

TEST_F(Persist, SavedSettingsComeBackOnTheNextRunAndSizesStay) {
    CFG_LoadFiles();
    CFG_SetMode(2);
    CFG_SetDifficulty(55);
    CFG_SetWindowed(1);
    CFG_SetVolume(33);
    HS_Insert(2, "Ada", 450000);
    PLR_RecordLevel(2, 14);
    CFG_SaveFiles();
    CFG_LoadFiles();
    EXPECT_FALSE(PLR_IsFirstRun());
    EXPECT_EQ(CFG_GetMode(), 2);
    EXPECT_EQ(CFG_GetDifficulty(), 55);
    EXPECT_EQ(CFG_GetWindowed(), 1);
    EXPECT_EQ(CFG_GetVolume(), 33);
    EXPECT_EQ(IntAt(dir.read("Mervane.cfg"), 16), 60);
    EXPECT_EQ(PLR_GetHighestLevel(2), 14);
    HighScoreEntry e;
    ASSERT_TRUE(HS_GetEntry(2, 1, &e));
    EXPECT_STREQ(e.name, "Ada");
    EXPECT_EQ(dir.read("Mervane.cfg").size(), 20u);
    EXPECT_EQ(dir.read("Player.dat").size(), 457u);
}

TEST_F(Persist, DamagedFilesNeverReachTheGame) {
    // Out-of-range settings, an overlong file, and a player file with no terminators.
    dir.write("Mervane.cfg", RecordInts({7, 0, 5, 900, -3, 99, 99}));
    dir.write("Player.dat", std::string(457 + 40, 'x'));
    CFG_LoadFiles();
    EXPECT_EQ(CFG_GetMode(), 1);
    EXPECT_EQ(CFG_GetDifficulty(), 10);
    EXPECT_EQ(CFG_GetWindowed(), 0);
    EXPECT_EQ(CFG_GetVolume(), 60);
    EXPECT_EQ(std::strlen(HS_GetLastName()), 16u);
    HighScoreEntry e;
    ASSERT_TRUE(HS_GetEntry(1, 0, &e));
    EXPECT_EQ(std::strlen(e.name), 16u);
    EXPECT_EQ(HS_GetLastRank(1), 0);
    EXPECT_EQ(HS_GetShownTable(), 1);
    CFG_SaveFiles();
    EXPECT_EQ(dir.read("Mervane.cfg"), RecordInts({1, 10, 0, 60, 60}));
    EXPECT_EQ(dir.read("Player.dat").size(), 457u);
}

TEST_F(Persist, ShortFilesReadAsFarAsTheyGo) {
    dir.write("Mervane.cfg", RecordInts({2, 42}));
    dir.write("Player.dat", RecordInts({3, 4}));
    CFG_LoadFiles();
    EXPECT_EQ(CFG_GetMode(), 2);
    EXPECT_EQ(CFG_GetDifficulty(), 42);
    EXPECT_EQ(CFG_GetWindowed(), 0);
    EXPECT_EQ(CFG_GetVolume(), 0);
    EXPECT_STREQ(HS_GetLastName(), "");
}

TEST_F(Persist, AFolderThatTakesNoFilesKeepsTheDefaults) {
    // A folder in the file's place: it can be neither opened nor created.
    std::filesystem::create_directory(dir.file("Mervane.cfg"));
    std::filesystem::create_directory(dir.file("Player.dat"));
    CFG_LoadFiles();
    EXPECT_EQ(CFG_GetDifficulty(), 10);
    EXPECT_EQ(CFG_GetVolume(), 60);
    EXPECT_STREQ(HS_GetLastName(), "Mervane");
    // Saving fails too, and says so once per file.
    int32_t errors = LOG_GetCounts().errors;
    CFG_SaveFiles();
    EXPECT_EQ(LOG_GetCounts().errors, errors + 2);
}

TEST_F(Persist, HighScoreRules) {
    CFG_LoadFiles();
    EXPECT_FALSE(HS_IsHighScore(1, 10000));
    EXPECT_TRUE(HS_IsHighScore(1, 10001));
    EXPECT_EQ(HS_Insert(1, "Tenth", 10001), 10);
    EXPECT_EQ(HS_Insert(1, "Tie", 300000), 4);  // ties go below
    HighScoreEntry e;
    HS_GetEntry(1, 2, &e);
    EXPECT_STREQ(e.name, "Mervane");
    HS_GetEntry(1, 3, &e);
    EXPECT_STREQ(e.name, "Tie");
    HS_GetEntry(1, 9, &e);
    EXPECT_EQ(e.score, 20000);  // the old rank 10 dropped
    EXPECT_EQ(HS_GetLastRank(1), 4);
    EXPECT_EQ(HS_Insert(1, "Low", 5), 0);
    EXPECT_EQ(HS_GetLastRank(1), 4);

    HS_Insert(2, "Other", 1);  // no row: mark unchanged
    HS_Insert(2, "Other", 600000);
    HS_Reset(1);
    EXPECT_EQ(HS_GetLastRank(1), 0);
    EXPECT_EQ(HS_GetLastRank(2), 1);
    HS_GetEntry(1, 3, &e);
    EXPECT_EQ(e.score, 200000);
    EXPECT_FALSE(HS_GetEntry(1, 10, &e));
    EXPECT_FALSE(HS_GetEntry(1, -1, &e));
}

TEST_F(Persist, NamesNeverLeaveTheirField) {
    CFG_LoadFiles();
    const char* longName = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    HS_SetLastName(longName);
    EXPECT_STREQ(HS_GetLastName(), "ABCDEFGHIJKLMNOP");
    HS_Insert(2, longName, 999999);
    HighScoreEntry e;
    HS_GetEntry(2, 0, &e);
    EXPECT_STREQ(e.name, "ABCDEFGHIJKLMNOP");
    HS_GetEntry(2, 1, &e);
    EXPECT_EQ(e.score, 500000);
}
