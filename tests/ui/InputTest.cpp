/*
 * Feeds pointer moves, clicks and keys to loaded controls and checks what comes out: state flags,
 * the sprite cell shown, the value or text, and the notices sent to the callback. Files are added
 * first, then comes Start, then Load, and only then can Find return a control. Recorded notices
 * pile up in g_notices, so a test clears the list where it wants to count afresh. Coordinates
 * follow from the positions given to the Make functions: a button at (50, 50) is hit at (60, 60)
 * and missed at (10, 10).
 */
#include "graphics/GS_Sprite.h"
#include "platform/PL_Audio.h"
#include "sound/Sound.h"
#include "tests/ui/UiFixture.h"

namespace {

// A sound and its buffer are both handles, pointers to pointers, so the sound must be loaded
// before this is asked.
bool Playing(Sound sound) { return PL_AudioIsPlaying((*(*sound)->buffer)->deviceBuffer); }

// One button with a click sound at (50, 50), 40 × 20.
class ButtonTest : public UiTest {
protected:
    // Set once the file is loaded; the toolkit owns the control and the fixture only points at it.
    Button* button = nullptr;

    void SetUp() override {
        UiTest::SetUp();
        PanelControl ok = MakeButton("Ok", 50, 50);
        ok.sound = kClickSound;
        AddTree(ok);
        Start();
        Load(ok);
        button = Find<Button>("Ok");
    }
};

}  // namespace

TEST_F(ButtonTest, ClickSequences) {
    Move(60, 60);
    // Cell 0 is the idle button, 1 the one under the pointer, 2 the one held down.
    EXPECT_EQ(GS_GetSpriteCell(button->sprite), 1);
    LeftDown();
    EXPECT_EQ(GS_GetSpriteCell(button->sprite), 2);
    EXPECT_FALSE(Playing(button->clickSound));
    LeftUp();
    EXPECT_TRUE(Playing(button->clickSound));
    EXPECT_EQ(GS_GetSpriteCell(button->sprite), 1);
    // Entering, press and release send one notice each; the click belongs to the release, as does
    // the sound.
    EXPECT_EQ(NoticeCodes(), (std::vector<int32_t>{NOTICE_ENTERED, NOTICE_PRESSED, NOTICE_CLICKED}));
    EXPECT_EQ(g_notices.back().event.kind, INPUT_RELEASE);

    // Leaving while held cancels the click, also when the pointer comes back.
    g_notices.clear();
    LeftDown();
    Move(10, 10);
    EXPECT_EQ(GS_GetSpriteCell(button->sprite), 0);
    Move(60, 60);
    LeftUp();
    // Leaving sent no notice. Coming back sent NOTICE_ENTERED, but the release found no press to
    // complete and sent nothing.
    EXPECT_EQ(NoticeCodes(), (std::vector<int32_t>{NOTICE_PRESSED, NOTICE_ENTERED}));

    // Right clicks mean nothing to a button.
    g_notices.clear();
    RightDown();
    RightUp();
    EXPECT_TRUE(g_notices.empty());
    EXPECT_EQ(button->state, BUTTON_OVER);
}

TEST_F(ButtonTest, SilentButtonStillNotifies) {
    button->DisableSound();
    Move(60, 60);
    LeftClick();
    EXPECT_FALSE(Playing(button->clickSound));
    EXPECT_EQ(NoticeCodes(), (std::vector<int32_t>{NOTICE_ENTERED, NOTICE_PRESSED, NOTICE_CLICKED}));
}

