/*
 * Sets up a small but complete game around each test. Control descriptions, pictures, font and
 * sound are gathered in memory as archive entries, Start writes them to one archive, and the
 * toolkit reads them back from there, so whatever a test loads must be added before Start. The
 * input helpers hand window messages to the dispatcher, and Record keeps the resulting notices in
 * a list for the test to compare. TearDown shuts everything down in the reverse order of starting,
 * so that each part goes before those it was started on.
 */
#include "tests/ui/UiFixture.h"

#include "core/Log.h"
#include "core/Mem.h"
#include "core/Result.h"
#include "files/FS_DataFile.h"
#include "files/FS_Main.h"
#include "graphics/GS_Main.h"
#include "platform/PL_Window.h"
#include "sound/Sound.h"
#include "tools/lib/FontMetrics.h"
#include "tools/lib/PngWriter.h"
#include "tools/lib/SpriteWriter.h"
#include "tools/lib/WavWriter.h"

const char* const kButtonSprite = "Button.spr";
const char* const kPanelSprite = "Panel.spr";
const char* const kTrackSprite = "Track.spr";
const char* const kHandleSprite = "Handle.spr";
const char* const kClickSound = "Click.wav";

void SetForeground(bool inFront) { PL_SetForegroundOverride(inFront); }

// Global because the callback is a plain function with no test object to write to; SetUp clears
// both so that nothing carries over from the test before.
std::vector<SeenNotice> g_notices;
bool g_answer = false;

bool Record(ControlNotice* notice) {
    // The notice only points to its event, so the event is copied for reading after the callback
    // has returned.
    g_notices.push_back({notice->code, *notice->event});
    return g_answer;
}

