/*
 * Paints the interface controls, one routine per style, from a single request. ART_Control turns
 * down a width or height of zero or less, then picks the routine by the style's name. The routines
 * here paint back to front on a Canvas of the requested size, since later fills cover earlier
 * ones, and return what finish() copies out. Styles with several looks start a fresh canvas for
 * each, so no ink or font carries over between cells. The text helpers read the font last set on
 * the context, so a face must be chosen before a baseline or a width is asked for.
 */
#include "tools/mkdata/ArtControls.h"

#include "tools/mkdata/ArtBlocks.h"

#include <cmath>
#include <utility>
#include <vector>
#include <sstream>

namespace {

// The values double as the cell order: m_button and m_handle count from LOOK_NORMAL to
// LOOK_PRESSED, so inserting or moving a look here changes which cell a control shows.
enum CellLook { LOOK_NORMAL, LOOK_OVER, LOOK_PRESSED };

// Splits at '|'. An empty text gives no lines at all, "a||b" gives three with an empty one in the
// middle, and a '|' at the very end adds no empty line.
std::vector<std::string> m_lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream ss(text);
  std::string line;
  while (std::getline(ss, line, '|')) out.push_back(line);
  return out;
}

// Centred lines of text in the box (x, y, w, h).
void m_textBlock(cairo_t* cr, const std::string& text, Face face, double size, double x, double y,
                 double w, double h, Rgb colour, double shadow) {
  // Without this early return an empty label would make lines.size() - 1 below wrap round to a
  // huge unsigned number.
  std::vector<std::string> lines = m_lines(text);
  if (lines.empty()) return;
  // A label that runs up to the rim looks crammed: keep clear of it on both sides.
  double fit = size;
  // All lines share the size of the one that needs the most shrinking, so a long line makes its
  // neighbours smaller too. The 24 leaves 12 pixels free on each side.
  for (const std::string& l : lines) fit = std::min(fit, ART_FitSize(cr, face, l, size, w - 24));
  // ART_FitSize leaves the context at whatever size it tried last, so the common size has to be
  // set again before baselines are measured.
  ART_UseFace(cr, face, fit);
  double lineHeight = fit * 1.25;
  // This is the middle of the first line, not its baseline. With y 0, h 40 and a fitted size of
  // 16, two lines are 20 apart and their middles fall at 10 and 30; a single line sits at 20.
  double first = y + h / 2 - lineHeight * (lines.size() - 1) / 2;
  for (size_t i = 0; i < lines.size(); ++i)
    ART_TextCentred(cr, lines[i], x + w / 2, ART_CentredBaseline(cr, first + i * lineHeight),
                    colour, shadow);
}

// Paints from the outside in: a dark slab, the coloured face inset by 2, its rim, then the sheen.
// The path is rounded by at most 10, less on low buttons: a height of 24 gives a radius of 8.
void m_buttonBody(cairo_t* cr, double w, double h, CellLook look) {
  double r = std::min(10.0, h / 3);
  ART_RoundRect(cr, 0.5, 0.5, w - 1, h - 1, r);
  ART_SetColour(cr, pal::ink);
  cairo_fill(cr);
  Rgb top, bottom, rim;
  switch (look) {
    case LOOK_NORMAL:
      top = ART_Hex(0x95622f);
      bottom = ART_Hex(0x5a3416);
      rim = pal::gold;
      break;
    case LOOK_OVER:
      top = ART_Hex(0xc4853f);
      bottom = ART_Hex(0x7d4a1d);
      rim = pal::goldLight;
      break;
    default:
      // The pressed face is darker at the top than at the bottom, the reverse of the other two
      // looks, which makes it seem pushed in.
      top = ART_Hex(0x3f240f);
      bottom = ART_Hex(0x6a4020);
      rim = pal::gold;
      break;
  }
  ART_RoundRect(cr, 2, 2, w - 4, h - 4, r - 1.5);
  ART_VerticalGradient(cr, 2, h - 2, top, bottom);
  // The path is kept so that the rim is stroked along exactly the same outline.
  cairo_fill_preserve(cr);
  ART_SetColour(cr, rim);
  cairo_set_line_width(cr, look == LOOK_OVER ? 2.0 : 1.5);
  cairo_stroke(cr);
  if (look != LOOK_PRESSED) {  // sheen on the upper half
    // The sheen's radius shrinks with the button's but is held at 1 or more, since a negative
    // radius would make no sensible corner.
    ART_RoundRect(cr, 5, 4, w - 10, h * 0.42, r - 3 > 1 ? r - 3 : 1);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 4, 0, 4 + h * 0.42);
    // Only the opacity changes down the sheen, reaching zero at its lower edge, so no hard line
    // shows where it ends.
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.95, 0.8, look == LOOK_OVER ? 0.35 : 0.22);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.95, 0.8, 0.0);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
  }
}