TEST_F(UiTest, PanelPassesOnEveryPressAndRelease) {
    AddTree(MakePanel("Board", 0, 0));
    Start();
    Load(MakePanel("Board", 0, 0));
    Move(500, 500);  // far outside its hit rectangle
    RightDown();
    RightUp();
    Type('K');
    // The pointer leaving the window adds no notice: the four below are the press and release of
    // the mouse button and of the key.
    IN_HandleMessage(WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(NoticeCodes(), (std::vector<int32_t>{NOTICE_PRESS, NOTICE_RELEASE, NOTICE_PRESS, NOTICE_RELEASE}));
    EXPECT_EQ(g_notices[0].event.code, MOUSE_RIGHT);
    EXPECT_EQ(g_notices[2].event.code, 'K');
}

TEST_F(UiTest, CheckboxTogglesOnReleasesOnceItWasPressed) {
    AddTree(MakeCheckbox("Box", 50, 50));
    Start();
    Load(MakeCheckbox("Box", 50, 50));
    Checkbox* box = Find<Checkbox>("Box");

    Move(10, 10);
    LeftDown();  // not on it: passed on
    LeftUp();
    EXPECT_EQ(NoticeCodes(), (std::vector<int32_t>{NOTICE_PRESS, NOTICE_RELEASE}));
    g_notices.clear();

    Move(60, 60);
    EXPECT_EQ(GS_GetSpriteCell(box->sprite), 1);
    LeftDown();
    // The box keeps a press on it to itself; its notice comes with the release.
    EXPECT_TRUE(g_notices.empty());
    LeftUp();
    EXPECT_TRUE(box->state & CHECKBOX_CHECKED);
    EXPECT_EQ(GS_GetSpriteCell(box->sprite), 2);

    // The pressed mark stays: a press elsewhere, then a release over it, unchecks.
    Move(10, 10);
    EXPECT_EQ(GS_GetSpriteCell(box->sprite), 2);
    LeftDown();
    Move(60, 60);
    LeftUp();
    EXPECT_FALSE(box->state & CHECKBOX_CHECKED);
    EXPECT_EQ(GS_GetSpriteCell(box->sprite), 1);
    // The last release became NOTICE_UNCHECKED and was not passed on as NOTICE_RELEASE, while the
    // press off the box was still passed on.
    EXPECT_EQ(NoticeCodes(), (std::vector<int32_t>{NOTICE_CHECKED, NOTICE_PRESS, NOTICE_UNCHECKED}));
}

TEST_F(UiTest, InboxTypesLettersByShiftAndDigits) {
    AddTree(MakeTextBox(PANEL_TYPE_INBOX, "Name", 0, 0));
    Start();
    Load(MakeTextBox(PANEL_TYPE_INBOX, "Name", 0, 0));
    Inbox* box = Find<Inbox>("Name");

    Move(700, 500);  // typing needs no pointer over the box
    Type('A');
    KeyDown(VK_SHIFT);
    Type('B');
    KeyUp(VK_SHIFT);
    Type('7');
    // Neither the space nor the click far from the box adds a character, and the click does not
    // end the typing: the backspace still works.
    Type(VK_SPACE);
    LeftClick();
    EXPECT_STREQ(box->text, "aB7");
    Type(VK_BACK);
    EXPECT_STREQ(box->text, "aB");
    box->Deactivate();
    Type('C');
    EXPECT_STREQ(box->text, "aB");
}

TEST_F(UiTest, SliderDragFollowsThePointerWithinTheTrack) {
    AddTree(MakeSlider("Volume", 100, 300));
    Start();
    Load(MakeSlider("Volume", 100, 300), nullptr);
    UI_SetCallback("Volume", Record);
    Slider* slider = Find<Slider>("Volume");
    Button* handle = Find<Button>("Volume->SliderHandleButton");
    Frame();

    Move(110, 310);
    LeftDown();
    EXPECT_TRUE(handle->state & BUTTON_PRESSED);
    Move(111, 310);  // the first event after the press starts the drag, measured from the press
    EXPECT_TRUE(slider->state & SLIDER_DRAGGING);
    EXPECT_EQ(handle->position.x, 101);
    Move(155, 310);
    EXPECT_EQ(slider->value, 25);  // 45 / 180 × 100
    EXPECT_EQ(handle->position.x, 145);
    // The pointer is now 185 from the press at 110, but the handle can go only 180, from 100 to
    // 280, so the offset is held there.
    Move(295, 310);  // would carry the handle past the end of the track
    EXPECT_EQ(slider->value, 100);
    EXPECT_EQ(slider->dragOffset, 180);
    EXPECT_EQ(handle->position.x, 280);
    // One notice for each of the three moves made with the button down.
    EXPECT_EQ(NoticeCodes(), std::vector<int32_t>(3, NOTICE_VALUE_CHANGED));

    LeftUp();
    EXPECT_TRUE(slider->state & SLIDER_DRAGGING);
    Move(295, 312);  // the first event after the release ends the drag
    EXPECT_FALSE(slider->state & SLIDER_DRAGGING);
    // The end of the drag adds dragOffset to handleOffset, 0 + 180, and clears it.
    EXPECT_EQ(slider->handleOffset, 180);
    EXPECT_EQ(slider->dragOffset, 0);
    EXPECT_EQ(slider->value, 100);
}

TEST_F(UiTest, OneJumpOfThePointerPastAnEndReachesThatEnd) {
    AddTree(MakeSlider("Volume", 100, 300));
    Start();
    // There is no callback at all here; dragging works without one.
    Load(MakeSlider("Volume", 100, 300), nullptr);
    Slider* slider = Find<Slider>("Volume");
    // The hit rectangle runs from 90 to 310; the handle of value 50 from 190 to 210.
    // Past either end, and off the slider below it, where the value still follows x.
    const struct {
        int toX, toY;
        int32_t value;
    } jumps[] = {{600, 310, 100}, {0, 310, 0}, {600, 400, 100}, {150, 400, 22}};
    // The press at 200 starts from a handle offset of 90. A move to 150 takes off 50 and leaves
    // 40, and 40 / 180 × 100 is 22 in whole numbers; a move to 600 would give 490, which is held
    // at 180 and so value 100.
    for (const auto& j : jumps) {
        SCOPED_TRACE(std::to_string(j.toX) + ", " + std::to_string(j.toY));
        UI_SetValue("Volume", 50);
        Frame();
        Move(200, 310);
        LeftDown();
        Move(j.toX, j.toY);
        LeftUp();
        // The release alone does not end the drag, so the flag checked below needs this further
        // event.
        Move(j.toX, j.toY + 1);
        EXPECT_FALSE(slider->state & SLIDER_DRAGGING);
        EXPECT_EQ(slider->value, j.value);
    }
}

TEST_F(UiTest, TrackClicksStepByOneWithinTheRange) {
    AddTree(MakeSlider("Volume", 100, 300));
    Start();
    Load(MakeSlider("Volume", 100, 300), nullptr);
    UI_SetCallback("Volume", Record);
    Slider* slider = Find<Slider>("Volume");
    const struct {
        int32_t start;
        int x;
        int32_t after;
    } clicks[] = {
        {50, 250, 51}, {50, 150, 49},   {50, 200, 50},  // right of, left of, on the handle (190 … 210)
        {0, 95, 0},    {100, 305, 100},                 // the range holds at both ends
    };
    for (const auto& c : clicks) {
        UI_SetValue("Volume", c.start);
        Frame();
        Move(c.x, 310);
        LeftClick();
        EXPECT_EQ(slider->value, c.after) << c.start << " at " << c.x;
    }
    // The track press is remembered: a release alone steps too.
    UI_SetValue("Volume", 10);
    Frame();
    Move(250, 310);
    LeftUp();
    // At value 10 the handle covers 118 to 138, so 250 lies right of it and the value goes up by
    // one.
    EXPECT_EQ(slider->value, 11);
    // Four clicks on the track and the lone release make five. The clicks at the ends of the range
    // notify although the value stays.
    EXPECT_EQ(g_notices.size(), 5u);  // the click on the handle is no track click
}

TEST_F(ButtonTest, LockedClicksStillLightButtons) {
    UI_LockClicks();
    Move(60, 60);
    LeftClick();
    EXPECT_EQ(GS_GetSpriteCell(button->sprite), 1);
    EXPECT_EQ(NoticeCodes(), std::vector<int32_t>{NOTICE_ENTERED});
    // The press and release made under the lock left nothing behind, and after unlocking a click
    // works without a new move.
    UI_UnlockClicks();
    LeftClick();
    EXPECT_EQ(NoticeCodes(), (std::vector<int32_t>{NOTICE_ENTERED, NOTICE_PRESSED, NOTICE_CLICKED}));
}

TEST_F(ButtonTest, BackgroundWindowGetsNothing) {
    SetForeground(false);
    Move(60, 60);
    LeftClick();
    Type('A');
    EXPECT_TRUE(g_notices.empty());
    // The move was dropped too, so not even the over flag is set.
    EXPECT_EQ(button->state, 0u);
    EXPECT_EQ(GS_GetSpriteCell(button->sprite), 0);
    SetForeground(true);
    Move(61, 60);
    EXPECT_EQ(button->state, BUTTON_OVER);
}

TEST_F(UiTest, ShowingAPanelLightsTheButtonUnderThePointer) {
    PanelControl dialog = MakePanel("Dialog", 0, 0, {MakeButton("Yes", 50, 50)});
    AddTree(dialog);
    Start();
    ControlHandle handle = Load(dialog);
    Button* yes = Find<Button>("Dialog->Yes");
    UI_HidePanel(handle);
    Move(60, 60);
    EXPECT_EQ(GS_GetSpriteCell(yes->sprite), 0);
    // Showing the panel applies the pointer's last position again, so the button lights with no
    // new move.
    UI_ShowPanel(handle);
    EXPECT_EQ(GS_GetSpriteCell(yes->sprite), 1);
    EXPECT_TRUE(yes->state & BUTTON_OVER);
}

namespace {

// A callback gets nothing but the notice, so the handle to show and the list to fill are globals;
// the test sets the one and clears the other.
ControlHandle g_second = nullptr;
std::vector<int32_t> g_secondNotices;

bool ShowSecond(ControlNotice* notice) {
    if (notice->code == NOTICE_CLICKED) UI_ShowPanel(g_second);
    return false;
}

bool RecordSecond(ControlNotice* notice) {
    g_secondNotices.push_back(notice->code);
    return false;
}

}  // namespace

// The release clicks Go, whose callback shows the second panel while that release is still on its
// way through the controls.
TEST_F(UiTest, CallbackShowingAPanelDuringTheSameDispatch) {
    AddTree(MakePanel("First", 0, 0, {MakeButton("Go", 50, 50)}));
    AddTree(MakePanel("Second", 0, 0, {MakeButton("Stay", 50, 50)}));
    Start();
    Load(MakePanel("First", 0, 0), UI_IgnoreNotice);
    g_second = Load(MakePanel("Second", 0, 0), RecordSecond);
    UI_SetCallback("First->Go", ShowSecond);
    UI_SetCallback("Second->Stay", Record);
    UI_HidePanel(g_second);
    g_secondNotices.clear();

    Move(60, 60);
    LeftClick();
    Button* stay = Find<Button>("Second->Stay");
    EXPECT_TRUE(UI_IsPanelVisible(g_second));
    // The later panel saw the same release; its button was lit by the replayed move but does not click.
    EXPECT_EQ(g_secondNotices, std::vector<int32_t>{NOTICE_RELEASE});
    EXPECT_EQ(stay->state, BUTTON_OVER);
    // This NOTICE_ENTERED is from Stay; Go reports to ShowSecond, which records nothing.
    EXPECT_EQ(NoticeCodes(), std::vector<int32_t>{NOTICE_ENTERED});
}
