#pragma once
// Writes panel files (".pnl"): one control per file, children named by their
// file names inside their parent's file. Refuses anything the fixed-width
// fields cannot hold, so every file written loads back exactly as described.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

enum PanelControlType : int32_t {
    PANEL_TYPE_PANEL = 1,
    PANEL_TYPE_BUTTON = 2,
    PANEL_TYPE_CHECKBOX = 3,
    PANEL_TYPE_OUTBOX = 4,
    PANEL_TYPE_INBOX = 5,
    PANEL_TYPE_SLIDER = 6,
};

struct PanelControl {
    std::string fileName;  // archive name the parent refers to, e.g. "MainPanel.pnl"
    std::string name;      // last component of the control's path
    int32_t type = PANEL_TYPE_PANEL;
    float x = 0, y = 0;                                          // relative to the parent
    float hitLeft = 0, hitTop = 0, hitRight = 0, hitBottom = 0;  // relative to the position
    std::string sprite;  // ".spr" archive name; "NoBackground" for a text box without one
    int32_t textLeft = 0, textTop = 0, textRight = 0, textBottom = 0;  // text boxes only
    std::string enterSound = "None";  // buttons and checkboxes; kept for the format, never loaded
    std::string sound = "None";       // click sound of a button or checkbox, sound of a slider
    std::string version = "1000";
    // A panel's children (at most 15); a slider's single child is its handle button.
    std::vector<PanelControl> children;
};

using PanelFiles = std::map<std::string, std::vector<uint8_t>>;

// The bytes of one control's own file (its children are only named).
// On refusal returns false, fills error and leaves out untouched.
bool PW_WriteControl(const PanelControl& control, std::vector<uint8_t>& out, std::string* error = nullptr);

// The files of a whole tree, keyed by file name. Two different controls under
// one file name are refused.
bool PW_WriteTree(const PanelControl& root, PanelFiles& out, std::string* error = nullptr);
