#pragma once
// One headless run of the real game in a folder of its own: the program's
// start-up and shut-down, its frame, input at the controls' real places,
// a hand-driven clock and the back buffer saved as PNG.
#include <cstdint>
#include <string>

class Control;

// Copies the game folder's archive, icon and loose panels into a fresh temporary
// folder and makes it current. Empty with error filled when that fails.
std::string PV_MakeGameCopy(const std::string& gameDir, std::string& error);
void PV_RemoveGameCopy(const std::string& folder);

// The start-up steps of the program over the current folder; false where one fails.
// A scale of 2 or 3 draws every frame as a screen that shows it at that scale does,
// from the larger pictures (Mervane-2x.fd, Mervane-3x.fd), and saves it at that size.
bool PV_Startup(int scale = 1);
void PV_Shutdown();

// One pass of the main loop without the message pump; the clock moves on by one frame.
void PV_Frame();
void PV_Frames(int count);
// Frames until the board takes input again (the level change is over); false when it never does.
bool PV_WaitForBoardInput();

Control* PV_Find(const char* path);
bool PV_Visible(const char* path);
// Pointer onto the control's hit rectangle, then a left click there.
bool PV_Click(const char* path);
void PV_MoveTo(int x, int y);
void PV_LeftDown();
void PV_LeftUp();
void PV_RightButton(bool down);
void PV_Key(uint32_t vk, bool shift = false);
// Letters and digits as the keyboard gives them (upper case letters with Shift).
void PV_Type(const std::string& keys);
// Drags the row (dx > 0: right) by whole cells, one pointer step per half cell.
void PV_DragRow(int row, int cells);

// Draws one frame (the pointer moved out of the way first, unless park is false) and saves
// what it shows as <out>/<name>.png, and the same picture with every visible control's hit
// rectangle (green: clickable, grey: not) and text rectangle (blue) as <out>/hits/<name>.png.
bool PV_Shot(const std::string& out, const std::string& name, std::string& error, bool park = true);
