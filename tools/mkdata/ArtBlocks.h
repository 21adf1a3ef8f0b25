// Pictures of the board: the eight blocks, the board background, the
// banners shown over the board and the game's emblem.
#pragma once

#include "tools/mkdata/ArtKit.h"

#include <string>

// Block looks by name: red, blue, green, yellow (each with its own symbol),
// blocker, stoper, rotor, tinter. Returns false for an unknown look.
bool ART_IsBlockLook(const std::string& look);
Picture ART_Block(const std::string& look, int size);
// Draws a block look into a canvas at (x, y) with the given size.
void ART_DrawBlock(cairo_t* cr, const std::string& look, double x, double y, double size);

Picture ART_BoardBackground(int size);
Picture ART_Banner(int width, int height, const std::string& title, const std::string& subtitle);
Picture ART_Emblem(int size);