// Gives three cells in the order of CellLook, each with body and label drawn anew.
std::vector<Picture> m_button(const ArtSpec& s) {
  std::vector<Picture> cells;
  for (int look = LOOK_NORMAL; look <= LOOK_PRESSED; ++look) {
    Canvas c(s.width, s.height);
    cairo_t* cr = c.cr();
    m_buttonBody(cr, s.width, s.height, CellLook(look));
    // The label moves one pixel right and down while pressed, following the sunken look of the
    // body.
    double shift = look == LOOK_PRESSED ? 1.0 : 0.0;
    // Without a size of its own the label takes 45% of the height, at most 20: a button 40 high
    // starts from 18, and m_textBlock may still shrink that to fit.
    double size = s.textSize > 0 ? s.textSize : std::min(20.0, s.height * 0.45);
    m_textBlock(cr, s.label, FACE_SANS_BOLD, size, shift, shift, s.width, s.height,
                look == LOOK_OVER ? ART_Hex(0xffffff) : pal::cream, 1.0);
    cells.push_back(c.finish());
  }
  return cells;
}

void m_tick(cairo_t* cr, double x, double y, double size) {
  cairo_move_to(cr, x + size * 0.18, y + size * 0.52);
  cairo_line_to(cr, x + size * 0.42, y + size * 0.76);
  cairo_line_to(cr, x + size * 0.84, y + size * 0.22);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  ART_SetColour(cr, pal::ink);
  cairo_set_line_width(cr, size * 0.24);
  // A plain stroke would clear the path and leave nothing for the green pass.
  cairo_stroke_preserve(cr);
  ART_SetColour(cr, ART_Hex(0x8df06a));
  cairo_set_line_width(cr, size * 0.13);
  cairo_stroke(cr);
}

// Unchecked, unchecked under the pointer, checked, checked under the pointer: the two
// under the pointer differ only in the tick.
std::vector<Picture> m_checkbox(const ArtSpec& s) {
  std::vector<Picture> cells;
  for (int cell = 0; cell < 4; ++cell) {
    // The cell number carries both states: 1 and 3 are under the pointer, 2 and 3 are ticked. The
    // control picks cells by this order.
    const bool over = cell == 1 || cell == 3, ticked = cell >= 2;
    Canvas c(s.width, s.height);
    cairo_t* cr = c.cr();
    double w = s.width, h = s.height;
    ART_RoundRect(cr, 0.5, 0.5, w - 1, h - 1, 9);
    ART_SetColour(cr, pal::ink, 0.9);
    cairo_fill(cr);
    ART_RoundRect(cr, 2, 2, w - 4, h - 4, 8);
    if (over) ART_VerticalGradient(cr, 2, h - 2, ART_Hex(0x7a4c25), ART_Hex(0x4e2f16));
    else ART_VerticalGradient(cr, 2, h - 2, ART_Hex(0x5a381c), ART_Hex(0x3a2310));
    cairo_fill_preserve(cr);
    ART_SetColour(cr, over ? pal::goldLight : pal::goldDark);
    cairo_set_line_width(cr, over ? 2.0 : 1.5);
    cairo_stroke(cr);
    // the box itself
    double box = std::min(28.0, h - 14);
    // The box is 28 at most and otherwise leaves 7 pixels above and below: a height of 50 gives a
    // box of 28 at 11, a height of 36 gives 22 at 7. Rounding keeps its edges equally sharp at odd
    // heights.
    double bx = 10, by = std::round((h - box) / 2);
    ART_RoundRect(cr, bx, by, box, box, 5);
    ART_SetColour(cr, over ? pal::goldLight : pal::gold);
    cairo_fill(cr);
    ART_RoundRect(cr, bx + 2.5, by + 2.5, box - 5, box - 5, 3);
    ART_SetColour(cr, ticked ? ART_Hex(0x21361a) : pal::well);
    cairo_fill(cr);
    if (ticked) m_tick(cr, bx, by, box);
    // The text starts 8 past the box and stops 6 short of the right edge. With a box of 28 that is
    // x 46, so a control 200 wide leaves 148 for the text.
    double tx = bx + box + 8, tw = w - tx - 6;
    double size = s.textSize > 0 ? s.textSize : std::min(19.0, h * 0.42);
    Rgb colour = cell == 0 ? pal::cream : ART_Hex(0xffffff);
    if (s.sub.empty()) {
      ART_UseFace(cr, FACE_SANS_BOLD, ART_FitSize(cr, FACE_SANS_BOLD, s.label, size, tw));
      ART_TextAt(cr, s.label, tx, ART_CentredBaseline(cr, h / 2.0), colour, 1.0);
    } else {
      // With a second line the two texts are centred at 36% and 70% of the height instead of the
      // middle. Each is fitted by itself, and the second starts from 68% of the size before any
      // shrinking, so a long label does not reduce it.
      ART_UseFace(cr, FACE_SANS_BOLD, ART_FitSize(cr, FACE_SANS_BOLD, s.label, size, tw));
      ART_TextAt(cr, s.label, tx, ART_CentredBaseline(cr, h * 0.36), colour, 1.0);
      ART_UseFace(cr, FACE_SANS, ART_FitSize(cr, FACE_SANS, s.sub, size * 0.68, tw));
      ART_TextAt(cr, s.sub, tx, ART_CentredBaseline(cr, h * 0.70), pal::goldLight, 0.8);
    }
    cells.push_back(c.finish());
  }
  return cells;
}

