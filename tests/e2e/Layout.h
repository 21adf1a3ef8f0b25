#pragma once
// Where the game's controls stand on the 800 × 600 back buffer, read from the
// layout sources the game data is built from.
#include <map>
#include <string>

struct LayoutRect {
    int x = 0, y = 0, width = 0, height = 0;                       // absolute back-buffer pixels
    int textLeft = 0, textTop = 0, textRight = 0, textBottom = 0;  // text boxes, relative
    double centreX() const { return x + width / 2.0; }
    double centreY() const { return y + height / 2.0; }
};

// Control paths ("StartPanel->StartButton") of every panel in the folder.
// Empty when the folder cannot be read.
std::map<std::string, LayoutRect> LAYOUT_Read(const std::string& panelsFolder);
