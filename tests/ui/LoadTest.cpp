/*
 * Loads panel files from a test archive and checks the controls they become: paths, positions,
 * callbacks, and what is left after a refusal, a release or a shutdown. A test describes controls,
 * turns them into entries with AddTree or AddEntry, calls Start and then loads by file name.
 * Broken files are made by writing a good record and changing its bytes, since the writer refuses
 * some bad values itself. Leaks show through counts of controls, live heap blocks and open archive
 * entries, compared with the counts from before the load.
 */
#include <limits>
#include <algorithm>
#include <cstring>

#include "core/Mem.h"
#include "core/Result.h"
#include "files/FS_DataFile.h"
#include "graphics/GS_Sprite.h"
#include "graphics/GS_Text.h"
#include "sound/Sound.h"
#include "tests/ui/UiFixture.h"
#include "ui/UI_Outbox.h"
#include "ui/UI_Record.h"

namespace {

// The record of this one control. Children are in it only as file names, so a control that has
// some also needs their files in the archive.
std::vector<uint8_t> Bytes(const PanelControl& control) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(PW_WriteControl(control, bytes, &error)) << error;
    return bytes;
}

// Overwrites four bytes in place, lowest byte first; the record must already reach to offset + 4.
void PutInt(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = uint8_t(value >> (8 * i));
}

// Takes the control by value, so the caller's own keeps its file name.
PanelControl Named(PanelControl control, const std::string& file) {
    control.fileName = file;
    return control;
}

// Entries the archive holds but nothing else should keep open.
int32_t OpenEntries() {
    // The number comes from closing a probe opened just for it. The probe no longer counts by
    // then, so 0 means that nothing was left open, and -1 that the probe itself could not be
    // opened.
    DataFileHandle probe = nullptr;
    if (FD_OpenFile("GameFont.dat", &probe) != RESULT_OK) return -1;
    return FD_CloseFile(probe);
}

}  // namespace

TEST_F(UiTest, NestedPositionsAddUpAndFollowTheirPanel) {
    PanelControl deep = MakeButton("Deep", 1, 2);
    PanelControl text = MakeTextBox(PANEL_TYPE_OUTBOX, "Score", 5, 5);
    PanelControl inner = MakePanel("Inner", 10, 20, {deep, text});
    AddTree(MakePanel("Top", 100, 50, {inner}));
    Start();
    ControlHandle top = Load(MakePanel("Top", 100, 50));

    Control* innerPanel = Find<Control>("Top->Inner");
    Control* deepButton = Find<Control>("Top->Inner->Deep");
    Outbox* score = Find<Outbox>("Top->Inner->Score");
    ASSERT_TRUE(innerPanel && deepButton && score);
    // Each level adds its own offset: 100 + 10 for the inner panel, one more for the button.
    EXPECT_EQ(innerPanel->position.x, 110);
    EXPECT_EQ(innerPanel->position.y, 70);
    EXPECT_EQ(deepButton->position.x, 111);
    EXPECT_EQ(deepButton->position.y, 72);
    // A text box carries its rectangle in screen pixels: left is 100 + 10 + 5, and bottom 50 + 20
    // + 5 plus the height of 30.
    EXPECT_EQ(score->textRect.left, 115);
    EXPECT_EQ(score->textRect.bottom, 105);

    UI_SetPosition("Top", 200, 50);
    EXPECT_EQ(innerPanel->position.x, 210);
    // A move keeps the old place in previousPosition, for the children as well as for the panel
    // named.
    EXPECT_EQ(innerPanel->previousPosition.x, 110);
    UI_MoveControl("Top", 5.75f, 0);
    EXPECT_EQ(innerPanel->position.x, 215.75f);
    EXPECT_EQ(deepButton->position.x, 216.75f);
    EXPECT_EQ(deepButton->position.y, 72);
    // Text rectangles move by whole pixels only.
    EXPECT_EQ(score->textRect.left, 220);
    EXPECT_EQ(score->textRect.right, 320);
    EXPECT_EQ(UI_GetControlCount(), 4);
    // Compares the controls behind the two handles.
    EXPECT_EQ(*top, *UI_FindControl("Top"));
}