// A caption takes a band of 22 at the top and the well gets the remaining height; with no caption
// the well fills the whole picture. The caption is drawn at its given size and is not shrunk to
// the width.
Picture m_field(const ArtSpec& s) {
  Canvas c(s.width, s.height);
  cairo_t* cr = c.cr();
  double w = s.width, h = s.height;
  double band = s.label.empty() ? 0 : 22;
  if (band > 0) {
    ART_UseFace(cr, FACE_SANS_BOLD, s.textSize > 0 ? s.textSize : 14);
    ART_TextCentred(cr, s.label, w / 2, ART_CentredBaseline(cr, band / 2 + 1), pal::goldLight, 1.0);
  }
  ART_Well(cr, 0, band, w, h - band);
  return c.finish();
}

Picture m_track(const ArtSpec& s) {
  // The groove runs nearly the full width: the handle slides over all of it.
  Canvas c(s.width, s.height);
  cairo_t* cr = c.cr();
  double w = s.width, h = s.height;
  // The scale runs from 10 to w - 10, while the groove's rim reaches 4 further at both ends so
  // that the outermost marks stand below the groove and not at its rounded tips.
  double inset = 10;
  ART_RoundRect(cr, inset - 4, h / 2 - 7, w - 2 * inset + 8, 14, 7);
  ART_SetColour(cr, pal::goldDark);
  cairo_fill(cr);
  ART_RoundRect(cr, inset - 2.5, h / 2 - 5.5, w - 2 * inset + 5, 11, 5.5);
  ART_VerticalGradient(cr, h / 2 - 5, h / 2 + 5, ART_Hex(0x0a0502), ART_Hex(0x2a190c));
  cairo_fill(cr);
  for (int i = 0; i <= 10; ++i) {
    // Eleven marks divide the scale into tenths. The half pixel puts a one-pixel line inside a
    // single column; on a whole coordinate it would smear over two. At width 200 the marks are 18
    // apart: 10.5, 28.5 and so on.
    double x = std::round(inset + (w - 2 * inset) * i / 10.0) + 0.5;
    // The marks at 0, 5 and 10 are longer. They end 14 below the middle, so a track less than 28
    // high cuts them off.
    double len = (i % 5 == 0) ? 6 : 3;
    cairo_move_to(cr, x, h / 2 + 8);
    cairo_line_to(cr, x, h / 2 + 8 + len);
    ART_SetColour(cr, pal::gold, 0.8);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
  }
  return c.finish();
}

