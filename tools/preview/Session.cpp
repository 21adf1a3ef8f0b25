/*
 * Runs the game headless under a script's control and turns its back buffer into PNG pictures. A
 * run copies the game into a temporary folder and makes that current, starts the subsystems there,
 * then alternates input messages with hand-stepped frames until shutdown. Input goes straight to
 * the input module as window messages, and time passes only when a frame is stepped. The scale,
 * version font and Shift state are shared by the whole file, so one process drives one game at a
 * time. The copy must come before start-up, which opens its files by relative name.
 */
#include "tools/preview/Session.h"

#include <stdlib.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <vector>

#include "board/BI_Main.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/Mem.h"
#include "core/Result.h"
#include "files/FS_DataFile.h"
#include "files/FS_Main.h"
#include "flow/Game.h"
#include "graphics/GS_Main.h"
#include "graphics/GS_Text.h"
#include "input/Input.h"
#include "persist/Config.h"
#include "platform/PL_Device.h"
#include "platform/PL_Messages.h"
#include "platform/PL_Window.h"
#include "sound/Sound.h"
#include "tools/lib/PngWriter.h"
#include "ui/UI_Control.h"
#include "ui/UI_Main.h"
#include "ui/UI_Outbox.h"
#include "ui/UI_Panel.h"

namespace fs = std::filesystem;

namespace {
const int kWidth = 800;
const int kHeight = 600;
const uint32_t kFrameTicks = 17;
// Where the pointer waits while a picture is taken: over no control on any screen.
const int kParkX = 3;
const int kParkY = 597;
const GS_Rect kVersionRect = {0, 580, 60, 600};
const char* const kTopPanels[] = {"WelcomePanel", "MainPanel",           "StartPanel",          "ExitPanel",
                                  "OptionsPanel", "HighScoreInboxPanel", "HighScoreTablePanel", "LogoPanel",
                                  "CreditsPanel", "HelpPanel",           "LevelStatsPanel"};

// Set as soon as start-up begins, so that PV_Shutdown also tears down a start that failed half
// way; m_startedOk is set only at its end.
bool m_started = false;
bool m_startedOk = false;
int m_scale = 1;  // the pictures are drawn at 800 × 600 times this
Font m_versionFont = nullptr;
bool m_shiftHeld = false;

void m_pvQuit() {}

typedef std::vector<uint8_t> Pixels;

// Takes game coordinates, 800 × 600 whatever the scale. Points outside are dropped, so a rectangle
// whose right edge is 800 simply loses that side.
void m_pvOutline(Pixels& rgba, int left, int top, int right, int bottom, uint32_t rgb) {
    // A back-buffer pixel is m_scale × m_scale pixels of the picture.
    auto put = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
        for (int dy = 0; dy < m_scale; ++dy)
            for (int dx = 0; dx < m_scale; ++dx) {
                // At scale 2, point (10, 5) covers columns 20 and 21 of rows 10 and 11; its first
                // byte is at (10 * 1600 + 20) * 4 = 64080.
                uint8_t* p = &rgba[(size_t(y * m_scale + dy) * kWidth * m_scale + size_t(x * m_scale + dx)) * 4];
                p[0] = uint8_t(rgb >> 16);
                p[1] = uint8_t(rgb >> 8);
                p[2] = uint8_t(rgb);
                p[3] = 255;
            }
    };
    // Edges are outside the hit rectangle, so the line runs on them.
    for (int x = left; x <= right; ++x) {
        put(x, top);
        put(x, bottom);
    }
    for (int y = top; y <= bottom; ++y) {
        put(left, y);
        put(right, y);
    }
}

// Walks the control tree depth first. A hidden panel ends the walk there, so its children get no
// outline even if their own visible flag is set.
void m_pvMarkControls(Pixels& rgba, Control* c) {
    if (!c || !(c->flags & CF_VISIBLE)) return;
    if (c->type == CT_PANEL) {
        Panel* panel = static_cast<Panel*>(c);
        for (int32_t i = 0; i < panel->childCount; ++i) m_pvMarkControls(rgba, UI_ControlOf(panel->children[i]));
        return;
    }
    if (c->type == CT_OUTBOX || c->type == CT_INBOX) {
        // The text rectangle is used as it stands, while the hit rectangle below is relative and
        // needs the control's position added.
        const GS_Rect& t = static_cast<Outbox*>(c)->textRect;
        m_pvOutline(rgba, t.left, t.top, t.right, t.bottom, 0x3060FF);
        return;
    }
    uint32_t colour = (c->flags & CF_CLICKABLE) ? 0x00FF40 : 0x909090;
    m_pvOutline(rgba, int(c->position.x + c->hitRect.left), int(c->position.y + c->hitRect.top),
                int(c->position.x + c->hitRect.right), int(c->position.y + c->hitRect.bottom), colour);
}

