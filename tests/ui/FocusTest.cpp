// The keyboard focus: reading order over what the pointer could click, the keys that
// press, toggle and step, and the ring.
#include <string>
#include <vector>

#include "graphics/GS_Main.h"
#include "platform/PL_Device.h"
#include "tests/ui/UiFixture.h"

namespace {

const uint32_t kRingColour = 0xFFF0F000;

uint32_t Pixel(int x, int y) {
    std::vector<uint8_t> rgba(800 * 600 * 4);
    EXPECT_TRUE(PL_ReadBackBuffer(rgba.data(), uint32_t(rgba.size())));
    const uint8_t* p = &rgba[(size_t(y) * 800 + size_t(x)) * 4];
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

// Two panels: the first holds a line of a button and a box whose tops differ a little,
// a slider below them and controls that cannot take the focus; the second, lower down,
// one button; a button of its own stands above both.
class FocusTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        AddSprite("FocusRing", 16, 6, {kRingColour, kRingColour});
        PanelControl upper = MakePanel("Upper", 0, 0,
                                       {MakeCheckbox("Box", 200, 100), MakeButton("Ok", 50, 108),
                                        MakeSlider("Volume", 50, 200), MakeTextBox(PANEL_TYPE_OUTBOX, "Shown", 300, 200),
                                        MakeButton("Hidden", 300, 250), MakeButton("Blocked", 300, 300)});
        PanelControl lower = MakePanel("Lower", 0, 0, {MakeButton("Far", 10, 400)});
        PanelControl top = MakeButton("Top", 400, 10);
        for (const PanelControl* tree : {&upper, &lower, &top}) AddTree(*tree);
        Start();
        for (const PanelControl* tree : {&upper, &lower, &top}) Load(*tree);
        for (const char* path : {"Upper->Box", "Upper->Ok", "Upper->Volume", "Lower->Far"})
            UI_SetCallback(path, Record);
        UI_HideControl("Upper->Hidden");
        UI_BlockClicks("Upper->Blocked");
        UI_SetMaximum("Upper->Volume", 20);
        Frame();
        g_notices.clear();
    }

    // What the controls did, without the presses and releases every key also brings.
    static std::vector<int32_t> Effects() {
        std::vector<int32_t> codes;
        for (int32_t code : NoticeCodes())
            if (code != NOTICE_PRESS && code != NOTICE_RELEASE) codes.push_back(code);
        return codes;
    }
    // A whole picture, drawn on black.
    void Picture() {
        GS_BeginScene();
        GS_Clear(0xFF000000u);
        UI_Draw();
        GS_EndScene();
    }
    static std::string Focused() {
        Control* c = UI_ControlOf(UI_GetFocus());
        return c ? c->fullPath : "";
    }
    std::vector<std::string> Walk(int presses, bool back = false) {
        std::vector<std::string> seen;
        if (back) KeyDown(VK_SHIFT);
        for (int i = 0; i < presses; ++i) {
            Type(VK_TAB);
            seen.push_back(Focused());
        }
        if (back) KeyUp(VK_SHIFT);
        return seen;
    }
};

}  // namespace

TEST_F(FocusTest, TabWalksTheClickableControlsInReadingOrderAndWraps) {
    EXPECT_EQ(Focused(), "");
    const std::vector<std::string> order = {"Top", "Upper->Ok", "Upper->Box", "Upper->Volume", "Lower->Far"};
    std::vector<std::string> twice = order;
    twice.insert(twice.end(), order.begin(), order.end());
    EXPECT_EQ(Walk(10), twice);
    EXPECT_EQ(Walk(3, true), (std::vector<std::string>{"Upper->Volume", "Upper->Box", "Upper->Ok"}));

    // What can no longer be clicked loses the focus; the walk starts again from either end.
    UI_HideControl("Upper");
    EXPECT_EQ(Focused(), "");
    EXPECT_EQ(Walk(2, true), (std::vector<std::string>{"Lower->Far", "Top"}));
    UI_ShowControl("Upper");
    UI_HideControl("Upper->Hidden");
    UI_AllowClicks("Upper->Blocked");
    EXPECT_EQ(Walk(7), (std::vector<std::string>{"Upper->Ok", "Upper->Box", "Upper->Volume", "Upper->Blocked",
                                                 "Lower->Far", "Top", "Upper->Ok"}));

    // While clicks are locked nothing takes the focus.
    UI_LockClicks();
    EXPECT_FALSE(UI_FocusNext());
    EXPECT_EQ(Focused(), "");
    UI_UnlockClicks();
    EXPECT_TRUE(UI_FocusNext());
}

