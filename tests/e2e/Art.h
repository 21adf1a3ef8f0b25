#pragma once
// The game's pictures (as the data build wrote them) compared with the screen.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/e2e/GameRun.h"
#include "tests/e2e/XSession.h"

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    bool empty() const { return rgba.empty(); }
};
Picture ART_Load(const std::string& pngPath);

// The share of the picture's opaque pixels that the screen shows within
// tolerance when the picture is drawn with its top-left corner at (backX, backY).
double ART_Match(const Screenshot& shot, const ScreenMap& map, const Picture& picture, int backX, int backY);

// Like ART_Match, but only over the opaque pixels where picture and other differ beyond
// tolerance: how much of what sets picture apart from other the screen shows. 0 when they
// do not differ.
double ART_MatchWhereDiffers(const Screenshot& shot, const ScreenMap& map, const Picture& picture, const Picture& other,
                             int backX, int backY);

// The number drawn with the game font in a text box, read against the box's
// own background picture; -1 when no number is recognised. Needs scale 1.
int ART_ReadNumber(const Screenshot& shot, const ScreenMap& map, const Picture& background, const Picture& font,
                   int boxX, int boxY, int textLeft, int textTop, int textRight, int textBottom);

// Mean colour 0xRRGGBB of a back-buffer rectangle as the screen shows it.
uint32_t ART_MeanColour(const Screenshot& shot, const ScreenMap& map, int backX, int backY, int width, int height);