bool m_pvSavePng(const std::string& path, const Pixels& rgba, std::string& error) {
    std::vector<uint8_t> png;
    if (!PNGW_Write(kWidth * m_scale, kHeight * m_scale, rgba, png, &error)) return false;
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    // This one check also covers a file that could not be opened, because writing to a failed
    // stream leaves it failed.
    if (!file) error = "writing " + path + " failed";
    return bool(file);
}
// One pass of the main loop; rgba, when given, receives the picture that this pass presents.
bool m_pvFrame(Pixels* rgba) {
    CLK_AdvanceTicks(kFrameTicks);
    BI_FrameStep();
    // The frame step may still draw (the high-score table text goes onto the finished picture).
    if (rgba && !PL_ReadBackBuffer(rgba->data(), uint32_t(rgba->size()))) return false;
    // Presents what the previous pass drew, plus anything the frame step added. What is drawn
    // below is seen only in the next pass, which is why the read-back stands before this call.
    GS_Present();
    GS_FollowShownSize();
    GS_BeginScene();
    GS_Clear(0xFF000000u);
    BI_UpdateBlocks();
    BI_DrawBoard();
    UI_Draw();
    if (GAME_IsStartPanelVisible() && m_versionFont) GS_RenderText(m_versionFont, "1.0.0", kVersionRect);
    GS_EndScene();
    return true;
}
}  // namespace