std::vector<int32_t> NoticeCodes() {
    std::vector<int32_t> codes;
    for (const SeenNotice& n : g_notices) codes.push_back(n.code);
    return codes;
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    // The search goes on one character after the last match, so overlapping matches count: "aa"
    // occurs twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

namespace {

PanelControl Describe(int32_t type, const std::string& name, float x, float y, float width, float height,
                      const char* sprite) {
    PanelControl c;
    // The file is named after the control, so two controls of one name in a tree must be identical
    // or the panel writer refuses the tree.
    c.fileName = name + ".pnl";
    c.name = name;
    c.type = type;
    c.x = x;
    c.y = y;
    c.hitRight = width;
    c.hitBottom = height;
    c.sprite = sprite;
    return c;
}

// Button messages carry position 0, 0; tests set the pointer with Move beforehand.
void PostMouse(uint32_t message) { IN_HandleMessage(message, 0, 0); }

}  // namespace

PanelControl MakePanel(const std::string& name, float x, float y, std::vector<PanelControl> children) {
    PanelControl c = Describe(PANEL_TYPE_PANEL, name, x, y, 100, 100, kPanelSprite);
    c.children = std::move(children);
    return c;
}

PanelControl MakeButton(const std::string& name, float x, float y) {
    return Describe(PANEL_TYPE_BUTTON, name, x, y, 40, 20, kButtonSprite);
}

PanelControl MakeCheckbox(const std::string& name, float x, float y) {
    return Describe(PANEL_TYPE_CHECKBOX, name, x, y, 40, 20, kButtonSprite);
}

PanelControl MakeTextBox(int32_t type, const std::string& name, float x, float y) {
    PanelControl c = Describe(type, name, x, y, 100, 30, "NoBackground");
    c.textRight = 100;
    c.textBottom = 30;
    return c;
}

PanelControl MakeSlider(const std::string& name, float x, float y) {
    // The width of 0 is a placeholder: the hit rectangle is set below to run from -10 to 210
    // around the 200-pixel track.
    PanelControl c = Describe(PANEL_TYPE_SLIDER, name, x, y, 0, 20, kTrackSprite);
    c.hitLeft = -10;
    c.hitRight = 210;
    PanelControl handle = Describe(PANEL_TYPE_BUTTON, "SliderHandleButton", 0, 0, 20, 20, kHandleSprite);
    // Every handle has the same control name, so its file takes the slider's name instead:
    // "Volume" gives "VolumeHandle.pnl".
    handle.fileName = name + "Handle.pnl";
    c.children.push_back(handle);
    return c;
}

void UiTest::SetUp() {
    LOG_SetFileName("Mervane.log");
    LOG_Open(0);
    FS_Startup(FS_SOURCE_DISK);
    g_notices.clear();
    g_answer = false;
    SetForeground(true);
    AddSprite("Button", 40, 20, {0xFF202020, 0xFF606060, 0xFFA0A0A0});
    AddSprite("Panel", 100, 100, {0xFF000080});
    AddSprite("Track", 200, 20, {0xFF008000});
    AddSprite("Handle", 20, 20, {0xFF800000, 0xFF900000, 0xFFA00000});
    std::vector<uint8_t> metrics;
    ASSERT_TRUE(FM_Write(std::vector<uint8_t>(FM_GLYPH_COUNT, 16), metrics));
    entries.push_back({".\\Data\\GameFont.dat", metrics});
    entries.push_back({".\\Data\\GameFont.png", PNGW_Solid(512, 512, 0xFFFFFFFF)});
    // A second long: it still plays when the test looks.
    entries.push_back({".\\Data\\Sounds\\Click.wav", WAV_WriteSamples(std::vector<int16_t>(44100, 12000))});
}

void UiTest::TearDown() {
    UI_Shutdown();
    SS_Shutdown();
    IN_Shutdown();
    GS_Shutdown();
    FD_Shutdown();
    FS_Shutdown();
    LOG_Close();
    // A click lock left by one test would otherwise swallow the clicks of the next.
    UI_UnlockClicks();
    SetForeground(false);
}

void UiTest::AddSprite(const std::string& name, int32_t width, int32_t height, const std::vector<uint32_t>& colours) {
    SpriteFile sprite;
    sprite.name = name;
    sprite.width = width;
    sprite.height = height;
    for (size_t i = 0; i < colours.size(); ++i) {
        // Cells are added in the order of the colours, so the cell number a test reads is the
        // index of its colour: Button0.png is cell 0, Button2.png is cell 2.
        const std::string cell = name + std::to_string(i) + ".png";
        sprite.cells.push_back(cell);
        entries.push_back({".\\Data\\Sprites\\" + cell, PNGW_Solid(uint32_t(width), uint32_t(height), colours[i])});
    }
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(SPR_Write(sprite, bytes));
    entries.push_back({".\\Data\\Sprites\\" + name + ".spr", bytes});
}

void UiTest::AddTree(const PanelControl& root) {
    PanelFiles files;
    std::string error;
    ASSERT_TRUE(PW_WriteTree(root, files, &error)) << error;
    for (const auto& file : files) AddEntry(".\\Data\\Panels\\" + file.first, file.second);
}

void UiTest::AddEntry(const std::string& storedPath, const std::vector<uint8_t>& bytes) {
    entries.push_back({storedPath, bytes});
}

void UiTest::Start() {
    std::string error;
    ASSERT_TRUE(FDP_WriteArchive(dir.file(archive), entries, &error)) << error;
    // Written by its full path but opened by the relative one, which relies on the test folder
    // being the working folder.
    ASSERT_EQ(FD_Startup(archive.c_str()), RESULT_OK);
    ASSERT_EQ(GS_Startup("Mervane Demo", nullptr, 800, 600, GS_FORMAT_X8R8G8B8, GS_WINDOWED | GS_CENTRED, "Mervane.ico"),
              RESULT_OK);
    // Input and sound both take the game window, so the graphics must be up before them.
    ASSERT_EQ(IN_Startup(GS_GetWindow()), RESULT_OK);
    ASSERT_EQ(SS_Startup(GS_GetWindow()), SOUND_OK);
    // Counting on both sides of UI_Startup separates what the toolkit allocates for itself from
    // what loading controls adds later.
    liveBeforeToolkit = MEM_GetLiveCount();
    UI_Startup();
    liveBefore = MEM_GetLiveCount();
}

ControlHandle UiTest::Load(const PanelControl& root, ControlCallback callback) {
    ControlHandle handle = nullptr;
    // Fatal assertions need a function returning void, so a failed load is only recorded here and
    // the test runs on.
    EXPECT_EQ(UI_Load(root.fileName.c_str(), &handle, callback, nullptr), RESULT_OK);
    return handle;
}

void UiTest::Frame() {
    GS_BeginScene();
    UI_Draw();
    GS_EndScene();
}

// The message packs y into the upper 16 bits and x into the lower: 60, 60 becomes 0x003C003C. A
// negative x would overwrite y with its sign bits.
void UiTest::Move(int x, int y) { IN_HandleMessage(WM_MOUSEMOVE, 0, PL_LParam((y << 16) | x)); }
void UiTest::LeftDown() { PostMouse(WM_LBUTTONDOWN); }
void UiTest::LeftUp() { PostMouse(WM_LBUTTONUP); }
void UiTest::RightDown() { PostMouse(WM_RBUTTONDOWN); }
void UiTest::RightUp() { PostMouse(WM_RBUTTONUP); }
void UiTest::KeyDown(uint32_t virtualKey) { IN_HandleMessage(WM_KEYDOWN, virtualKey, 0); }
void UiTest::KeyUp(uint32_t virtualKey) { IN_HandleMessage(WM_KEYUP, virtualKey, 0); }

std::string UiTest::Log() const { return dir.read("Mervane.log"); }
