/*
 * Checks the panel writer on its own, without starting the toolkit: where fields land in the
 * bytes, which descriptions are refused, and how a tree becomes a set of files. The tests start
 * from one valid button and change it, so a refusal can be put down to that change.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>

#include "tools/lib/PanelWriter.h"

namespace {

PanelControl Button() {
    PanelControl c;
    c.fileName = "Ok.pnl";
    c.name = "Ok";
    c.type = PANEL_TYPE_BUTTON;
    c.x = 1.5f;
    c.sprite = "Ok.spr";
    c.sound = "Click.wav";
    return c;
}

}  // namespace

TEST(PanelWriter, FieldsLandAtTheirOffsets) {
    PanelControl c = Button();
    c.hitBottom = 20;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(PW_WriteControl(c, bytes));
    // Two names follow the first 168 bytes, at 168 and 201. Each takes 33 bytes, which is 32
    // characters and the closing zero.
    ASSERT_EQ(bytes.size(), 168u + 66u);
    // Five bytes are compared so that the closing zero counts too; the name starts right after it,
    // at 9.
    EXPECT_EQ(std::memcmp(bytes.data() + 4, "1000", 5), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + 9), "Ok");
    // The name's 33 bytes from 9 end at 42, where the type begins.
    EXPECT_EQ(bytes[42], 2);
    float x, bottom;
    // Offset 46 is not a multiple of 4, so the floats are copied out rather than read through a
    // pointer.
    std::memcpy(&x, bytes.data() + 46, 4);
    std::memcpy(&bottom, bytes.data() + 66, 4);
    EXPECT_EQ(x, 1.5f);
    EXPECT_EQ(bottom, 20.0f);
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + 103), "Ok.spr");
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + 168), "None");
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + 201), "Click.wav");
}

TEST(PanelWriter, RefusesWhatTheFieldsCannotHold) {
    const std::pair<const char*, std::function<void(PanelControl&)>> cases[] = {
        {"name of 33", [](PanelControl& c) { c.name = std::string(33, 'n'); }},
        {"empty name", [](PanelControl& c) { c.name.clear(); }},
        {"path mark in name", [](PanelControl& c) { c.name = "a->b"; }},
        {"type 7", [](PanelControl& c) { c.type = 7; }},
        {"version of 5", [](PanelControl& c) { c.version = "10000"; }},
        {"sprite of 33", [](PanelControl& c) { c.sprite = std::string(33, 's'); }},
        {"sound of 33", [](PanelControl& c) { c.sound = std::string(33, 'w'); }},
        {"no background on a button", [](PanelControl& c) { c.sprite = "NoBackground"; }},
        {"children of a button", [](PanelControl& c) { c.children.push_back(Button()); }},
        {"16 children",
         [](PanelControl& c) {
             // The type has to change first, since a button is refused for having children at all
             // and the count would go untested.
             c.type = PANEL_TYPE_PANEL;
             c.children.assign(16, Button());
         }},
        {"slider without handle", [](PanelControl& c) { c.type = PANEL_TYPE_SLIDER; }},
        {"infinite position", [](PanelControl& c) { c.y = std::numeric_limits<float>::infinity(); }},
    };
    for (const auto& [what, change] : cases) {
        PanelControl c = Button();
        change(c);
        // The marker byte shows that a refused write leaves the output as it was, neither cleared
        // nor partly filled.
        std::vector<uint8_t> bytes{7};
        std::string error;
        EXPECT_FALSE(PW_WriteControl(c, bytes, &error)) << what;
        EXPECT_FALSE(error.empty()) << what;
        EXPECT_EQ(bytes, std::vector<uint8_t>{7}) << what;
    }
}

TEST(PanelWriter, TreeNamesEveryFileOnceAndRefusesClashes) {
    PanelControl top;
    top.fileName = "Top.pnl";
    top.name = "Top";
    top.sprite = "Top.spr";
    top.children = {Button(), Button()};
    PanelFiles files;
    ASSERT_TRUE(PW_WriteTree(top, files));
    // Both children are the same and share Ok.pnl, so three controls make two files.
    EXPECT_EQ(files.size(), 2u);
    EXPECT_STREQ(reinterpret_cast<const char*>(files["Top.pnl"].data() + 201), "Ok.pnl");

    // Now two different controls claim Ok.pnl, and one file cannot hold both.
    top.children[1].x = 9;
    std::string error;
    EXPECT_FALSE(PW_WriteTree(top, files, &error));
    EXPECT_NE(error.find("Ok.pnl"), std::string::npos);
}