TEST_F(UiTest, PathsNamesFlagsAndTheSliderHandle) {
    AddTree(MakePanel("StartPanel", 0, 0, {MakeSlider("DifficultySlider", 10, 10)}));
    Start();
    Load(MakePanel("StartPanel", 0, 0));

    Control* handle = Find<Control>("StartPanel->DifficultySlider->SliderHandleButton");
    ASSERT_NE(handle, nullptr);
    EXPECT_STREQ(handle->name, "SliderHandleButton");
    // The name in a path comes from the record and not from the file, which here is called after
    // the slider.
    EXPECT_STREQ(handle->filePath, ".\\Data\\Panels\\DifficultySliderHandle.pnl");
    EXPECT_EQ(handle->callback, &UI_IgnoreNotice);
    EXPECT_EQ(handle->flags, 0x2fu);
    Slider* slider = Find<Slider>("StartPanel->DifficultySlider");
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(*slider->handle, handle);
    // The callback given to Load goes to the root alone. A child slider has none until one is set,
    // and its handle gets UI_IgnoreNotice.
    EXPECT_EQ(slider->callback, nullptr);
    EXPECT_EQ(Find<Control>("StartPanel")->callback, &Record);
    // The slider's handle counts as a control of its own.
    EXPECT_EQ(UI_GetControlCount(), 3);
}