std::string PV_MakeGameCopy(const std::string& gameDir, std::string& error) {
    std::string pattern = (fs::temp_directory_path() / "mervane-preview-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    // mkdtemp replaces the six X characters in place, so it needs a writable, null-terminated
    // buffer.
    name.push_back('\0');
    if (!mkdtemp(name.data())) {
        error = "making a temporary folder failed";
        return std::string();
    }
    fs::path folder(name.data());
    std::error_code ec;
    for (const char* file : {FD_GetArtSetArchive(1), "Mervane.ico"}) {
        fs::copy_file(fs::path(gameDir) / file, folder / file, ec);
        // Leave at the first failure: a later successful copy would clear ec and hide it.
        if (ec) break;
    }
    // The larger archives are optional here and skipped when absent; PV_Startup insists on them
    // only for a scale above 1.
    for (int32_t scale = 2; scale <= FD_ART_SET_COUNT; ++scale) {
        const char* file = FD_GetArtSetArchive(scale);
        if (!ec && fs::exists(fs::path(gameDir) / file)) fs::copy_file(fs::path(gameDir) / file, folder / file, ec);
    }
    if (!ec) fs::copy(fs::path(gameDir) / "Data", folder / "Data", fs::copy_options::recursive, ec);
    if (!ec) fs::current_path(folder, ec);
    if (ec) {
        error = "copying the game folder " + gameDir + " failed: " + ec.message();
        PV_RemoveGameCopy(folder.string());
        return std::string();
    }
    return folder.string();
}

void PV_RemoveGameCopy(const std::string& folder) {
    std::error_code ec;
    fs::remove_all(folder, ec);
}

bool PV_Startup(int scale) {
    m_started = true;
    m_startedOk = false;
    m_scale = scale;
    LOG_SetFileName("Mervane.log");
    LOG_Open(0);
    MEM_Startup();
    if (FS_Startup(FS_SOURCE_DISK) != RESULT_OK) return false;
    if (FD_Startup(FD_GetArtSetArchive(1)) != RESULT_OK) return false;
    // Drawn as on a screen that shows the picture at that scale, from the pictures made for it.
    if (scale > 1) {
        // Every larger set is opened, not just the one for the chosen scale, so a scale of 2 also
        // fails when the archive of a later set is missing.
        for (int set = 2; set <= FD_LARGEST_SCALE; ++set)
            if (FD_StartupScaled(set, FD_GetArtSetArchive(set)) != RESULT_OK) {
                LOG_Write(LOG_ERROR | LOG_FILE, "%s: %s\n", FD_GetArtSetArchive(set), FD_GetRefusal());
                return false;
            }
        PL_SetPresentArea(kWidth * scale, kHeight * scale);
    }
    // No tick thread: every frame moves the clock on by hand, so pictures do not depend on speed.
    CLK_SetTicks(1000);
    CFG_LoadFiles();
    if (GS_Startup("Mervane Demo", nullptr, kWidth, kHeight, GS_FORMAT_X8R8G8B8, GS_WINDOWED | GS_CENTRED,
                   "Mervane.ico") != RESULT_OK)
        return false;
    PL_SetForegroundOverride(true);
    IN_Startup(GS_GetWindow());
    SS_Startup(GS_GetWindow());
    UI_Startup();
    GAME_SetQuitAction(m_pvQuit);
    if (GAME_Startup() != RESULT_OK) return false;
    if (GS_LoadFont("GameFont.png", "GameFont.dat", &m_versionFont) != RESULT_OK) return false;
    m_startedOk = true;
    return true;
}

void PV_Shutdown() {
    if (!m_started) return;
    m_started = false;
    GAME_Shutdown();
    // Settings are saved only after a complete start; a partial one may not have loaded them.
    if (m_startedOk) CFG_SaveFiles();
    UI_Shutdown();
    if (m_versionFont) GS_ReleaseFont(&m_versionFont);
    m_versionFont = nullptr;
    PL_SetPresentArea(0, 0);
    GS_Shutdown();
    IN_Shutdown();
    SS_Shutdown();
    FD_Shutdown();
    FS_Shutdown();
    MEM_Shutdown();
    // The log closes last, so the steps before it can still write to it.
    LOG_Close();
}

void PV_Frame() { m_pvFrame(nullptr); }

void PV_Frames(int count) {
    for (int i = 0; i < count; ++i) PV_Frame();
}

bool PV_WaitForBoardInput() {
    // The longest level change takes a few seconds of game time.
    for (int i = 0; i < 2000; ++i) {
        if (BI_GetBoardFlags() & BOARD_INPUT) return true;
        PV_Frame();
    }
    return false;
}

Control* PV_Find(const char* path) { return UI_ControlOf(UI_FindControl(path)); }

bool PV_Visible(const char* path) { return UI_IsControlVisible(path); }

void PV_MoveTo(int x, int y) { IN_HandleMessage(WM_MOUSEMOVE, 0, PL_MakePointLParam(x, y)); }
void PV_LeftDown() { IN_HandleMessage(WM_LBUTTONDOWN, 0, 0); }
void PV_LeftUp() { IN_HandleMessage(WM_LBUTTONUP, 0, 0); }
void PV_RightButton(bool down) { IN_HandleMessage(down ? WM_RBUTTONDOWN : WM_RBUTTONUP, 0, 0); }

// Aims at the middle of the hit rectangle: position 10 with edges 0 and 180 gives x = 100. No
// frame runs between or after the messages. True means that the control exists, not that it was
// visible or reacted.
bool PV_Click(const char* path) {
    Control* c = PV_Find(path);
    if (!c) return false;
    PV_MoveTo(int(c->position.x + (c->hitRect.left + c->hitRect.right) / 2),
              int(c->position.y + (c->hitRect.top + c->hitRect.bottom) / 2));
    PV_LeftDown();
    PV_LeftUp();
    return true;
}

void PV_Key(uint32_t vk, bool shift) {
    // Shift is sent only when it changes, so "WW" makes one Shift press for both letters. After a
    // shifted key it stays down until an unshifted key or the end of PV_Type.
    if (shift != m_shiftHeld) {
        IN_HandleMessage(shift ? WM_KEYDOWN : WM_KEYUP, VK_SHIFT, 0);
        m_shiftHeld = shift;
    }
    IN_HandleMessage(WM_KEYDOWN, vk, 0);
    IN_HandleMessage(WM_KEYUP, vk, 0);
}

void PV_Type(const std::string& keys) {
    // Letters have the virtual-key numbers of their capitals.
    for (char ch : keys) {
        // toupper and isupper are undefined for negative values, which a plain char may hold.
        unsigned char u = static_cast<unsigned char>(ch);
        PV_Key(uint32_t(std::toupper(u)), std::isupper(u) != 0);
    }
    if (m_shiftHeld) {
        IN_HandleMessage(WM_KEYUP, VK_SHIFT, 0);
        m_shiftHeld = false;
    }
}

void PV_DragRow(int row, int cells) {
    // Cells are 60 pixels wide and high, so y is the middle of the row. Each cell takes four steps
    // of 15 pixels: row 4 by -2 runs at y = 270 from x = 570 to 450. Starting at the far cell's
    // centre keeps drags of up to nine cells on the board.
    int y = row * 60 + 30;
    int x = cells > 0 ? 30 : 570;
    int step = cells > 0 ? 15 : -15;
    PV_MoveTo(x, y);
    PV_LeftDown();
    for (int i = 0; i < (cells > 0 ? cells : -cells) * 4; ++i) {
        x += step;
        PV_MoveTo(x, y);
    }
    PV_LeftUp();
}

bool PV_Shot(const std::string& out, const std::string& name, std::string& error, bool park) {
    if (park) PV_MoveTo(kParkX, kParkY);
    // Two passes are needed: this one draws the state after the pointer move, and the next reads
    // that drawing back before presenting it.
    PV_Frame();
    Pixels rgba(size_t(kWidth) * kHeight * 4 * size_t(m_scale * m_scale));
    if (!m_pvFrame(&rgba)) {
        error = "reading the back buffer failed";
        return false;
    }
    // The screen is opaque; blending leaves alpha behind that a PNG viewer would show.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    // The plain picture must be saved first, since the outlines are then painted into the same
    // buffer. Both folders must already exist, as opening a file does not create them.
    if (!m_pvSavePng(out + "/" + name + ".png", rgba, error)) return false;
    for (const char* panel : kTopPanels)
        if (UI_IsControlVisible(panel)) m_pvMarkControls(rgba, PV_Find(panel));
    return m_pvSavePng(out + "/hits/" + name + ".png", rgba, error);
}