// Three cells in CellLook order that differ only in the gradient; the pressed one runs from dark
// to light, as on the buttons.
std::vector<Picture> m_handle(const ArtSpec& s) {
  std::vector<Picture> cells;
  for (int look = LOOK_NORMAL; look <= LOOK_PRESSED; ++look) {
    Canvas c(s.width, s.height);
    cairo_t* cr = c.cr();
    double w = s.width, h = s.height;
    ART_RoundRect(cr, 1, 1, w - 2, h - 2, 6);
    ART_SetColour(cr, pal::ink);
    cairo_fill(cr);
    ART_RoundRect(cr, 2.5, 2.5, w - 5, h - 5, 5);
    if (look == LOOK_OVER) ART_VerticalGradient(cr, 2, h - 2, ART_Hex(0xfff0b8), ART_Hex(0xd9a03c));
    else if (look == LOOK_PRESSED)
      ART_VerticalGradient(cr, 2, h - 2, ART_Hex(0xb07c2a), ART_Hex(0xe9c070));
    else ART_VerticalGradient(cr, 2, h - 2, ART_Hex(0xf2d184), ART_Hex(0xa8741f));
    cairo_fill(cr);
    for (int i = -1; i <= 1; ++i) {  // grip lines
      // The three lines stand 5 apart around the middle, moved by half a pixel to stay one column
      // wide.
      double x = std::round(w / 2 + i * 5) + 0.5;
      cairo_move_to(cr, x, h * 0.30);
      cairo_line_to(cr, x, h * 0.70);
      ART_SetColour(cr, ART_Hex(0x5a3a10), 0.8);
      cairo_set_line_width(cr, 1.0);
      cairo_stroke(cr);
    }
    cells.push_back(c.finish());
  }
  return cells;
}

Picture m_header(const ArtSpec& s) {
  Canvas c(s.width, s.height);
  cairo_t* cr = c.cr();
  double size = s.textSize > 0 ? s.textSize : std::min(30.0, s.height * 0.62);
  // The ornament needs room below the text, so low headers go without it and give their full
  // height to the label. With it, the text is centred in a box 10 lower in height, and the diamond
  // still ends 2 above the bottom edge.
  bool ornament = s.height >= 40;
  double textH = ornament ? s.height - 10 : s.height;
  m_textBlock(cr, s.label, FACE_SERIF_BOLD, size, 0, 0, s.width, textH, pal::goldLight, 1.5);
  if (ornament) ART_Ornament(cr, s.width / 2.0, s.height - 8, s.width * 0.35);
  return c.finish();
}

// Text alone on a transparent picture; it may have several lines, which shrink together when one
// is too wide.
Picture m_label(const ArtSpec& s) {
  Canvas c(s.width, s.height);
  double size = s.textSize > 0 ? s.textSize : 18;
  m_textBlock(c.cr(), s.label, FACE_SANS_BOLD, size, 0, 0, s.width, s.height, pal::cream, 1.0);
  return c.finish();
}

Picture m_frame(const ArtSpec& s) {
  Canvas c(s.width, s.height);
  ART_Frame(c);
  cairo_t* cr = c.cr();
  if (!s.label.empty()) {
    // The caption's box spans 14 to 54, inside the frame's double rim and above the ornament at
    // 60. These positions are fixed, so a captioned frame must be taller than that.
    m_textBlock(cr, s.label, FACE_SERIF_BOLD, s.textSize > 0 ? s.textSize : 28, 0, 14, s.width, 40,
                pal::goldLight, 1.5);
    ART_Ornament(cr, s.width / 2.0, 60, s.width * 0.3);
  }
  return c.finish();
}

Picture m_plate(const ArtSpec& s) {
  Canvas c(s.width, s.height);
  ART_Plate(c.cr(), 0, 0, s.width, s.height);
  return c.finish();
}

// Draws one centred line of gold lettering with its capitals centred on y, and an optional smaller
// line beneath. The title is shrunk to leave 15 free on each side.
void m_title(Canvas& c, const std::string& title, const std::string& tagline, double y, double size) {
  cairo_t* cr = c.cr();
  double w = c.width();
  ART_UseFace(cr, FACE_SERIF_BOLD, ART_FitSize(cr, FACE_SERIF_BOLD, title, size, w - 30));
  double base = ART_CentredBaseline(cr, y);
  // engraved gold title: dark edge, gold gradient face
  double tw = ART_TextWidth(cr, title);
  double x = std::round(w / 2 - tw / 2);
  // The outline is needed as a path because the letters are first stroked and then filled with a
  // gradient. The fill covers the inner half of the stroke, so 2 of its 4 pixels stay visible
  // around the letters.
  ART_TextPath(cr, title, x, base);
  ART_SetColour(cr, pal::ink);
  cairo_set_line_width(cr, 4);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke_preserve(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, base - size * 0.75, 0, base);
  cairo_pattern_add_color_stop_rgb(g, 0, 1.0, 0.95, 0.72);
  cairo_pattern_add_color_stop_rgb(g, 0.55, 0.95, 0.72, 0.30);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.70, 0.46, 0.15);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  if (!tagline.empty()) {
    // The second line scales with the requested title size: 52 gives lettering of at most 15.6,
    // with its baseline about 22 below the title's.
    ART_UseFace(cr, FACE_SANS_BOLD, ART_FitSize(cr, FACE_SANS_BOLD, tagline, size * 0.3, w - 30));
    ART_TextCentred(cr, tagline, w / 2, base + size * 0.42, pal::cream, 1.0);
  }
}

