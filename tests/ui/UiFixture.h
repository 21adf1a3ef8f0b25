#pragma once
// A real toolkit over a real archive: panel trees written by the panel writer,
// sprites, font and sounds written by the tools library, the graphics device on
// the offscreen driver, and events fed through the input dispatcher.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/Input.h"
#include "tests/support/TestDir.h"
#include "tools/lib/FdPack.h"
#include "tools/lib/PanelWriter.h"
#include "ui/UI_Button.h"
#include "ui/UI_Checkbox.h"
#include "ui/UI_Inbox.h"
#include "ui/UI_Main.h"
#include "ui/UI_Panel.h"
#include "ui/UI_Slider.h"

// Sprites every fixture archive holds: 40 × 20 button and checkbox pictures in
// three cells, a 200-pixel track with a 20-pixel handle, a plain panel picture.
extern const char* const kButtonSprite;
extern const char* const kPanelSprite;
extern const char* const kTrackSprite;
extern const char* const kHandleSprite;
extern const char* const kClickSound;

PanelControl MakePanel(const std::string& name, float x, float y, std::vector<PanelControl> children = {});
PanelControl MakeButton(const std::string& name, float x, float y);
PanelControl MakeCheckbox(const std::string& name, float x, float y);
PanelControl MakeTextBox(int32_t type, const std::string& name, float x, float y);
// A slider whose handle button is "SliderHandleButton"; hit rectangle 10 pixels wider on both sides.
PanelControl MakeSlider(const std::string& name, float x, float y);

// Notices seen by Record, in order; Record answers with g_answer.
struct SeenNotice {
    int32_t code;
    InputEvent event;
};
extern std::vector<SeenNotice> g_notices;
extern bool g_answer;
bool Record(ControlNotice* notice);
std::vector<int32_t> NoticeCodes();

class UiTest : public ::testing::Test {
protected:
    TestDir dir;
    std::vector<FdEntry> entries;
    std::string archive = "Mervane.fd";  // where Start writes and opens it, below the test folder

    void SetUp() override;
    void TearDown() override;

    // Panel files go in as ".\Data\Panels\<file name>".
    void AddTree(const PanelControl& root);
    void AddEntry(const std::string& storedPath, const std::vector<uint8_t>& bytes);
    // "<name>.spr" with one solid picture per colour (0xAARRGGBB, alpha an opacity).
    void AddSprite(const std::string& name, int32_t width, int32_t height, const std::vector<uint32_t>& colours);
    // Writes the archive and starts every subsystem the toolkit uses.
    void Start();
    ControlHandle Load(const PanelControl& root, ControlCallback callback = Record);

    // Draws one frame so sliders place their handles.
    void Frame();
    void Move(int x, int y);
    void LeftDown();
    void LeftUp();
    void LeftClick() {
        LeftDown();
        LeftUp();
    }
    void RightDown();
    void RightUp();
    void KeyDown(uint32_t virtualKey);
    void KeyUp(uint32_t virtualKey);
    void Type(uint32_t virtualKey) {
        KeyDown(virtualKey);
        KeyUp(virtualKey);
    }

    std::string Log() const;
    int32_t liveBeforeToolkit = 0;  // before UI_Startup added its receivers
    int32_t liveBefore = 0;         // once everything is started
};

template <typename Class>
Class* Find(const char* path) {
    ControlHandle handle = UI_FindControl(path);
    return handle ? static_cast<Class*>(*handle) : nullptr;
}

int Count(const std::string& text, const std::string& what);

// Whether the game window counts as the foreground window; true at the start of each test.
// The offscreen driver never focuses a window, so without the override it is in the background.
void SetForeground(bool inFront);
