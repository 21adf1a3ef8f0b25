/*
 * Checks the tracked allocator by its live count and by what it logs: verbose lines for new and
 * deleted blocks, and the leak report at shutdown. The records of live blocks form one ring shared
 * by the whole process. Tests therefore release what they allocate, since some of them assert that
 * the ring is empty at their start. The helper leakReport starts and shuts down the tracker in a
 * log of its own, so a report can be taken in the middle of a test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "core/Mem.h"
#include "tests/support/TestDir.h"

namespace {

// The ids that the verbose "new" lines report, in order.
std::vector<int> newIds(const std::string& debugger) {
    std::vector<int> ids;
    std::regex line(R"(new id:(\d+) )");
    for (std::sregex_iterator i(debugger.begin(), debugger.end(), line), end; i != end; ++i)
        ids.push_back(std::stoi((*i)[1]));
    return ids;
}

// Runs the leak report into its own log and returns the report's lines.
std::string leakReport(uint32_t openFlags = LOG_DEBUGGER) {
    TestDir dir;
    {
        LogCapture log(openFlags);
        // The report is written at shutdown only after a startup. It releases nothing, so the
        // caller still owns its blocks and frees them afterwards.
        MEM_Startup();
        MEM_Shutdown();
    }
    return LOG_Body(dir.read("Test.log"));
}

TEST(Mem, SmallBlocksAreRaisedTo100BytesAndCarryTheirSite) {
    TestDir dir;
    LogCapture log(LOG_VERBOSE_MODE | LOG_DEBUGGER);
    char* block = static_cast<char*>(MEM_ALLOC(16));
    // Must stay directly below the allocation, whose line number it works out.
    int line = __LINE__ - 1;
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x5A, 100);  // the sanitizer checks all 100 bytes are ours
    MEM_FREE(block);
    std::string debugger = log.close();
    std::smatch m;
    ASSERT_TRUE(
        std::regex_search(debugger, m,
                          std::regex(R"(new id:\d+ size:(\d+) address:[0-9a-f]+ file:(\S+) line:(\d+) func:(\S+)\n)")))
        << debugger;
    EXPECT_EQ(m[1], "100");
    EXPECT_EQ(m[2], "MemTest.cpp");
    EXPECT_EQ(std::stoi(m[3]), line);
    // The TEST macro puts the body into a method of this name.
    EXPECT_EQ(m[4], "TestBody");
    EXPECT_NE(debugger.find("delete id:"), std::string::npos);
}

TEST(Mem, ReleasingFirstMiddleAndLastKeepsTheRingInAllocationOrder) {
    int32_t live = MEM_GetLiveCount();
    void* blocks[5];
    // 200 bytes lie above the minimum of 100, so the size stays as asked and marks these records
    // in the report.
    for (void*& b : blocks) b = MEM_ALLOC(200);
    // First, middle and last are taken out in turn, because each position in the ring has
    // different neighbours to join up.
    MEM_FREE(blocks[0]);
    MEM_FREE(blocks[2]);
    MEM_FREE(blocks[4]);
    EXPECT_EQ(MEM_GetLiveCount(), live + 2);
    std::string report = leakReport();
    std::smatch m;
    ASSERT_TRUE(std::regex_search(report, m, std::regex(R"(^ERROR (\d+) memory leaks found\n)"))) << report;
    EXPECT_EQ(std::stoi(m[1]), live + 2);
    // The survivors are listed oldest first.
    std::vector<std::string> lines;
    std::regex detail(R"(id:\d+ size:200 address:([0-9a-f]+) file:MemTest.cpp line:\d+ func:TestBody\n)");
    for (std::sregex_iterator i(report.begin(), report.end(), detail), end; i != end; ++i) lines.push_back((*i)[1]);
    char first[16], third[16];
    // The report shows the low 32 bits of an address in hexadecimal, so the pointer is narrowed
    // the same way before comparing.
    std::snprintf(first, sizeof first, "%x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(blocks[1])));
    std::snprintf(third, sizeof third, "%x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(blocks[3])));
    ASSERT_EQ(lines.size(), 2u) << report;
    EXPECT_EQ(lines[0], first);
    EXPECT_EQ(lines[1], third);
    MEM_FREE(blocks[1]);
    MEM_FREE(blocks[3]);
    EXPECT_EQ(MEM_GetLiveCount(), live);
}

TEST(Mem, TheOnlyRecordEmptiesTheRingAndTheNextAllocationStartsANewOne) {
    // The ring must be empty at the start, or the block below would not be its only record.
    ASSERT_EQ(MEM_GetLiveCount(), 0);
    void* only = MEM_ALLOC(8);
    MEM_FREE(only);
    EXPECT_EQ(MEM_GetLiveCount(), 0);
    void* next = MEM_ALLOC(8);
    EXPECT_EQ(MEM_GetLiveCount(), 1);
    // One leak is worded in the singular, and the 8 bytes asked for appear as 100. The pattern has
    // to match the whole report, so a second record would fail it.
    EXPECT_TRUE(std::regex_match(leakReport(), std::regex(R"(ERROR 1 memory leak found\nid:\d+ size:100 .*\n)")));
    MEM_FREE(next);
    EXPECT_EQ(MEM_GetLiveCount(), 0);
}

TEST(Mem, IdsKeepCountingAcrossReleases) {
    TestDir dir;
    LogCapture log(LOG_VERBOSE_MODE | LOG_DEBUGGER);
    void* a = MEM_ALLOC(1);
    void* b = MEM_ALLOC(1);
    MEM_FREE(a);
    void* c = MEM_ALLOC(1);
    MEM_FREE(b);
    MEM_FREE(c);
    std::vector<int> ids = newIds(log.close());
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids[1], ids[0] + 1);
    // The third id follows on although the first block is already gone: ids are not handed out
    // again.
    EXPECT_EQ(ids[2], ids[0] + 2);
}

TEST(Mem, UntrackedOrTwiceReleasedAddressesChangeNothing) {
    TestDir dir;
    LogCapture log(LOG_VERBOSE_MODE | LOG_DEBUGGER);
    // This block keeps the ring from being empty while unknown addresses are looked up.
    void* kept = MEM_ALLOC(1);
    void* released = MEM_ALLOC(1);
    MEM_FREE(released);
    int32_t live = MEM_GetLiveCount();
    int local = 0;
    MEM_FREE(&local);
    MEM_FREE(released);
    MEM_FREE(nullptr);
    EXPECT_EQ(MEM_GetLiveCount(), live);
    std::string debugger = log.close();
    EXPECT_EQ(debugger.find("delete"), debugger.rfind("delete")) << "only the first release is logged\n" << debugger;
    MEM_FREE(kept);
}

TEST(Mem, ACleanRunReportsOnlyInVerboseMode) {
    ASSERT_EQ(MEM_GetLiveCount(), 0);
    EXPECT_EQ(leakReport(), "");
    EXPECT_EQ(leakReport(LOG_VERBOSE_MODE | LOG_DEBUGGER), "no memory leaks found\n");
}

TEST(Mem, ReportsNothingUnlessStarted) {
    // With a block still live, the empty report below comes from the missing MEM_Startup and not
    // from a lack of leaks.
    void* leak = MEM_ALLOC(1);
    TestDir dir;
    {
        LogCapture log;
        MEM_Shutdown();
    }
    EXPECT_EQ(LOG_Body(dir.read("Test.log")), "");
    MEM_FREE(leak);
}

TEST(Mem, OverlongSiteNamesAreCutWithoutOverrun) {
    // The folder before the backslash must vanish from the report, where the pattern accepts just
    // the letter f after the file mark.
    std::string path = "dir\\" + std::string(300, 'f');
    std::string function(300, 'g');
    MEM_SetSite(7, path.c_str(), function.c_str());
    void* block = MEM_Alloc(1);
    std::string report = leakReport();
    MEM_FREE(block);
    // The record keeps 200 characters of the name; the log line then stops at its buffer.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(report, m, std::regex(R"(\nid:\d+ size:100 address:[0-9a-f]+ file:(f+)\n)"))) << report;
    // The match begins with the line end of the line before, which is taken off. 103 characters
    // remain, including the record's own line end.
    EXPECT_EQ(m.length(0) - 1, 103);
}

struct Shape {
    virtual ~Shape() = default;
    int corners = 0;
};
struct Named {
    virtual ~Named() = default;
    char name[8] = "";
};
// Named comes first and has its own virtual table pointer and data, so the Shape part begins
// further into the object than the block does.
struct Label : Named, Shape {
    explicit Label(int c) { corners = c; }
};

TEST(Mem, ObjectsAreReleasedThroughABasePointerThatIsNotAtTheBlockStart) {
    int32_t live = MEM_GetLiveCount();
    Label* label = MEM_NEW(Label, 4);
    ASSERT_NE(label, nullptr);
    Shape* shape = label;
    ASSERT_NE(static_cast<void*>(shape), static_cast<void*>(label));
    EXPECT_EQ(shape->corners, 4);
    // The release has to get from the Shape part back to the start of the block; otherwise the
    // record would not be found and the live count would stay one too high.
    MEM_DELETE(shape);
    EXPECT_EQ(MEM_GetLiveCount(), live);
}

}  // namespace