Picture m_strip(const ArtSpec& s) {
  Canvas c(s.width, s.height);
  ART_Frame(c, 12);
  cairo_t* cr = c.cr();
  const char* looks[4] = {"red", "blue", "green", "yellow"};
  // Four blocks of 24 and three gaps of 4 make 108, so a strip 200 wide starts its row at 46.
  double bs = 24, gap = 4, total = 4 * bs + 3 * gap;
  for (int i = 0; i < 4; ++i)
    ART_DrawBlock(cr, looks[i], (s.width - total) / 2 + i * (bs + gap), 18, bs);
  m_title(c, s.label.empty() ? "MERVANE" : s.label, "", 68, 30);
  ART_Ornament(cr, s.width / 2.0, 92, s.width * 0.38);
  return c.finish();
}

Picture m_logo(const ArtSpec& s) {
  Canvas c(s.width, s.height);
  ART_Frame(c, 16);
  cairo_t* cr = c.cr();
  const char* looks[4] = {"red", "blue", "green", "yellow"};
  // The row is 138 wide here. Unlike the strip, this style also passes the second line on to
  // m_title.
  double bs = 30, gap = 6, total = 4 * bs + 3 * gap;
  for (int i = 0; i < 4; ++i)
    ART_DrawBlock(cr, looks[i], (s.width - total) / 2 + i * (bs + gap), 16, bs);
  m_title(c, s.label.empty() ? "MERVANE" : s.label, s.sub, 82, 52);
  return c.finish();
}

// A plate ruled into rows and columns; the label names the columns ('|').
bool m_table(const ArtSpec& s, Picture& out, std::string& error) {
  const std::vector<double>& g = s.grid;
  // The size is tested first because the other tests read g[1] and g[2]. On failure out stays
  // untouched and only the message is set.
  if (g.size() < 5 || g[1] <= 0 || g[2] < 1) {
    error = "a table needs grid TOP ROWHEIGHT ROWS and at least two column edges";
    return false;
  }
  Canvas c(s.width, s.height);
  cairo_t* cr = c.cr();
  ART_Plate(cr, 0, 0, s.width, s.height);
  double top = g[0], rowH = g[1];
  int rows = int(g[2]);
  // The outermost column edges also bound the rows, so the edges have to be given from left to
  // right.
  double left = g[3], right = g.back();
  for (int r = 0; r < rows; ++r) {
    cairo_rectangle(cr, left, top + r * rowH, right - left, rowH);
    ART_SetColour(cr, (r & 1) ? pal::plate : ART_Hex(0x472b17));
    cairo_fill(cr);
  }
  cairo_set_line_width(cr, 1.0);
  ART_SetColour(cr, pal::gold, 0.6);
  cairo_rectangle(cr, left + 0.5, top + 0.5, right - left - 1, rows * rowH - 1);
  cairo_stroke(cr);
  // Only inner edges get a divider, since the border already covers the first and last. With grid
  // 24 20 5 8 100 190 the table spans 8 to 190 and a single line falls at 100. Colour and line
  // width carry over from the border.
  for (size_t k = 4; k + 1 < g.size(); ++k) {
    cairo_move_to(cr, g[k] + 0.5, top);
    cairo_line_to(cr, g[k] + 0.5, top + rows * rowH);
    cairo_stroke(cr);
  }
  std::vector<std::string> captions = m_lines(s.label);
  ART_UseFace(cr, FACE_SANS_BOLD, s.textSize > 0 ? s.textSize : 14);
  // Each caption is centred between its column's two edges, in the space above the rows: in the
  // grid above at 54 and 145. Captions beyond the last column are dropped, and missing ones leave
  // their column blank.
  for (size_t k = 0; k < captions.size() && k + 4 < g.size(); ++k)
    ART_TextCentred(cr, captions[k], (g[3 + k] + g[4 + k]) / 2,
                    ART_CentredBaseline(cr, top / 2 + 1), pal::goldLight, 0.8);
  out = c.finish();
  return true;
}