TEST_F(FocusTest, EnterAndSpacePressOrToggleAndArrowsStepOnlyASlider) {
    Walk(2);  // Ok
    Type(VK_RETURN);
    Type(VK_SPACE);
    EXPECT_EQ(Effects(), (std::vector<int32_t>{NOTICE_CLICKED, NOTICE_CLICKED}));
    g_notices.clear();
    Type(VK_RIGHT);
    EXPECT_TRUE(Effects().empty());

    Walk(1);  // Box
    Checkbox* box = Find<Checkbox>("Upper->Box");
    Type(VK_SPACE);
    EXPECT_TRUE(box->state & CHECKBOX_CHECKED);
    EXPECT_EQ(GS_GetSpriteCell(box->sprite), 2);
    Type(VK_RETURN);
    EXPECT_FALSE(box->state & CHECKBOX_CHECKED);
    EXPECT_EQ(GS_GetSpriteCell(box->sprite), 0);
    EXPECT_EQ(Effects(), (std::vector<int32_t>{NOTICE_CHECKED, NOTICE_UNCHECKED}));

    Walk(1);  // Volume, 0 … 20
    Slider* volume = Find<Slider>("Upper->Volume");
    struct Step {
        uint32_t key;
        int32_t value;
    } steps[] = {{VK_LEFT, 0},   {VK_RIGHT, 1}, {VK_PRIOR, 11}, {VK_PRIOR, 20},
                 {VK_RIGHT, 20}, {VK_NEXT, 10}, {VK_LEFT, 9},   {VK_NEXT, 0}};
    for (const Step& s : steps) {
        g_notices.clear();
        Type(s.key);
        EXPECT_EQ(volume->value, s.value) << s.key;
        EXPECT_EQ(Effects(), (std::vector<int32_t>{NOTICE_VALUE_CHANGED})) << s.key;
    }
    Frame();
    const float handleX = Find<Button>("Upper->Volume->SliderHandleButton")->position.x;
    Type(VK_PRIOR);
    Frame();
    EXPECT_GT(Find<Button>("Upper->Volume->SliderHandleButton")->position.x, handleX + 50);

    // A control pressed by name only when it could be clicked.
    g_notices.clear();
    InputEvent key{INPUT_PRESS, DEVICE_KEYBOARD, 0, 0, RETURN, false};
    EXPECT_TRUE(UI_PressControl("Lower->Far", &key));
    UI_BlockClicks("Lower->Far");
    EXPECT_FALSE(UI_PressControl("Lower->Far", &key));
    EXPECT_FALSE(UI_PressControl("Upper", &key));
    EXPECT_EQ(Effects(), (std::vector<int32_t>{NOTICE_CLICKED}));
}

TEST_F(FocusTest, TheRingSurroundsTheFocusAndThePointerHidesItUntilAKey) {
    ASSERT_EQ(Focused(), "");
    Picture();
    EXPECT_NE(Pixel(48, 115), kRingColour & 0xFFFFFF);
    Walk(2);  // Ok at (50, 108), 40 × 20
    Picture();
    for (int x : {48, 60, 91})
        for (int y : {106, 128}) EXPECT_EQ(Pixel(x, y), kRingColour & 0xFFFFFF) << x << "," << y;
    EXPECT_EQ(Pixel(48, 115), kRingColour & 0xFFFFFF);
    EXPECT_NE(Pixel(70, 118), kRingColour & 0xFFFFFF);  // the control itself stays in view

    Move(600, 500);
    Picture();
    EXPECT_FALSE(UI_IsFocusShown());
    EXPECT_NE(Pixel(48, 115), kRingColour & 0xFFFFFF);
    Type('Q');
    Picture();
    EXPECT_EQ(Focused(), "Upper->Ok");
    EXPECT_EQ(Pixel(48, 115), kRingColour & 0xFFFFFF);
}
