/*
 * Checks the difficulty table tools: the writer that packs records into bytes, the check of
 * playable limits and the reader of the text form. The three judge different things. The reader
 * takes numbers too large for the table, the writer refuses what does not fit in 32 bits, and the
 * limits check decides whether a level can be played. Most tests start from one valid sample
 * record and spoil a single value, so a failure points to that value.
 */
#include <gtest/gtest.h>

#include "tools/lib/DiffTable.h"

namespace {
// The colours add up to 100, as the limits demand, and all ten values differ, so two swapped
// fields would show up.
DiffRecord Sample() {
    DiffRecord r;
    r.colour[0] = 40;
    r.colour[1] = 30;
    r.colour[2] = 20;
    r.colour[3] = 10;
    r.blockers = 5;
    r.stopers = 4;
    r.rotors = 3;
    r.tinters = 2;
    r.time = 300;
    r.moves = 60;
    return r;
}

// Levels count from 1 and fields from 0, with 40 bytes to a record: level 2, field 8 starts at 40
// + 32 = 72. The bytes are joined as unsigned and cast last, so a set top bit gives a negative
// number such as -2.
int32_t Field(const std::vector<uint8_t>& bytes, size_t level, size_t field) {
    size_t at = (level - 1) * 40 + field * 4;
    return static_cast<int32_t>(uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
                                uint32_t(bytes[at + 3]) << 24);
}

TEST(DiffTableTest, WritesFieldsInOrderLittleEndian) {
    // One record more than the 100 levels needed; the writer takes it and writes it too.
    std::vector<DiffRecord> records(101, Sample());
    records[1].time = -2;
    records[100].moves = 0x01020304;
    std::vector<uint8_t> out;
    ASSERT_TRUE(DT_WriteTable(records, out));
    ASSERT_EQ(out.size(), 101u * 40);
    const int32_t expected[10] = {40, 30, 20, 10, 5, 4, 3, 2, 300, 60};
    for (size_t f = 0; f < 10; f++) EXPECT_EQ(Field(out, 1, f), expected[f]) << f;
    EXPECT_EQ(Field(out, 2, 8), -2);
    // The last record starts at byte 4000 and its moves at 4036. The low byte 04 comes first and
    // the high byte 01 last.
    EXPECT_EQ(out[100 * 40 + 36], 0x04);
    EXPECT_EQ(out[100 * 40 + 39], 0x01);
}

TEST(DiffTableTest, RefusesWhatTheFormatCannotHold) {
    struct Case {
        const char* name;
        size_t levels;
        size_t level;  // 1-based record to spoil, 0 for none
        int64_t time;
        const char* errorPart;
    } cases[] = {
        {"too few levels", 99, 0, 0, "99 levels"},
        {"above 32 bits", 100, 7, int64_t(INT32_MAX) + 1, "level 7 time"},
        {"below 32 bits", 100, 100, int64_t(INT32_MIN) - 1, "level 100 time"},
    };
    for (const Case& c : cases) {
        std::vector<DiffRecord> records(c.levels, Sample());
        if (c.level) records[c.level - 1].time = c.time;
        // Filled beforehand, to show that a refusal leaves the caller's output as it was.
        std::vector<uint8_t> out = {9};
        std::string error;
        EXPECT_FALSE(DT_WriteTable(records, out, &error)) << c.name;
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(out, std::vector<uint8_t>{9}) << c.name;
    }
    // The extremes of 32 bits are accepted, even a negative number of moves: the writer judges
    // size, not sense.
    std::vector<DiffRecord> edges(100, Sample());
    edges[0].time = INT32_MAX;
    edges[0].moves = INT32_MIN;
    std::vector<uint8_t> out;
    EXPECT_TRUE(DT_WriteTable(edges, out));
}

TEST(DiffTableTest, LimitsOfThePlayableData) {
    struct Case {
        const char* name;
        int level;
        // The lambdas capture nothing, so they convert to this plain function pointer.
        void (*spoil)(DiffRecord&);
        bool ok;
    } cases[] = {
        {"sample", 50, [](DiffRecord&) {}, true},
        {"colours add to 99", 50, [](DiffRecord& r) { r.colour[3] = 9; }, false},
        {"negative stopers", 50, [](DiffRecord& r) { r.stopers = -1; }, false},
        {"65 inner Blockers at 95", 95, [](DiffRecord& r) { r.blockers = 65; }, false},
        {"65 Blockers at 96", 96,
         [](DiffRecord& r) {
             r.blockers = 65;
             r.stopers = 0;
         },
         true},
        {"more specials than cells", 96,
         [](DiffRecord& r) {
             r.blockers = 60;
             r.stopers = 40;
         },
         false},
        {"349 moves", 50, [](DiffRecord& r) { r.moves = 349; }, true},
        {"350 moves", 50, [](DiffRecord& r) { r.moves = 350; }, false},
        {"no moves", 50, [](DiffRecord& r) { r.moves = 0; }, false},
    };
    for (const Case& c : cases) {
        // Each case spoils a new copy, so changes do not add up.
        DiffRecord r = Sample();
        c.spoil(r);
        std::string error;
        EXPECT_EQ(DT_CheckLimits(r, c.level, &error), c.ok) << c.name << ": " << error;
    }
}

TEST(DiffTableTest, ParsesTheTextTable) {
    std::vector<DiffRecord> out;
    std::string error;
    // The comment and the blank line give no record, and leading spaces and a carriage return do
    // no harm, so four lines yield two records.
    ASSERT_TRUE(
        DT_ParseText("# c1 c2 c3 c4 blk stp rot tnt time moves\n"
                     "40 30 20 10 5 4 3 2 300 60\n"
                     "\n"
                     "  25 25 25 25 0 0 0 0 -1 9999999999\r\n",
                     out, &error))
        << error;
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].colour[1], 30);
    EXPECT_EQ(out[0].moves, 60);
    EXPECT_EQ(out[1].time, -1);
    EXPECT_EQ(out[1].moves, 9999999999);  // the writer refuses it, not the reader

    // Too few fields, too many, and one that is not a number. The error has to name the line,
    // counted from 1.
    for (const char* bad : {"1 2 3\n", "1 2 3 4 5 6 7 8 9 10 11\n", "1 2 3 4 x 6 7 8 9 10\n"}) {
        out.clear();
        EXPECT_FALSE(DT_ParseText(bad, out, &error)) << bad;
        EXPECT_NE(error.find("line 1"), std::string::npos) << error;
    }
}
}  // namespace
