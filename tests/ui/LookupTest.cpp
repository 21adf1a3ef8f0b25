/*
 * Drives the toolkit's path-based calls against controls loaded from a real archive and checks the
 * state they leave. Each test adds its tree, calls Start and then loads the root, in that order,
 * because Start writes the archive from the entries gathered so far. Results are read back partly
 * through the same calls and partly from the control's own fields, and the recorded notices show
 * whether the callback was told.
 */
#include <cstring>

#include "core/Result.h"
#include "graphics/GS_Sprite.h"
#include "tests/ui/UiFixture.h"

TEST_F(UiTest, PathsMatchExactly) {
    AddTree(MakePanel("MainPanel", 0, 0, {MakeCheckbox("PauseCheckbox", 0, 0)}));
    Start();
    Load(MakePanel("MainPanel", 0, 0));

    EXPECT_NE(UI_FindControl("MainPanel->PauseCheckbox"), nullptr);
    // The misses differ by case, by a trailing space, by a missing parent and by an empty last
    // part. Each must log its own path exactly once.
    for (const char* miss : {"MainPanel->pausecheckbox", "MainPanel->PauseCheckbox ", "PauseCheckbox", "MainPanel->"}) {
        EXPECT_EQ(UI_FindControl(miss), nullptr) << miss;
        EXPECT_EQ(Count(Log(), std::string("finding panel ") + miss + " failed"), 1) << miss;
    }
}

TEST_F(UiTest, CheckingByPathSendsNoNoticeButTheNextClickUnchecks) {
    AddTree(MakeCheckbox("Pause", 50, 50));
    Start();
    Load(MakeCheckbox("Pause", 50, 50));
    Checkbox* box = Find<Checkbox>("Pause");

    UI_Check("Pause");
    EXPECT_TRUE(box->state & CHECKBOX_CHECKED);
    EXPECT_EQ(GS_GetSpriteCell(box->sprite), 2);
    EXPECT_TRUE(g_notices.empty());
    // The box spans 50 to 90 across and 50 to 70 down, so 60, 60 is inside and the click toggles
    // it.
    Move(60, 60);
    LeftClick();
    EXPECT_FALSE(box->state & CHECKBOX_CHECKED);
    EXPECT_EQ(NoticeCodes(), std::vector<int32_t>{NOTICE_UNCHECKED});
    UI_Check("Pause");
    EXPECT_EQ(GS_GetSpriteCell(box->sprite), 2);  // the fixture's picture has no cell for checked under the pointer
    UI_Uncheck("Pause");
    EXPECT_EQ(GS_GetSpriteCell(box->sprite), 1);  // still under the pointer
    Move(10, 10);
    EXPECT_EQ(GS_GetSpriteCell(box->sprite), 0);
    // The one notice is the click's; the later check and uncheck by path added none.
    EXPECT_EQ(g_notices.size(), 1u);
}

TEST_F(UiTest, InboxTextBySetAndTyping) {
    AddTree(MakePanel("HighScoreInboxPanel", 0, 0, {MakeTextBox(PANEL_TYPE_INBOX, "HighScoreInbox", 0, 0)}));
    Start();
    Load(MakePanel("HighScoreInboxPanel", 0, 0));
    const char* path = "HighScoreInboxPanel->HighScoreInbox";
    Inbox* box = Find<Inbox>(path);

    UI_SetText(path, "abc");
    EXPECT_STREQ(UI_GetText(path), "abc");
    Type('D');
    EXPECT_STREQ(UI_GetText(path), "abcd");
    EXPECT_EQ(box->length, 4);

    // A longer text than the maximum is kept; typing adds nothing, backspace takes it all back.
    UI_SetText(path, "abcdefghijkl");
    UI_SetMaxLength(path, 10);
    Type('X');
    Type('7');
    EXPECT_STREQ(UI_GetText(path), "abcdefghijkl");
    // Thirteen backspaces for twelve characters: the last one meets an empty text and must leave
    // the length at 0.
    for (int i = 0; i < 13; ++i) Type(VK_BACK);
    EXPECT_STREQ(UI_GetText(path), "");
    EXPECT_EQ(box->length, 0);

    // The field holds 100 characters; more is cut, and typing past it is refused.
    UI_SetText(path, std::string(150, 'z').c_str());
    EXPECT_EQ(std::strlen(UI_GetText(path)), 100u);
    // With the maximum far above the capacity, only the size of the field can refuse the next key.
    UI_SetMaxLength(path, 500);
    Type('Q');
    EXPECT_EQ(box->length, 100);
    EXPECT_EQ(box->text[100], 0);
}

TEST_F(UiTest, SliderValueAndMaximum) {
    AddTree(MakeSlider("Volume", 100, 300));
    Start();
    Load(MakeSlider("Volume", 100, 300));
    Slider* slider = Find<Slider>("Volume");

    UI_SetValue("Volume", 50);
    EXPECT_EQ(slider->handleOffset, 90);  // 50 / 100 × (200 − 20)
    UI_SetValue("Volume", 37);
    // By the formula above 37 gives 66.6, so the value must survive an offset that is not a whole
    // pixel.
    EXPECT_EQ(UI_GetValue("Volume"), 37);
    const float offset = slider->handleOffset;
    UI_SetMaximum("Volume", 200);
    EXPECT_EQ(UI_GetValue("Volume"), 37);
    // Placing 37 anew for a maximum of 200 would give 33.3; the handle must stay where it was.
    EXPECT_EQ(slider->handleOffset, offset);
    EXPECT_EQ(slider->maximum, 200);
    EXPECT_TRUE(g_notices.empty());
}

TEST_F(UiTest, OperationsOnTheWrongClassOrAMissingPathChangeNothing) {
    AddTree(MakePanel("P", 0, 0, {MakeButton("Ok", 0, 0), MakeTextBox(PANEL_TYPE_OUTBOX, "Score", 0, 0)}));
    Start();
    Load(MakePanel("P", 0, 0));
    Button* ok = Find<Button>("P->Ok");
    Outbox* score = Find<Outbox>("P->Score");
    int32_t number = 5;

    UI_Check("P->Ok");
    UI_SetText("P->Score", "abc");
    UI_SetValue("P->Ok", 40);
    UI_SetMaximum("P->Score", 3);
    UI_SetMaxLength("P->Ok", 3);
    UI_SetNumberSource("P->Ok", &number);
    EXPECT_EQ(ok->state, 0u);
    EXPECT_EQ(GS_GetSpriteCell(ok->sprite), 0);
    EXPECT_EQ(UI_GetValue("P->Ok"), 0);
    EXPECT_STREQ(UI_GetText("P->Score"), "");

    UI_SetNumberSource("P->Score", &number);
    EXPECT_EQ(score->numberSource, &number);

    EXPECT_EQ(UI_SetCallback("P->Nothing", Record), RESULT_FAILED);
    EXPECT_EQ(UI_SetCallback("P->Ok", Record), RESULT_OK);
    UI_HideControl("P->Nothing");
    UI_SetPosition("P->Nothing", 5, 5);
    EXPECT_FALSE(UI_IsControlVisible("P->Nothing"));
    EXPECT_EQ(ok->callback, &Record);
    // Flags and position are unchanged, so the calls on the missing path did not fall through to a
    // sibling.
    EXPECT_EQ(ok->flags, 0x2fu);
    EXPECT_EQ(ok->position.x, 0);
}