// Every refused file leaves the table, the archive and the heap as they were.
TEST_F(UiTest, RefusedFilesLeaveEverythingAsBefore) {
    // Empty bytes mean that no entry is added for the case: the file is either absent on purpose
    // or already written by AddTree. A null logLine means that the refusal must not log a failure.
    struct Case {
        const char* file;
        std::vector<uint8_t> bytes;
        int32_t result;
        const char* logLine;
    };
    PanelControl button = MakeButton("Plain", 0, 0);
    std::vector<Case> cases;
    {
        PanelControl c = button;
        c.version = "1001";
        cases.push_back({"Version.pnl", Bytes(c), RESULT_BAD_VERSION, nullptr});
    }
    cases.push_back({"Absent.pnl", {}, RESULT_NOT_OPENED, "opening file \"Absent.pnl\" failed\n"});
    {
        std::vector<uint8_t> b = Bytes(button);
        // The type is stored at offset 42.
        PutInt(b, 42, 7);
        cases.push_back({"Type7.pnl", b, RESULT_FAILED, "creating panel \"Type7.pnl\" of type 7 failed\n"});
    }
    {
        std::vector<uint8_t> b = Bytes(MakePanel("Many", 0, 0));
        // The number of children is at 160 and their names follow from 168, 33 bytes each. The
        // record is made long enough for all 16, so that the count is refused and not the length.
        PutInt(b, 160, 16);
        b.resize(168 + 16 * 33, 0);
        cases.push_back({"Many.pnl", b, RESULT_FAILED, "has 16 children"});
    }
    {
        std::vector<uint8_t> b = Bytes(button);
        // 200 bytes reach past the type but not to the end of the record; the 20 of the next case
        // stop before the type.
        b.resize(200);
        cases.push_back({"Short.pnl", b, RESULT_FAILED, "is too short"});
    }
    {
        std::vector<uint8_t> b = Bytes(button);
        b.resize(20);
        cases.push_back({"Header.pnl", b, RESULT_FAILED, "is too short"});
    }
    {
        PanelControl c = button;
        c.sprite = "Missing.spr";
        cases.push_back({"NoSprite.pnl", Bytes(c), RESULT_FAILED, "loading sprite \"Missing.spr\" failed\n"});
        // The checkbox words its messages with a capital L, and the search in the log minds the
        // case.
        c.type = PANEL_TYPE_CHECKBOX;
        cases.push_back({"BoxNoSprite.pnl", Bytes(c), RESULT_FAILED, "Loading sprite \"Missing.spr\" failed\n"});
    }
    {
        PanelControl c = button;
        c.sound = "Missing.wav";
        cases.push_back({"NoSound.pnl", Bytes(c), RESULT_FAILED, "loading sound \"Missing.wav\" failed\n"});
        c.type = PANEL_TYPE_CHECKBOX;
        cases.push_back({"BoxNoSound.pnl", Bytes(c), RESULT_FAILED, "Loading sound \"Missing.wav\" failed\n"});
    }
    {
        PanelControl c = MakeSlider("Slider", 0, 0);
        c.sound = "Missing.wav";
        // AddTree and not Bytes, because the slider's handle needs its own file; without it the
        // load would fail before the sound mattered.
        AddTree(Named(c, "SliderNoSound.pnl"));
        cases.push_back({"SliderNoSound.pnl", {}, RESULT_FAILED, "loading sound \"Missing.wav\" failed\n"});
    }
    {
        // A slider's handle must be a button.
        std::vector<uint8_t> b = Bytes(MakeSlider("Odd", 0, 0));
        // Clears the whole name field of the first child, so that the shorter name put there ends
        // in a zero.
        std::memset(b.data() + 168, 0, 33);
        std::memcpy(b.data() + 168, "OddHandle.pnl", 13);
        AddEntry(".\\Data\\Panels\\OddHandle.pnl", Bytes(MakeTextBox(PANEL_TYPE_OUTBOX, "Handle", 0, 0)));
        cases.push_back({"OddSlider.pnl", b, RESULT_FAILED, "handle of slider \"Odd\" is not a button\n"});
    }
    {
        // 3 × 32 characters and three "->" leave no room in 100 for the button's name.
        PanelControl inner = Named(MakePanel(std::string(32, 'r'), 0, 0, {MakeButton("b", 0, 0)}), "R.pnl");
        PanelControl middle = Named(MakePanel(std::string(32, 'q'), 0, 0, {inner}), "Q.pnl");
        AddTree(Named(MakePanel(std::string(32, 'p'), 0, 0, {middle}), "Deep.pnl"));
        // The refusal comes four levels down, so this case also checks that the outer panels are
        // undone.
        cases.push_back({"Deep.pnl", {}, RESULT_FAILED, "path of panel \"b\" is too long\n"});
    }
    AddTree(button);
    for (const Case& c : cases)
        if (!c.bytes.empty()) AddEntry(std::string(".\\Data\\Panels\\") + c.file, c.bytes);
    Start();

    for (const Case& c : cases) {
        // The log keeps growing, so each case looks only at what its own load added.
        const std::string logBefore = Log();
        ControlHandle handle = nullptr;
        EXPECT_EQ(UI_Load(c.file, &handle, Record, nullptr), c.result) << c.file;
        EXPECT_EQ(handle, nullptr) << c.file;
        EXPECT_EQ(UI_GetControlCount(), 0) << c.file;
        EXPECT_EQ(MEM_GetLiveCount(), liveBefore) << c.file;
        EXPECT_EQ(OpenEntries(), 0) << c.file;
        const std::string added = Log().substr(logBefore.size());
        if (c.logLine) EXPECT_NE(added.find(c.logLine), std::string::npos) << c.file << ": " << added;
        else EXPECT_EQ(Count(added, "failed"), 0) << c.file << ": " << added;
    }
    // After all the refusals a good file still loads and is found by its name.
    ControlHandle first = Load(button);
    EXPECT_EQ(first, UI_FindControl("Plain"));
    EXPECT_EQ(UI_GetControlCount(), 1);
}

