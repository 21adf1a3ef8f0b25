// Pictures of the interface controls. Each style yields the cells its
// control class shows: buttons normal/over/pressed, checkboxes
// unchecked/over/checked/checked and over, one cell for everything else.
#pragma once

#include "tools/mkdata/ArtKit.h"

#include <string>
#include <vector>

struct ArtSpec {
  std::string style;
  int width = 0, height = 0;
  std::string label;         // '|' separates lines where a style takes several
  std::string sub;           // smaller second line
  double textSize = 0;       // 0: the style's own size
  std::vector<double> grid;  // table: top, row height, rows, then column edges
};

// Empty result: unknown style (the message names it).
std::vector<Picture> ART_Control(const ArtSpec& request, std::string& error);
