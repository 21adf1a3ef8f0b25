/*
 * Runs the game's modules inside the test process and drives them with window messages and
 * hand-run frames. StartUp brings the modules up and ShutDown stops them, with two flags recording
 * how far the start got. The input helpers feed IN_HandleMessage, Frame advances and draws the
 * board, and the query helpers look controls up by path. The quit count and the allocation
 * baseline outlive a fixture, so SetUp renews both.
 */
#include "platform/PL_SystemAccess.h"
#include "tests/flow/FlowWorld.h"

#include <cctype>

#include "board/BI_Main.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/Mem.h"
#include "core/Result.h"
#include "files/FS_DataFile.h"
#include "files/FS_Main.h"
#include "flow/Game.h"
#include "game/GameState.h"
#include "graphics/GS_Main.h"
#include "input/Input.h"
#include "persist/Config.h"
#include "persist/RecordBytes.h"
#include "platform/PL_Messages.h"
#include "platform/PL_System.h"
#include "platform/PL_Window.h"
#include "sound/Sound.h"
#include "ui/UI_Checkbox.h"
#include "ui/UI_Control.h"
#include "ui/UI_Main.h"

int FlowTest::quitCount = 0;

namespace {
int32_t g_liveBefore = 0;
void RecordQuit() { FlowTest::quitCount++; }
}  // namespace

void FlowTest::SetUp() {
    quitCount = 0;
    g_liveBefore = MEM_GetLiveCount();
    PL_SetMessageBoxRecordOnly(true);
    CLK_SetTicks(1000);
}

void FlowTest::TearDown() {
    // The modules must stop first, since what they still hold would count as left behind. After a
    // test's own ShutDown this call does nothing.
    ShutDown();
    EXPECT_EQ(MEM_GetLiveCount(), g_liveBefore) << "tracked allocations left behind";
}

bool FlowTest::StartUp(const GameArchiveOptions& options) {
    std::string error;
    EXPECT_TRUE(GA_WriteArchive(dir.file("Mervane.fd"), options, &error)) << error;
    // Set before the first module starts, so a start that fails halfway is still shut down.
    // ShutDown then also calls the stop functions of modules that never started.
    started = true;
    startResult = false;
    LOG_SetFileName("Mervane.log");
    LOG_Open(0);
    FS_Startup(FS_SOURCE_DISK);
    if (FD_Startup("Mervane.fd") != RESULT_OK) return false;
    // The settings come before the graphics because the window mode is read from them.
    CFG_LoadFiles();
    if (GS_Startup("Mervane Demo", nullptr, 800, 600, GS_FORMAT_X8R8G8B8, uint32_t(CFG_GetWindowed()) | GS_CENTRED,
                   nullptr) != RESULT_OK)
        return false;
    // The offscreen window never gets the input focus, and the toolkit only listens in front.
    PL_SetForegroundOverride(true);
    IN_Startup(GS_GetWindow());
    SS_Startup(GS_GetWindow());
    UI_Startup();
    GAME_SetQuitAction(RecordQuit);
    if (GAME_Startup() != RESULT_OK) return false;
    startResult = true;
    return true;
}

void FlowTest::ShutDown() {
    if (!started) return;
    started = false;
    GAME_Shutdown();
    if (startResult) CFG_SaveFiles();
    UI_Shutdown();
    GS_Shutdown();
    PL_SetForegroundOverride(false);
    IN_Shutdown();
    SS_Shutdown();
    FD_Shutdown();
    FS_Shutdown();
    LOG_Close();
    // What a new process would start from: the rules' flags outlive the modules' stops.
    UI_UnlockClicks();
    GM_StopLevelClock();
    GM_Reset();
}

void FlowTest::Frame() {
    // The step runs before the scene, so what it draws goes onto the previous frame's picture, and
    // GS_Clear then wipes it.
    BI_FrameStep();
    GS_BeginScene();
    GS_Clear(0xFF000000u);
    BI_UpdateBlocks();
    BI_DrawBoard();
    UI_Draw();
    GS_EndScene();
}

void FlowTest::MoveTo(int x, int y) { IN_HandleMessage(WM_MOUSEMOVE, 0, PL_MakePointLParam(x, y)); }

void FlowTest::MoveTo(const char* path) {
    Control* c = Find(path);
    ASSERT_NE(c, nullptr) << path;
    // hitRect is relative to the position: at x 100 with a rectangle from 0 to 40, the pointer
    // goes to 120.
    MoveTo(int(c->position.x + (c->hitRect.left + c->hitRect.right) / 2),
           int(c->position.y + (c->hitRect.top + c->hitRect.bottom) / 2));
}

// Carries no coordinates, so the press lands where the last MoveTo left the pointer.
void FlowTest::LeftDown() { IN_HandleMessage(WM_LBUTTONDOWN, 0, 0); }
void FlowTest::LeftUp() { IN_HandleMessage(WM_LBUTTONUP, 0, 0); }

void FlowTest::Click(const char* path) {
    MoveTo(path);
    LeftDown();
    LeftUp();
}

void FlowTest::KeyDown(uint32_t vk) { IN_HandleMessage(WM_KEYDOWN, vk, 0); }
void FlowTest::KeyUp(uint32_t vk) { IN_HandleMessage(WM_KEYUP, vk, 0); }

void FlowTest::Type(const std::string& keys) {
    // Letters have the virtual-key numbers of their capitals.
    for (char ch : keys) Key(uint32_t(std::toupper(static_cast<unsigned char>(ch))));
}

void FlowTest::DragRowRight(int row) {
    // Rows are 60 pixels high, so row 2 is grabbed at y 150. The two moves take the pointer 11 and
    // then 46 pixels from the press.
    int y = row * 60 + 30;
    MoveTo(30, y);
    LeftDown();
    MoveTo(41, y);
    MoveTo(76, y);
    LeftUp();
}

Control* FlowTest::Find(const char* path) { return UI_ControlOf(UI_FindControl(path)); }

bool FlowTest::Visible(const char* path) { return UI_IsControlVisible(path); }

bool FlowTest::Clickable(const char* path) {
    Control* c = Find(path);
    return c && (c->flags & CF_CLICKABLE);
}

bool FlowTest::Active(const char* path) {
    Control* c = Find(path);
    return c && (c->flags & CF_ACTIVE);
}

bool FlowTest::Checked(const char* path) {
    Control* c = Find(path);
    return c && c->type == CT_CHECKBOX && (static_cast<Checkbox*>(c)->state & CHECKBOX_CHECKED);
}

int32_t FlowTest::HelpPage() {
    Control* c = Find("HelpPanel->HelpTextPanel");
    return c ? GS_GetSpriteCell(c->sprite) : -1;
}