TEST_F(UiTest, FailedThirdChildReleasesTheFirstTwo) {
    PanelControl missing = MakeButton("Gone", 0, 0);
    missing.fileName = "Missing.pnl";
    PanelControl parent = MakePanel("Parent", 0, 0, {MakeButton("A", 0, 0), MakeButton("B", 0, 0), missing});
    AddTree(MakeButton("Before", 0, 0));
    AddTree(parent);
    AddTree(MakeButton("After", 0, 0));
    // AddTree also wrote the third child. Its entry is taken out again, so that the parent names a
    // file the archive lacks.
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const FdEntry& e) { return e.storedPath.find("Missing.pnl") != std::string::npos; }),
                  entries.end());
    Start();
    ControlHandle before = Load(MakeButton("Before", 0, 0));
    // Counted with the first button loaded, since that one must survive the failure.
    const int32_t live = MEM_GetLiveCount();

    ControlHandle handle = nullptr;
    EXPECT_EQ(UI_Load("Parent.pnl", &handle, Record, nullptr), RESULT_FAILED);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(UI_GetControlCount(), 1);
    EXPECT_EQ(MEM_GetLiveCount(), live);
    EXPECT_NE(Log().find("opening file \"Missing.pnl\" failed\n"), std::string::npos);
    // The parent's slot is free again, right after the control loaded before it.
    EXPECT_EQ(Load(MakeButton("After", 0, 0)), before + 1);
}

TEST_F(UiTest, EnterSoundIsNeverLoadedAndTextBoxesMayHaveNoBackground) {
    PanelControl button = MakeButton("Quiet", 0, 0);
    // A missing click sound refuses the file, but this name is never looked up, so the load
    // succeeds.
    button.enterSound = "DoesNotExist.wav";
    button.sound = kClickSound;
    AddTree(button);
    AddTree(MakeTextBox(PANEL_TYPE_INBOX, "Name", 0, 0));
    Start();
    Load(button);
    Load(MakeTextBox(PANEL_TYPE_INBOX, "Name", 0, 0));
    EXPECT_NE(Find<Button>("Quiet")->clickSound, nullptr);
    EXPECT_EQ(Find<Inbox>("Name")->sprite, nullptr);
    EXPECT_NE(Find<Inbox>("Name")->font, nullptr);
    // A frame must also run with the text box's null sprite.
    Frame();
}

TEST_F(UiTest, ReloadReadsPositionsFromLooseFilesOnly) {
    PanelControl tree = MakePanel("Top", 100, 50, {MakeButton("Child", 10, 20)});
    AddTree(tree);
    Start();
    Load(tree);
    Control* top = Find<Control>("Top");
    Control* child = Find<Control>("Top->Child");

    // The archive holds both files, but only loose ones are read here. Each failure is logged once
    // and the control stays where it was.
    UI_ReloadPositions();
    std::string log = Log();
    EXPECT_EQ(Count(log, "opening file \".\\Data\\Panels\\Top.pnl\" failed\n"), 1);
    EXPECT_EQ(Count(log, "opening file \".\\Data\\Panels\\Child.pnl\" failed\n"), 1);
    EXPECT_EQ(child->position.x, 110);
    EXPECT_EQ(child->position.y, 70);

    // Loose copies at the stored paths; the child's is read relative to its parent's new place.
    PanelControl moved = tree;
    moved.x = 300;
    moved.y = 40;
    moved.children[0].x = 7;
    moved.children[0].y = 8;
    PanelFiles files;
    ASSERT_TRUE(PW_WriteTree(moved, files));
    // The test's folder is the working directory, so these are the relative paths that the reload
    // opens.
    for (const auto& f : files) dir.write("Data/Panels/" + f.first, std::string(f.second.begin(), f.second.end()));
    UI_ReloadPositions();
    EXPECT_EQ(top->position.x, 300);
    EXPECT_EQ(top->position.y, 40);
    EXPECT_EQ(top->previousPosition.x, 0);  // assigned, not moved
    // The child's 7 and 8 are added to the parent's new 300 and 40, so the parent has to be read
    // first.
    EXPECT_EQ(child->position.x, 307);
    EXPECT_EQ(child->position.y, 48);
    // Success is only counted as a message, never written to the file.
    EXPECT_EQ(Count(Log(), "reloading position"), 0);
}

