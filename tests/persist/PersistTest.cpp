/*
 * Takes the settings file and the player file through loading, saving, damage and refusal, inside
 * a folder made for each test. A test usually puts bytes in place, calls CFG_LoadFiles, which
 * loads both files, changes values through the setters and saves with CFG_SaveNow or
 * CFG_SaveFiles. It then compares the bytes on disk, the values the game would see and the lines
 * in the log. The loaded records, the observer and the read-only switch belong to the process and
 * not to the fixture, so tests load first and put switches back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Log.h"
#include "files/FS_Main.h"
#include "persist/Config.h"
#include "persist/HighScore.h"
#include "persist/Player.h"
#include "persist/RecordBytes.h"
#include "platform/PL_FileAccess.h"
#include "tests/support/NonFile.h"
#include "tests/support/Records.h"
#include "tests/support/TestDir.h"

namespace {
// Reads the integer stored at a byte offset. Nothing checks the length, so callers assert the file
// size first.
int32_t IntAt(const std::string& bytes, size_t at) {
    return REC_ReadInt(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
}

class Persist : public ::testing::Test {
protected:
    void SetUp() override {
        // The log is named and opened before the file system starts, so messages from then on are
        // kept.
        LOG_SetFileName("Mervane.log");
        LOG_Open(0);
        FS_Startup(FS_SOURCE_DISK);
    }
    void TearDown() override {
        // Saves while the log is still open. This may write to the folder again, so a test has to
        // check its files before it ends.
        CFG_SaveFiles();
        LOG_Close();
    }
    std::string Log() const { return dir.read("Mervane.log"); }
    static int Count(const std::string& text, const std::string& part) {
        int n = 0;
        // The search resumes one character after each hit, so overlapping hits would count as
        // well.
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
    // Constructed before SetUp and destroyed after TearDown, so the folder outlasts the final save
    // and the closing of the log.
    TestDir dir;
};

// A whole player record unlike the defaults: its last name says which one it is.
std::string PlayerNamed(const char* name) {
    // The zero fill also ends the name: its field has 17 bytes, so a name may have up to 16
    // characters.
    std::string bytes(457, '\0');
    std::memcpy(&bytes[8], name, std::strlen(name));
    // The default here is 1, so a 2 tells this record from a newly made one.
    REC_WriteInt(reinterpret_cast<uint8_t*>(&bytes[25]), 2);
    return bytes;
}
}  // namespace

TEST_F(Persist, MissingFilesAreCreatedWithDefaultsAndReadBack) {
    CFG_LoadFiles();
    EXPECT_TRUE(PLR_IsFirstRun());
    std::string cfg = dir.read("Mervane.cfg");
    ASSERT_EQ(cfg.size(), 20u);
    // The order is mode, difficulty, windowed, volume and a fifth number that the tests see only
    // in the file.
    EXPECT_EQ(cfg, RecordInts({1, 10, 0, 60, 60}));
    std::string plr = dir.read("Player.dat");
    ASSERT_EQ(plr.size(), 457u);
    EXPECT_EQ(IntAt(plr, 0), 10);
    EXPECT_EQ(IntAt(plr, 4), 10);
    EXPECT_EQ(std::string(plr.data() + 8, 17), std::string("Mervane\0\0\0\0\0\0\0\0\0\0", 17));
    EXPECT_EQ(IntAt(plr, 25), 1);
    // The first score table starts at byte 37. A row is 21 bytes, a 17-byte name and then the
    // score, so ten rows take 210 and the second table starts at 247. Its ten rows end at 457, the
    // size of the file.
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
    // Falls below the 500000 in row 0, so it is looked up in row 1 further down.
    HS_Insert(2, "Ada", 450000);
    PLR_RecordLevel(2, 14);
    CFG_SaveFiles();
    // A second load in the same process stands in for the next run. It finds files this time, so
    // the first-run flag has to go back to false.
    CFG_LoadFiles();
    EXPECT_FALSE(PLR_IsFirstRun());
    EXPECT_EQ(CFG_GetMode(), 2);
    EXPECT_EQ(CFG_GetDifficulty(), 55);
    EXPECT_EQ(CFG_GetWindowed(), 1);
    EXPECT_EQ(CFG_GetVolume(), 33);
    // Byte 16 is the fifth number: a new volume must not change it.
    EXPECT_EQ(IntAt(dir.read("Mervane.cfg"), 16), 60);
    EXPECT_EQ(PLR_GetHighestLevel(2), 14);
    HighScoreEntry e;
    ASSERT_TRUE(HS_GetEntry(2, 1, &e));
    EXPECT_STREQ(e.name, "Ada");
    EXPECT_EQ(dir.read("Mervane.cfg").size(), 20u);
    EXPECT_EQ(dir.read("Player.dat").size(), 457u);
}

TEST_F(Persist, ImpossibleValuesInWholeFilesNeverReachTheGame) {
    // Out-of-range settings, and a player file with no terminators.
    dir.write("Mervane.cfg", RecordInts({7, 0, 5, 900, -3}));
    // The size is right, so the file counts as whole and its contents must be repaired field by
    // field. No name has an end, and every number is made of 'x' bytes.
    dir.write("Player.dat", std::string(457, 'x'));
    CFG_LoadFiles();
    EXPECT_EQ(CFG_GetMode(), 1);
    EXPECT_EQ(CFG_GetDifficulty(), 10);
    EXPECT_EQ(CFG_GetWindowed(), 0);
    EXPECT_EQ(CFG_GetVolume(), 60);
    // A 17-byte field without an end is cut to 16 characters plus the terminator.
    EXPECT_EQ(std::strlen(HS_GetLastName()), 16u);
    HighScoreEntry e;
    ASSERT_TRUE(HS_GetEntry(1, 0, &e));
    EXPECT_EQ(std::strlen(e.name), 16u);
    EXPECT_EQ(HS_GetLastRank(1), 0);
    EXPECT_EQ(HS_GetShownTable(), 1);
    CFG_SaveFiles();
    // The save writes the corrected values, so the impossible ones are gone from the disk too.
    EXPECT_EQ(dir.read("Mervane.cfg"), RecordInts({1, 10, 0, 60, 60}));
    EXPECT_EQ(dir.read("Player.dat").size(), 457u);
}

TEST_F(Persist, DamagedFilesAreSetAsideAndTheBackupOrTheDefaultsPlayed) {
    // Each case pairs a player file of the wrong length with a backup that is whole, absent or
    // damaged itself. Only a whole backup is played; otherwise the default name "Mervane" appears.
    struct Case {
        const char* name;
        std::string player, backup;
        const char* lastName;  // of the record played
        const char* says;
    } cases[] = {
        {"emptied by a crash", "", PlayerNamed("Backup"), "Backup", "(0 bytes)"},
        {"one byte short, no backup", PlayerNamed("Short").substr(0, 456), "", "Mervane", "defaults used"},
        {"overlong, backup short too", PlayerNamed("Long") + "x", PlayerNamed("Bad").substr(0, 100), "Mervane",
         "(458 bytes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder. A damaged file left by an earlier case would push the next
        // one to another name, and an old backup would be played.
        for (const char* side : {"Player.dat.bak", "Player.dat.damaged", "Player.dat.damaged.2"})
            std::filesystem::remove(dir.file(side));
        // The settings file is whole, so the warnings counted below can only concern the player
        // file.
        dir.write("Mervane.cfg", RecordInts({2, 10, 0, 60, 60}));
        dir.write("Player.dat", c.player);
        if (!c.backup.empty()) dir.write("Player.dat.bak", c.backup);
        // The log is never emptied between cases; cutting off this much leaves the lines of the
        // current one.
        const std::string logBefore = Log();
        CFG_LoadFiles();
        // A damaged file still shows that the game has run before, even when the defaults are
        // played.
        EXPECT_FALSE(PLR_IsFirstRun());
        EXPECT_STREQ(HS_GetLastName(), c.lastName);
        // The damaged bytes are kept as they were, and a whole file stands in their place at once.
        EXPECT_EQ(dir.read("Player.dat.damaged"), c.player);
        const std::string now = dir.read("Player.dat");
        ASSERT_EQ(now.size(), 457u);
        EXPECT_STREQ(now.c_str() + 8, c.lastName);
        if (!c.backup.empty()) {
            // The backup is only read: neither the damaged file nor the new one may replace it
            // here.
            EXPECT_EQ(dir.read("Player.dat.bak"), c.backup);
        }
        const std::string log = Log().substr(logBefore.size());
        EXPECT_EQ(Count(log, "WARNING \"Player.dat\" is damaged"), 1) << log;
        EXPECT_EQ(Count(log, "kept as \"Player.dat.damaged\""), 1) << log;
        EXPECT_EQ(Count(log, c.says), 1) << log;
        // A missing backup must not be reported as a missing file.
        EXPECT_EQ(Count(log, "not found"), 0) << log;
        CFG_SaveFiles();
    }
}

TEST_F(Persist, AnEarlierDamagedFileIsNeverReplaced) {
    dir.write("Player.dat.damaged", "first");
    // An empty file counts as damaged, not as missing, so it is set aside like the other one.
    dir.write("Mervane.cfg", "");
    dir.write("Player.dat", "second");
    CFG_LoadFiles();
    EXPECT_EQ(dir.read("Player.dat.damaged"), "first");
    EXPECT_EQ(dir.read("Player.dat.damaged.2"), "second");
    EXPECT_EQ(dir.read("Mervane.cfg.damaged"), "");
    EXPECT_EQ(dir.read("Mervane.cfg"), RecordInts({1, 10, 0, 60, 60}));
}

TEST_F(Persist, EachSaveKeepsTheReplacedFileAsTheBackupAndAnUnchangedRecordIsNotWritten) {
    dir.write("Mervane.cfg", RecordInts({1, 10, 0, 60, 60}));
    dir.write("Player.dat", PlayerNamed("First"));
    CFG_LoadFiles();
    // Nothing has changed since the load, so this save must write nothing and make no backups.
    CFG_SaveNow();
    EXPECT_FALSE(dir.exists("Player.dat.bak"));
    EXPECT_FALSE(dir.exists("Mervane.cfg.bak"));
    HS_SetLastName("Second");
    CFG_SetVolume(5);
    CFG_SaveNow();
    // The backup is one save behind: First after Second is saved, and Second after Third is saved.
    EXPECT_EQ(dir.read("Player.dat.bak"), PlayerNamed("First"));
    EXPECT_STREQ(dir.read("Player.dat").c_str() + 8, "Second");
    EXPECT_EQ(dir.read("Mervane.cfg.bak"), RecordInts({1, 10, 0, 60, 60}));
    EXPECT_EQ(dir.read("Mervane.cfg"), RecordInts({1, 10, 0, 5, 60}));
    HS_SetLastName("Third");
    CFG_SaveFiles();
    EXPECT_STREQ(dir.read("Player.dat.bak").c_str() + 8, "Second");
    EXPECT_STREQ(dir.read("Player.dat").c_str() + 8, "Third");
    EXPECT_TRUE(TemporaryFilesIn(dir.path()).empty());
}

TEST_F(Persist, FilesThatAreNoFilesAreNeverReadNorWritten) {
    // A folder and a FIFO (a folder on Windows) in the files' places: refused at once, played from the defaults, left alone.
    std::filesystem::create_directory(dir.file("Mervane.cfg"));
    ASSERT_TRUE(MakeNonFile(dir.file("Player.dat")));
    CFG_LoadFiles();
    EXPECT_EQ(CFG_GetDifficulty(), 10);
    EXPECT_EQ(CFG_GetVolume(), 60);
    EXPECT_STREQ(HS_GetLastName(), "Mervane");
    // Something stands in the file's place, so this is not a first run although the defaults are
    // played.
    EXPECT_FALSE(PLR_IsFirstRun());
    PLR_Load();  // the game loads the player file a second time; the log says it once
    HS_SetLastName("Changed");
    CFG_SaveFiles();
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("Mervane.cfg")));
    EXPECT_TRUE(IsNonFile(dir.file("Player.dat")));
    EXPECT_FALSE(dir.exists("Player.dat.damaged"));
    const std::string log = Log();
    // Two, because CFG_LoadFiles and PLR_Load each try to open it. The warning to the player is
    // held back the second time.
    EXPECT_EQ(Count(log, "\"Player.dat\" is not a regular file, not opened"), 2) << log;
    EXPECT_EQ(Count(log, "WARNING \"Player.dat\" is not a regular file: defaults used, nothing will be kept\n"), 1)
        << log;
    EXPECT_EQ(Count(log, "WARNING \"Mervane.cfg\" is not a regular file"), 1) << log;
    // The changed name gives the save something to write, and still no write may be tried.
    EXPECT_EQ(Count(log, "writing"), 0) << log;
}

// Global because the observer is a plain function with nowhere to carry data. Each test that uses
// it clears it first.
std::vector<std::string> g_heard;
void Hear(const char* reason) { g_heard.push_back(reason); }

TEST_F(Persist, AFileNotKeptIsToldOnceAndEveryFailedSaveIsTold) {
    g_heard.clear();
    CFG_SetNotKeptObserver(Hear);
    dir.write("Mervane.cfg", RecordInts({1, 10, 1, 60, 60}));
    ASSERT_TRUE(MakeNonFile(dir.file("Player.dat")));
    CFG_LoadFiles();
    PLR_Load();
    EXPECT_EQ(g_heard, std::vector<std::string>{"\"Player.dat\" cannot be opened (not a regular file)"});
    // An unchanged record would not be written, and the fault below would never be met.
    CFG_SetVolume(20);
    // A save renames the old file to its backup first and the new file into place second. Failing
    // the second rename with EACCES gives the "Permission denied" in the message.
    PL_SetFileFault(PL_FAULT_RENAME, 2, EACCES);  // the backup goes, the file does not
    CFG_SaveNow();
    ASSERT_EQ(g_heard.size(), 2u);
    EXPECT_EQ(g_heard[1], "\"Mervane.cfg\" could not be saved (Permission denied)");
    // Taken off before TearDown saves once more.
    CFG_SetNotKeptObserver(nullptr);
}

TEST_F(Persist, AFolderThatCannotBeWrittenIsReadAndNothingIsWrittenOrSaidPerFile) {
    g_heard.clear();
    CFG_SetNotKeptObserver(Hear);
    const std::string cfg = RecordInts({2, 30, 1, 40, 60}), player = PlayerNamed("Precious");
    dir.write("Mervane.cfg", cfg);
    dir.write("Player.dat", player);
    // Set before loading, because a load can write too: it creates missing files and replaces
    // damaged ones.
    CFG_SetFilesReadOnly(true);
    CFG_LoadFiles();
    EXPECT_EQ(CFG_GetDifficulty(), 30);
    EXPECT_STREQ(HS_GetLastName(), "Precious");
    CFG_SetVolume(90);
    HS_SetLastName("Changed");
    CFG_SaveNow();
    // The switch would outlast the test. The files are compared before TearDown, whose save is no
    // longer held back.
    CFG_SetFilesReadOnly(false);
    CFG_SetNotKeptObserver(nullptr);
    EXPECT_EQ(dir.read("Mervane.cfg"), cfg);
    EXPECT_EQ(dir.read("Player.dat"), player);
    for (const char* none : {"Mervane.cfg.bak", "Player.dat.bak"}) EXPECT_FALSE(dir.exists(none)) << none;
    EXPECT_TRUE(TemporaryFilesIn(dir.path()).empty());
    EXPECT_TRUE(g_heard.empty()) << "the folder's own message says it";
    const std::string log = Log();
    EXPECT_EQ(Count(log, "WARNING"), 0) << log;
    EXPECT_EQ(Count(log, "ERROR"), 0) << log;
    EXPECT_EQ(Count(log, "not found"), 0) << log;
}

TEST_F(Persist, HighScoreRules) {
    CFG_LoadFiles();
    // The lowest default score is 10000, and matching it is not enough to enter the table.
    EXPECT_FALSE(HS_IsHighScore(1, 10000));
    EXPECT_TRUE(HS_IsHighScore(1, 10001));
    // HS_Insert returns ranks from 1, with 0 for no place, while HS_GetEntry counts rows from 0.
    // Rank 4 is therefore row 3.
    EXPECT_EQ(HS_Insert(1, "Tenth", 10001), 10);
    EXPECT_EQ(HS_Insert(1, "Tie", 300000), 4);  // ties go below
    HighScoreEntry e;
    HS_GetEntry(1, 2, &e);
    EXPECT_STREQ(e.name, "Mervane");
    HS_GetEntry(1, 3, &e);
    EXPECT_STREQ(e.name, "Tie");
    // The tie pushed every row below it down by one, and "Tenth" fell off the end. The last row is
    // now the score that was ninth at the start.
    HS_GetEntry(1, 9, &e);
    EXPECT_EQ(e.score, 20000);  // the old rank 10 dropped
    EXPECT_EQ(HS_GetLastRank(1), 4);
    // A score that finds no place returns 0 and leaves the mark of the last entry at 4.
    EXPECT_EQ(HS_Insert(1, "Low", 5), 0);
    EXPECT_EQ(HS_GetLastRank(1), 4);

    HS_Insert(2, "Other", 1);  // no row: mark unchanged
    HS_Insert(2, "Other", 600000);
    // Only table 1 goes back to its defaults; table 2 keeps its mark of rank 1.
    HS_Reset(1);
    EXPECT_EQ(HS_GetLastRank(1), 0);
    EXPECT_EQ(HS_GetLastRank(2), 1);
    HS_GetEntry(1, 3, &e);
    EXPECT_EQ(e.score, 200000);
    // Valid rows are 0 to 9, so the first number past each end is refused.
    EXPECT_FALSE(HS_GetEntry(1, 10, &e));
    EXPECT_FALSE(HS_GetEntry(1, -1, &e));
}

TEST_F(Persist, NamesNeverLeaveTheirField) {
    CFG_LoadFiles();
    // 26 letters, of which 16 fit beside the terminator: A to P.
    const char* longName = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    HS_SetLastName(longName);
    EXPECT_STREQ(HS_GetLastName(), "ABCDEFGHIJKLMNOP");
    HS_Insert(2, longName, 999999);
    HighScoreEntry e;
    HS_GetEntry(2, 0, &e);
    EXPECT_STREQ(e.name, "ABCDEFGHIJKLMNOP");
    // The row after the long name still has its default score, so nothing ran over into it.
    HS_GetEntry(2, 1, &e);
    EXPECT_EQ(e.score, 500000);
}

// Killed saves left temporary files, of this version and earlier ones, and something that is no
// file stands at such a name: the start removes the files, leaves and names the rest, and saves go on.
TEST_F(Persist, TheStartRemovesWhatKilledSavesLeftAndNothingInTheWayStopsASave) {
    dir.write("Mervane.cfg", RecordInts({1, 10, 0, 60, 60}));
    dir.write("Player.dat", PlayerNamed("Kept"));
    // Leftovers are named after a game file or its backup, plus ".tmp" and sometimes a dot with
    // six letters or digits.
    for (const char* stale : {"Mervane.cfg.tmp", "Player.dat.tmp.a1b2c3", "Player.dat.bak.tmp.zzzzzz"})
        dir.write(stale, "half a record");
    // Folders whose names fit the pattern: they must be reported but not removed.
    std::filesystem::create_directory(dir.file("Player.dat.tmp"));
    std::filesystem::create_directory(dir.file("Mervane.cfg.tmp.q1w2e3"));
    // Near misses that must stay: another file's name, a suffix of eight characters, and six
    // characters that include dashes.
    for (const char* other : {"notes.tmp", "Player.dat.tmp.toolong7", "Mervane.cfg.tmp.a-b-c-"})
        dir.write(other, "not the game's");
    CFG_LoadFiles();
    for (const char* stale : {"Mervane.cfg.tmp", "Player.dat.tmp.a1b2c3", "Player.dat.bak.tmp.zzzzzz"})
        EXPECT_FALSE(dir.exists(stale)) << stale;
    for (const char* other :
         {"Player.dat.tmp", "Mervane.cfg.tmp.q1w2e3", "notes.tmp", "Player.dat.tmp.toolong7", "Mervane.cfg.tmp.a-b-c-"})
        EXPECT_TRUE(dir.exists(other)) << other;
    const std::string log = Log();
    EXPECT_EQ(Count(log, "removed: a save cut short left it\n"), 3) << log;
    EXPECT_EQ(Count(log, "left alone: not a regular file\n"), 2) << log;
    EXPECT_NE(log.find("WARNING \"Player.dat.tmp\" left alone: not a regular file\n"), std::string::npos) << log;

    CFG_SetVolume(7);
    HS_SetLastName("Saved");
    // The folder "Player.dat.tmp" is still there, so the save has to get by without that name.
    CFG_SaveNow();
    EXPECT_EQ(dir.read("Mervane.cfg"), RecordInts({1, 10, 0, 7, 60}));
    EXPECT_STREQ(dir.read("Player.dat").c_str() + 8, "Saved");
    // Loaded again in the same run (a game starts): told once.
    PLR_Load();
    // The whole log is counted, so 2 means that the second load added no line.
    EXPECT_EQ(Count(Log(), "left alone: not a regular file\n"), 2);
}