// Bands from the outside in, black round white, so the frame reads on every colour
// and on dark wood alike, and still under a tint, which only colours the white.
void m_ring(cairo_t* cr, double x, double y, double w, double h,
            const std::vector<std::pair<double, Rgb>>& bands) {
  double inset = 0;
  for (const auto& band : bands) {
    // A stroke lies half on each side of its path, so the rectangle is moved in by half the band.
    // The cursor's bands of 2, 3 and 1.5 thus cover 0 to 2, 2 to 5 and 5 to 6.5 without overlap or
    // gap.
    double half = band.first / 2;
    cairo_rectangle(cr, x + inset + half, y + inset + half, w - 2 * inset - band.first,
                    h - 2 * inset - band.first);
    ART_SetColour(cr, band.second);
    cairo_set_line_width(cr, band.first);
    cairo_stroke(cr);
    inset += band.first;
  }
}

// The keyboard's cursor: one cell framed, open in the middle.
Picture m_cursor(const ArtSpec& s) {
  Canvas c(s.width, s.height);
  m_ring(c.cr(), 0, 0, s.width, s.height,
         {{2, ART_Hex(0x000000)}, {3, ART_Hex(0xffffff)}, {1.5, ART_Hex(0x000000)}});
  return c.finish();
}

// A block that refused a shift lights up under this for a moment: a pale wash with a
// bright rim, faded out by the game.
Picture m_flash(const ArtSpec& s) {
  Canvas c(s.width, s.height);
  cairo_t* cr = c.cr();
  // The corner follows the block's size: a width of 48 gives about 6.
  double r = s.width * 0.13;
  ART_RoundRect(cr, 1, 1, s.width - 2, s.height - 2, r);
  cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 0.7);
  cairo_fill_preserve(cr);
  ART_SetColour(cr, ART_Hex(0xffe066));
  // The stroke is centred 1 inside the edge, so of its 6 pixels the outer 2 fall off the canvas
  // and 4 show.
  cairo_set_line_width(cr, 6);
  cairo_stroke(cr);
  return c.finish();
}

// The focus ring is laid from two tiles along the focused control's edges:
// a horizontal one (width x height) and the same turned upright.
std::vector<Picture> m_focus(const ArtSpec& s) {
  std::vector<Picture> cells;
  for (bool upright : {false, true}) {
    // The upright tile swaps the two sizes, and across is the thickness in both cases. The
    // horizontal tile comes first in the result.
    int w = upright ? s.height : s.width, h = upright ? s.width : s.height;
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    double across = upright ? w : h;
    // One black pixel on each side of a bright core.
    const double edges[4] = {0, 1, across - 1, across};
    const Rgb bands[3] = {ART_Hex(0x000000), ART_Hex(0xffffff), ART_Hex(0x000000)};
    for (int i = 0; i < 3; ++i) {
      double from = edges[i], size = edges[i + 1] - edges[i];
      if (upright) cairo_rectangle(cr, from, 0, size, h);
      else cairo_rectangle(cr, 0, from, w, size);
      ART_SetColour(cr, bands[i]);
      cairo_fill(cr);
    }
    cells.push_back(c.finish());
  }
  return cells;
}

}  // namespace

// The result is empty for a bad size, a malformed table grid or an unknown style, with the reason
// in error. On success error is left as it was, so callers should judge by the result.
std::vector<Picture> ART_Control(const ArtSpec& s, std::string& error) {
  if (s.width <= 0 || s.height <= 0) {
    error = "art needs a size";
    return {};
  }
  const std::string& st = s.style;
  if (st == "button") return m_button(s);
  if (st == "checkbox") return m_checkbox(s);
  if (st == "handle") return m_handle(s);
  if (st == "field") return {m_field(s)};
  if (st == "track") return {m_track(s)};
  if (st == "header") return {m_header(s)};
  if (st == "label") return {m_label(s)};
  if (st == "frame") return {m_frame(s)};
  if (st == "plate") return {m_plate(s)};
  if (st == "strip") return {m_strip(s)};
  if (st == "logo") return {m_logo(s)};
  if (st == "table") {
    Picture p;
    if (!m_table(s, p, error)) return {};
    return {p};
  }
  if (st == "banner") return {ART_Banner(s.width, s.height, s.label, s.sub)};
  if (st == "cursor") return {m_cursor(s)};
  if (st == "flash") return {m_flash(s)};
  if (st == "focus") return m_focus(s);
  error = "unknown art style \"" + st + "\"";
  return {};
}
