/*
 * Exercises the log through real files and captured debugger output. Each test works in a
 * temporary folder, and most open the log with a scoped LogCapture whose end closes it. Only then
 * is the file read back, because the count line and the message box come at closing. The message,
 * warning and error counters and the message box count carry on from one test to the next, so the
 * tests take a reading first and compare differences. A test that leaves the log open or notes
 * hidden would disturb those after it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "LogCapture.h"
#include "core/Log.h"
#include "platform/PL_System.h"
#include "platform/PL_SystemAccess.h"
#include "tests/support/TestDir.h"

namespace {

// Builds the closing line expected when the counters stood at before and the run added the given
// numbers. With before at 5, 1 and 2, adding 3, 0 and 2 gives "M:8 W:1 E:4".
std::string countLine(const LOG_Counts& before, int messages, int warnings, int errors) {
    return "M:" + std::to_string(before.messages + messages) + " W:" + std::to_string(before.warnings + warnings) +
           " E:" + std::to_string(before.errors + errors) + "\n";
}

TEST(Log, FirstAndLastLinesFrameTheRunAndOldLogsAreDeleted) {
    TestDir dir;
    dir.write("Log.txt", "old");
    dir.write("Debug.txt", "old");
    // Read before the log opens, because the opening line is itself counted as a message.
    LOG_Counts before = LOG_GetCounts();
    {
        LogCapture log(LOG_DEBUGGER, "Run.log");
        LOG_Write(LOG_ERROR | LOG_FILE, "first failed\n");
        LOG_Write(LOG_ERROR | LOG_FILE, "second failed\n");
        LOG_Write(LOG_MESSAGE | LOG_FILE, "done\n");
    }
    EXPECT_FALSE(dir.exists("Log.txt"));
    EXPECT_FALSE(dir.exists("Debug.txt"));
    std::string text = dir.read("Run.log");
    std::smatch m;
    ASSERT_TRUE(
        std::regex_search(text, m,
                          std::regex(R"(^log file created (\d\d)/(\d\d)/(\d\d) (\d\d):(\d\d):(\d\d) mode:normal\n)")))
        << text;
    // The third group of the date is the year in two digits, so 2031 has to appear as 31. Only the
    // year is compared with the clock; the other groups are checked for shape alone.
    PL_LocalTime now = PL_GetLocalTime();
    EXPECT_EQ(std::stoi(m[3]), now.year % 100);
    EXPECT_EQ(LOG_Body(text), "ERROR first failed\nERROR second failed\ndone\n");
    // First line, the further message and the count line itself; the errors are not messages.
    EXPECT_EQ(text.substr(text.rfind("M:")), countLine(before, 3, 0, 2));
}

TEST(Log, VerboseModeIsNamedInTheFirstLineAndLetsVerboseLinesThrough) {
    TestDir dir;
    {
        LogCapture log(LOG_VERBOSE_MODE, "Verbose.log");
        LOG_Write(LOG_MESSAGE | LOG_VERBOSE | LOG_FILE, "detail\n");
    }
    std::string text = dir.read("Verbose.log");
    EXPECT_NE(text.find("mode:verbose\n"), std::string::npos) << text;
    EXPECT_EQ(LOG_Body(text), "detail\n");
}

TEST(Log, FlagsDecidePrefixCountsAndWhereTheLineGoes) {
    struct Case {
        uint32_t flags;
        const char* file;      // body of the log file
        const char* debugger;  // the line as the debugger output sees it (default flags add LOG_DEBUGGER)
        int messages, warnings, errors;
        uint32_t lastClass;  // 0: unchanged
    } cases[] = {
        {LOG_MESSAGE | LOG_FILE, "x\n", "x\n", 1, 0, 0, LOG_MESSAGE},
        {LOG_WARNING | LOG_FILE, "WARNING x\n", "WARNING x\n", 0, 1, 0, LOG_WARNING},
        {LOG_ERROR | LOG_FILE, "ERROR x\n", "ERROR x\n", 0, 0, 1, LOG_ERROR},
        // The error prefix replaces the warning prefix; both are counted.
        {LOG_WARNING | LOG_ERROR | LOG_FILE, "ERROR x\n", "ERROR x\n", 0, 1, 1, LOG_ERROR},
        {LOG_MESSAGE, "", "x\n", 1, 0, 0, LOG_MESSAGE},
        // Verbose-only lines in normal mode vanish without being counted.
        {LOG_MESSAGE | LOG_VERBOSE | LOG_FILE, "", "", 0, 0, 0, 0},
        {LOG_ERROR | LOG_VERBOSE | LOG_FILE, "", "", 0, 0, 0, 0},
        // Kept for the closing box: neither the file nor the debugger sees it.
        {LOG_MESSAGE | LOG_MSGBOX | LOG_FILE | LOG_DEBUGGER, "", "", 1, 0, 0, LOG_MESSAGE},
    };
    // Each case gets a fresh folder and log, so one case's output cannot leak into the next. The
    // folder is declared before the log and therefore outlives it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        TestDir dir;
        LogCapture log;
        // The marker ends the opening part of the debugger output, so what follows belongs to the
        // case. It also makes LOG_MESSAGE the last class, which the dropped verbose lines must
        // leave unchanged.
        LOG_Write(LOG_MESSAGE | LOG_FILE, "marker\n");
        LOG_Counts before = LOG_GetCounts();
        LOG_Write(c.flags, "%c\n", 'x');
        // Taken before close(), since the count line written there would add a message of its own.
        LOG_Counts after = LOG_GetCounts();
        std::string debugger = log.close();
        EXPECT_EQ(after.messages - before.messages, c.messages);
        EXPECT_EQ(after.warnings - before.warnings, c.warnings);
        EXPECT_EQ(after.errors - before.errors, c.errors);
        EXPECT_EQ(after.lastClass, c.lastClass ? c.lastClass : before.lastClass);
        EXPECT_EQ(LOG_Body(dir.read("Test.log")), std::string("marker\n") + c.file);
        size_t marker = debugger.find("marker\n");
        ASSERT_NE(marker, std::string::npos);
        // "marker\n" is 7 characters long. Cutting at the last "M:" then drops the count line:
        // "ERROR x\nM:4 W:0 E:1\n" leaves "ERROR x\n".
        std::string afterMarker = debugger.substr(marker + 7);
        EXPECT_EQ(afterMarker.substr(0, afterMarker.rfind("M:")), c.debugger);
    }
}

TEST(Log, WithNotesHiddenTheDebuggerGetsWarningsAndErrorsAndTheFileEveryLine) {
    TestDir dir;
    std::string debugger;
    {
        LogCapture log;
        // Hidden only after the log is open, so the opening line still reaches the debugger and
        // the final check can skip exactly one line.
        PL_ShowDebugNotes(false);
        LOG_Write(LOG_MESSAGE | LOG_FILE, "loading panel\n");
        LOG_Write(LOG_WARNING | LOG_FILE, "odd\n");
        LOG_Write(LOG_ERROR | LOG_FILE, "broken\n");
        LOG_Write(LOG_MESSAGE, "nowhere\n");
        // A problem written in pieces shows whole; a piece after a finished line is a note.
        LOG_Write(LOG_ERROR | LOG_FILE, "long ");
        // This piece has no class of its own. It follows an error line without a line end, so it
        // is shown with that error, while the next one starts a new line and stays hidden.
        LOG_Write(LOG_FILE, "path\n");
        LOG_Write(LOG_FILE, "loose\n");
        // Closed while notes are still hidden, so that the count line is held back too. Notes are
        // switched on again afterwards for the tests that follow.
        debugger = log.close();
        PL_ShowDebugNotes(true);
    }
    // After the first line, written before the notes were hidden; the count line is a note too.
    EXPECT_EQ(debugger.substr(debugger.find('\n') + 1), "WARNING odd\nERROR broken\nERROR long path\n");
    EXPECT_EQ(LOG_Body(dir.read("Test.log")), "loading panel\nWARNING odd\nERROR broken\nERROR long path\nloose\n");
}

TEST(Log, KeptTextIsShownWhenTheLogClosesCaptionedByTheLastClass) {
    TestDir dir;
    int boxes = PL_GetMessageBoxCount();
    {
        LogCapture log;
        LOG_Write(LOG_MESSAGE | LOG_MSGBOX, "Mervane needs %d files\n", 3);
        // Writing only stores the text; the count may rise no earlier than the close at the end of
        // this block.
        EXPECT_EQ(PL_GetMessageBoxCount(), boxes);
    }
    EXPECT_EQ(PL_GetMessageBoxCount(), boxes + 1);
    EXPECT_STREQ(PL_GetLastMessageBoxText(), "Mervane needs 3 files\n");
    EXPECT_STREQ(PL_GetLastMessageBoxCaption(), "Message");
    {
        LogCapture log;
        LOG_Write(LOG_MESSAGE | LOG_MSGBOX, "kept\n");
        // The box shows the kept message, but its caption comes from this later error, although
        // the error itself is not kept.
        LOG_Write(LOG_ERROR | LOG_FILE, "later failed\n");
    }
    EXPECT_STREQ(PL_GetLastMessageBoxText(), "kept\n");
    EXPECT_STREQ(PL_GetLastMessageBoxCaption(), "Error");
}

TEST(Log, LongLinesAreCutToTheLineBufferAndKeepTheirLineEnd) {
    TestDir dir;
    std::string longText(300, 'a');
    {
        LogCapture log;
        LOG_Write(LOG_ERROR | LOG_FILE, "%s\n", longText.c_str());
        LOG_Write(LOG_MESSAGE | LOG_FILE, "%s", longText.c_str());
        // Kept text is cut differently from a file line: all 103 characters are text and the line
        // end is lost, where the error line above gives up one more character to hold its own.
        LOG_Write(LOG_MESSAGE | LOG_MSGBOX, "%s\n", longText.c_str());
    }
    // 104 bytes with the terminator: prefix and text fill 103, the last of them the line end.
    std::string cutError = "ERROR " + std::string(103 - 6 - 1, 'a') + "\n";
    std::string cutPlain(103, 'a');
    EXPECT_EQ(LOG_Body(dir.read("Test.log")), cutError + cutPlain);
    EXPECT_EQ(std::string(LOG_GetKeptText()), std::string(103, 'a'));
}

TEST(Log, OpeningTwiceKeepsTheFirstFileAndClosingTwiceCountsOnce) {
    TestDir dir;
    LogCapture log(LOG_DEBUGGER, "First.log");
    LOG_SetFileName("Second.log");
    // The log is already open, so neither the new name nor this second opening may take effect.
    LOG_Open(LOG_DEBUGGER);
    LOG_Write(LOG_MESSAGE | LOG_FILE, "line\n");
    EXPECT_TRUE(LOG_IsOpen());
    log.close();
    LOG_Close();
    EXPECT_FALSE(LOG_IsOpen());
    EXPECT_FALSE(dir.exists("Second.log"));
    std::string text = dir.read("First.log");
    EXPECT_EQ(LOG_Body(text), "line\n");
    // A second count line would put the first and last "M:" at different positions.
    EXPECT_EQ(text.find("M:"), text.rfind("M:"));
}

TEST(Log, LinesOutsideAnOpenLogAreCountedButNotWritten) {
    TestDir dir;
    // Relies on the tests before this one having closed their logs.
    ASSERT_FALSE(LOG_IsOpen());
    LOG_Counts before = LOG_GetCounts();
    // No LogCapture here, as it would open the log. The debugger output goes to standard error,
    // which is redirected until the captured text is fetched.
    testing::internal::CaptureStderr();
    LOG_Write(LOG_ERROR | LOG_FILE | LOG_DEBUGGER, "nowhere to go\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR nowhere to go\n");
    EXPECT_EQ(LOG_GetCounts().errors, before.errors + 1);
}

// A link planted at the log's name, leading to another of the player's files or to nowhere:
// the link goes, the log is a file of its own, and the file it led to stays as it was.
TEST(Log, ALinkAtTheLogsNameIsReplacedAndWhatItLedToIsLeftAlone) {
    TestDir dir;
    dir.write("precious.txt", "the player's words");
    for (const char* target : {"precious.txt", "nowhere.txt"}) {
        SCOPED_TRACE(target);
        // On the second pass the name holds the log from the first, and a link cannot be created
        // over an existing file. On the first pass there is nothing to remove, which is not an
        // error.
        std::filesystem::remove(dir.file("Run.log"));
        std::filesystem::create_symlink(target, dir.file("Run.log"));
        {
            LogCapture log(0, "Run.log");
            LOG_Write(LOG_MESSAGE | LOG_FILE, "written\n");
        }
        EXPECT_FALSE(std::filesystem::is_symlink(dir.file("Run.log")));
        EXPECT_EQ(dir.read("precious.txt"), "the player's words");
        // Opening the log through the dangling link would have created this file.
        EXPECT_FALSE(dir.exists("nowhere.txt"));
        const std::string text = dir.read("Run.log");
        EXPECT_NE(text.find("WARNING \"Run.log\" was a symbolic link: replaced by a file of its own\n"), std::string::npos)
            << text;
        EXPECT_NE(text.find("written\n"), std::string::npos) << text;
    }
}

}  // namespace
