/*
 * Checks which pointer positions hit a control, and how showing, hiding and click blocking travel
 * from a panel to its children. Each test writes its tree with AddTree, then calls Start and Load,
 * and only then looks controls up. A child is found through its panel, as in "Dialog->Yes".
 */
#include "tests/ui/UiFixture.h"

namespace {

InputEvent MoveTo(int x, int y) { return InputEvent{INPUT_MOVE, DEVICE_MOUSE, x, y, 0, false}; }

}  // namespace

// The button is 40 × 20 at (50, 50), so its edges lie at x 50 and 90, y 50 and 70; hits run from
// 51 to 89 across and 51 to 69 down.
TEST_F(UiTest, HitTestBordersAreOutside) {
    AddTree(MakeButton("Ok", 50, 50));
    Start();
    Load(MakeButton("Ok", 50, 50));
    Control* ok = Find<Control>("Ok");
    const struct {
        int x, y;
        bool over;
    } points[] = {
        {50, 60, false}, {51, 60, true}, {90, 60, false}, {89, 60, true},
        {70, 50, false}, {70, 51, true}, {70, 70, false}, {70, 69, true},
    };
    for (const auto& p : points) {
        EXPECT_EQ(ok->HitTest(MoveTo(p.x, p.y)), p.over) << p.x << "," << p.y;
        EXPECT_EQ((ok->flags & CF_UNDER_POINTER) != 0, p.over) << p.x << "," << p.y;
    }

    // An inactive control answers false and leaves CF_UNDER_POINTER alone: set by this hit, the
    // flag survives even a move to (0, 0).
    ok->HitTest(MoveTo(70, 60));
    ok->Deactivate();
    EXPECT_FALSE(ok->HitTest(MoveTo(70, 60)));
    EXPECT_FALSE(ok->HitTest(MoveTo(0, 0)));
    EXPECT_TRUE(ok->flags & CF_UNDER_POINTER);
}

// Each operation on a panel, from a given state of panel and child alike.
TEST_F(UiTest, ShowAndHideFamilyReachesChildren) {
    AddTree(MakePanel("Dialog", 0, 0, {MakeButton("Yes", 0, 0)}));
    Start();
    ControlHandle dialog = Load(MakePanel("Dialog", 0, 0));
    Control* panel = *dialog;
    Control* child = Find<Control>("Dialog->Yes");
    const struct {
        const char* name;
        void (Control::*operation)();
        uint32_t before, panelAfter, childAfter;
    } rows[] = {
        {"ShowInactive", &Control::ShowInactive, 0x21, 0x27, 0x27},
        {"Hide", &Control::Hide, 0x2f, 0x23, 0x23},
        {"Enable", &Control::Enable, 0x21, 0x23, 0x23},
        {"Disable", &Control::Disable, 0x2f, 0x21, 0x21},
        {"Show", &Control::Show, 0x23, 0x2f, 0x2f},
        {"Show skips disabled", &Control::Show, 0x21, 0x2f, 0x21},
        {"Deactivate", &Control::Deactivate, 0x3f, 0x37, 0x37},
        {"BlockClicks", &Control::BlockClicks, 0x2f, 0x0f, 0x0f},
        {"AllowClicks", &Control::AllowClicks, 0x0f, 0x2f, 0x2f},
    };
    // Both flag words are set afresh, so no row depends on the one before. Show turns 0x23 into
    // 0x2f; a child without 0x02, as in 0x21, is passed over, though the panel it is called on
    // still becomes 0x2f.
    for (const auto& row : rows) {
        panel->flags = row.before;
        child->flags = row.before;
        (panel->*row.operation)();
        EXPECT_EQ(panel->flags, row.panelAfter) << row.name;
        EXPECT_EQ(child->flags, row.childAfter) << row.name;
    }
}

TEST_F(UiTest, HiddenChildReturnsWithItsPanelButDisabledOneStaysHidden) {
    PanelControl dialog = MakePanel("Dialog", 0, 0,
                                    {MakeButton("A", 0, 0), MakeButton("B", 0, 0), MakeButton("C", 0, 0)});
    AddTree(dialog);
    Start();
    ControlHandle handle = Load(dialog);
    (*UI_FindControl("Dialog->C"))->Disable();
    // Hiding leaves B enabled, so the panel's next show brings it back, unlike the disabled C.
    UI_HideControl("Dialog->B");

    UI_ShowPanel(handle);
    EXPECT_TRUE(UI_IsControlVisible("Dialog->A"));
    EXPECT_TRUE(UI_IsControlVisible("Dialog->B"));
    EXPECT_FALSE(UI_IsControlVisible("Dialog->C"));
    UI_HidePanel(handle);
    EXPECT_FALSE(UI_IsPanelVisible(handle));
    EXPECT_FALSE(UI_IsControlVisible("Dialog->A"));
    UI_ShowPanel(handle);
    EXPECT_TRUE(UI_IsPanelVisible(handle));
    EXPECT_TRUE(UI_IsControlVisible("Dialog->A"));
    EXPECT_TRUE(UI_IsControlVisible("Dialog->B"));
    EXPECT_FALSE(UI_IsControlVisible("Dialog->C"));
    // Shown by its own path, C returns: the skipping applies to a show passed down from the panel.
    UI_ShowControl("Dialog->C");
    EXPECT_TRUE(UI_IsControlVisible("Dialog->C"));
}

TEST_F(UiTest, SliderPassesShowingButNotClickBlockingToItsHandle) {
    AddTree(MakePanel("Options", 0, 0, {MakeSlider("Volume", 0, 0)}));
    Start();
    Load(MakePanel("Options", 0, 0));
    Control* slider = Find<Control>("Options->Volume");
    Control* handle = Find<Control>("Options->Volume->SliderHandleButton");

    // Blocking stops at the slider, while hiding and inactive showing go on to its handle.
    UI_BlockClicks("Options");
    EXPECT_FALSE(slider->flags & CF_CLICKABLE);
    EXPECT_TRUE(handle->flags & CF_CLICKABLE);
    UI_HideControl("Options->Volume");
    EXPECT_FALSE(handle->flags & CF_VISIBLE);
    UI_ShowControlInactive("Options");
    EXPECT_TRUE(handle->flags & CF_VISIBLE);
    EXPECT_FALSE(handle->flags & CF_ACTIVE);
}