TEST_F(UiTest, ReloadKeepsPositionsThatWouldLoseTheControl) {
    PanelControl tree = MakePanel("Top", 100, 50, {MakeButton("Child", 10, 20)});
    AddTree(tree);
    Start();
    Load(tree);
    Control* child = Find<Control>("Top->Child");
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each offset is added to the parent's (100, 50), on a screen of 800 × 600. 800 puts the
    // button at 900, past the right edge, while 690 puts it at 790 and leaves 10 of its 40 pixels
    // in view. With -130 and -60 it stands at (-30, -10), and its last 10 pixels each way show.
    struct Case {
        float x, y;
        bool taken;
    } cases[] = {
        {nan, 10, false},    {10, nan, false}, {inf, 10, false},   {10, -inf, false}, {3e38f, 10, false},
        {10, -3e38f, false}, {800, 0, false},  {-10, -600, false}, {690, 10, true},  // its right part still shows
        {-130, -60, true},                                                           // so does its bottom right corner
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        // The writer refuses such numbers; they are put into its bytes.
        std::vector<uint8_t> bytes = Bytes(tree.children[0]);
        std::memcpy(&bytes[PNL_X], &c.x, 4);
        std::memcpy(&bytes[PNL_Y], &c.y, 4);
        dir.write("Data/Panels/Child.pnl", std::string(bytes.begin(), bytes.end()));
        // Put back before each case, so that a refused position is not mistaken for one left by
        // the case before.
        child->position = ControlPoint{110, 70};
        const size_t logged = Log().size();
        UI_ReloadPositions();
        const std::string log = Log().substr(logged);
        if (c.taken) {
            // The parent has no loose file here and stays at (100, 50).
            EXPECT_EQ(child->position.x, 100 + c.x);
            EXPECT_EQ(child->position.y, 50 + c.y);
            EXPECT_EQ(Count(log, "Child.pnl"), 0) << log;
        } else {
            EXPECT_EQ(child->position.x, 110);
            EXPECT_EQ(child->position.y, 70);
            // Exactly one warning, naming the file; a position that is taken leaves the child's
            // file out of the log.
            EXPECT_EQ(Count(log, "WARNING panel file \".\\Data\\Panels\\Child.pnl\""), 1) << log;
        }
    }
}

TEST_F(UiTest, ReleaseAndShutdownGiveEverythingBack) {
    PanelControl start = MakePanel("StartPanel", 0, 0, {MakeSlider("Volume", 10, 10), MakeCheckbox("Box", 0, 0)});
    // Gives the shutdown a sound to release, so that the sound count below means something.
    start.children[1].sound = kClickSound;
    PanelControl other = MakePanel("Other", 0, 0, {MakeTextBox(PANEL_TYPE_OUTBOX, "Score", 0, 0)});
    AddTree(start);
    AddTree(other);
    Start();
    ControlHandle first = Load(start);
    ControlHandle second = Load(other);
    // Four in the first tree, the slider's handle among them, and two in the second.
    EXPECT_EQ(UI_GetControlCount(), 6);

    UI_Release(&first);
    // The handle still points at its slot in the table, which is now null.
    EXPECT_EQ(*first, nullptr);
    EXPECT_EQ(UI_GetControlCount(), 2);
    // What stands behind the released tree is still reachable.
    EXPECT_NE(UI_FindControl("Other->Score"), nullptr);

    UI_Shutdown();
    EXPECT_EQ(UI_GetControlCount(), 0);
    EXPECT_EQ(*second, nullptr);
    // Measured against the count from before the toolkit started, so whatever the toolkit holds
    // for itself must be gone too.
    EXPECT_EQ(MEM_GetLiveCount(), liveBeforeToolkit);
    EXPECT_EQ(GS_GetSpriteCount(), 0);
    EXPECT_EQ(GS_GetFontCount(), 0);
    EXPECT_EQ(SS_GetSoundCount(), 0);
    // A second shutdown finds nothing to release and does no harm.
    UI_Shutdown();
    EXPECT_EQ(UI_GetControlCount(), 0);
}
