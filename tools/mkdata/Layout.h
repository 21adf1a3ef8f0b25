// The readable layout text of panels and sprites.
//
// One control per line, nested by indentation:
//   Panel MainPanel at 600 0 size 200 600 art strip
//     Button OptionsButton at 10 450 size 180 42 art button label "Options" click ButtonClick.wav
// A line that does not start with a class word continues the control above.
// Classes: Panel Button Checkbox Outbox Inbox Slider, and Sprite for pictures
// that are not controls (blocks, board). Keys:
//   at X Y          position (relative to the parent)
//   size W H        picture size; the hit rectangle defaults to all of it
//   hit L T R B     hit rectangle, relative to the position
//   text L T R B    text rectangle of a text box, relative to the position
//   art STYLE       how the picture is drawn (see ArtControls.h); label, sub,
//                   textsize, look and pages feed it
//   sprite NAME     use a sprite declared elsewhere instead of art
//   nobackground    text box without a picture
//   click WAV       click sound (buttons, checkboxes); sound WAV for sliders
//   file NAME       panel file name, when the default <Name>.pnl is taken
//   grid TOP ROWHEIGHT ROWS X0 X1 ...   rows and column edges of a table picture
#pragma once

#include <string>
#include <vector>

struct LayoutNode {
  std::string cls;  // "Panel", "Button", ... or "Sprite"
  std::string name;
  std::string file;    // panel file name (controls)
  std::string source;  // "file:line" for messages
  float x = 0, y = 0;
  int width = 0, height = 0;
  bool hasHit = false;
  float hit[4] = {0, 0, 0, 0};
  bool hasText = false;
  int text[4] = {0, 0, 0, 0};
  std::string art, label, sub, look, sprite;
  double textSize = 0;
  std::vector<std::string> pages;
  std::vector<double> grid;
  bool noBackground = false;
  std::string sound = "None";
  std::vector<LayoutNode> children;
};

// Parses one layout file. Appends the top-level nodes to out.
bool LAY_Parse(const std::string& text, const std::string& sourceName, std::vector<LayoutNode>& out,
               std::string& error);
