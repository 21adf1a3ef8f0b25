/*
 * Draws the block tiles, board background, banner and emblem with cairo. ART_DrawBlock does the
 * tile work: it looks the name up in kLooks, paints body, bevel and gloss in pixels, then switches
 * to a unit box centred on the tile, in which the symbol helpers draw. ART_Block puts one tile on
 * a canvas of its own, and ART_Emblem places four. The functions returning a Picture each draw on
 * a local Canvas and return what its finish() gives.
 */
#include "tools/mkdata/ArtBlocks.h"

#include <cmath>

namespace {

struct Look {
  const char* name;
  uint32_t top, bottom;  // body gradient
  // Chooses a detailed symbol instead of a plain white shape, and a weaker gloss.
  bool special;
};

// The four special looks share one body gradient, so only their symbols, and the blocker's rim,
// tell them apart.
const Look kLooks[] = {
    {"red", 0xf0625a, 0xa81f1f, false},    {"blue", 0x5aa0ff, 0x1d4bb0, false},
    {"green", 0x7ad86a, 0x24852e, false},  {"yellow", 0xffe27a, 0xcf9410, false},
    {"blocker", 0x6b7480, 0x30363e, true}, {"stoper", 0x6b7480, 0x30363e, true},
    {"rotor", 0x6b7480, 0x30363e, true},   {"tinter", 0x6b7480, 0x30363e, true},
};

// The result points into the static table, so it stays valid and is not freed; an unknown name
// gives null.
const Look* m_find(const std::string& look) {
  for (const Look& l : kLooks)
    if (look == l.name) return &l;
  return nullptr;
}

// Symbol outline for the colour blocks, in a unit box centred at 0.
void m_symbolPath(cairo_t* cr, const std::string& look) {
  // Only builds the path; ART_DrawBlock strokes and fills it.
  if (look == "red") {
    cairo_arc(cr, 0, 0, 0.36, 0, 2 * M_PI);
  } else if (look == "blue") {
    cairo_move_to(cr, 0, -0.42);
    cairo_line_to(cr, 0.42, 0);
    cairo_line_to(cr, 0, 0.42);
    cairo_line_to(cr, -0.42, 0);
    cairo_close_path(cr);
  } else if (look == "green") {
    cairo_move_to(cr, 0, -0.40);
    cairo_line_to(cr, 0.42, 0.33);
    cairo_line_to(cr, -0.42, 0.33);
    cairo_close_path(cr);
  } else {  // yellow: five-pointed star
    for (int i = 0; i < 10; ++i) {
      // Ten points 36 degrees apart, starting straight up since y grows downwards. Even ones are
      // tips at radius 0.44, odd ones notches at 0.19. The first lands at (0, -0.41): the 0.03
      // shift makes up for the lower tips reaching less far from the centre.
      double a = -M_PI / 2 + i * M_PI / 5;
      double r = (i & 1) ? 0.19 : 0.44;
      if (i == 0) cairo_move_to(cr, r * std::cos(a), r * std::sin(a) + 0.03);
      else cairo_line_to(cr, r * std::cos(a), r * std::sin(a) + 0.03);
    }
    cairo_close_path(cr);
  }
}

void m_padlock(cairo_t* cr) {
  // shackle
  cairo_arc(cr, 0, -0.10, 0.19, M_PI, 2 * M_PI);
  ART_SetColour(cr, ART_Hex(0x11151a));
  cairo_set_line_width(cr, 0.14);
  // Keeping the path lets the narrower light stroke run over the same arc, leaving a dark edge on
  // both sides.
  cairo_stroke_preserve(cr);
  ART_SetColour(cr, ART_Hex(0xdfe6ee));
  cairo_set_line_width(cr, 0.08);
  cairo_stroke(cr);
  // The legs end at 0.0, just below the body's top at -0.02, so the body drawn next hides their
  // ends.
  cairo_move_to(cr, -0.19, -0.10);
  cairo_line_to(cr, -0.19, 0.0);
  cairo_move_to(cr, 0.19, -0.10);
  cairo_line_to(cr, 0.19, 0.0);
  cairo_stroke(cr);
  // body
  ART_RoundRect(cr, -0.30, -0.02, 0.60, 0.42, 0.07);
  ART_SetColour(cr, ART_Hex(0x11151a));
  cairo_set_line_width(cr, 0.06);
  // Stroked before the fill, which then covers the inner half of the line and leaves a thin
  // outline outside.
  cairo_stroke_preserve(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, -0.02, 0, 0.40);
  cairo_pattern_add_color_stop_rgb(g, 0, 1.0, 0.86, 0.45);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.75, 0.52, 0.12);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  // Drops only this function's reference; the context holds its own while the pattern is its
  // source.
  cairo_pattern_destroy(g);
  // keyhole
  cairo_arc(cr, 0, 0.15, 0.06, 0, 2 * M_PI);
  // Starts a second subpath, so no line joins it to the circle. Both run clockwise on screen, so
  // the winding rule fills their overlap too.
  cairo_move_to(cr, -0.035, 0.17);
  cairo_line_to(cr, 0.035, 0.17);
  cairo_line_to(cr, 0.05, 0.31);
  cairo_line_to(cr, -0.05, 0.31);
  cairo_close_path(cr);
  ART_SetColour(cr, ART_Hex(0x2a1a08));
  cairo_fill(cr);
}

void m_stopSign(cairo_t* cr) {
  for (int i = 0; i < 8; ++i) {
    // Starting at 22.5 degrees gives the octagon flat top, bottom and sides instead of corners
    // there.
    double a = M_PI / 8 + i * M_PI / 4;
    if (i == 0) cairo_move_to(cr, 0.40 * std::cos(a), 0.40 * std::sin(a));
    else cairo_line_to(cr, 0.40 * std::cos(a), 0.40 * std::sin(a));
  }
  cairo_close_path(cr);
  ART_SetColour(cr, ART_Hex(0xffffff));
  cairo_set_line_width(cr, 0.07);
  cairo_stroke_preserve(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, -0.4, 0, 0.4);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.95, 0.25, 0.22);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.62, 0.05, 0.05);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  cairo_rectangle(cr, -0.24, -0.07, 0.48, 0.14);
  ART_SetColour(cr, ART_Hex(0xffffff));
  cairo_fill(cr);
}

void m_arrowArc(cairo_t* cr, double from, double to) {
  const double r = 0.28;
  cairo_arc(cr, 0, 0, r, from, to);
  cairo_stroke(cr);
  double ex = r * std::cos(to), ey = r * std::sin(to);
  double tx = -std::sin(to), ty = std::cos(to);  // direction of travel
  double nx = std::cos(to), ny = std::sin(to);
  cairo_move_to(cr, ex + tx * 0.17, ey + ty * 0.17);
  cairo_line_to(cr, ex + nx * 0.14, ey + ny * 0.14);
  cairo_line_to(cr, ex - nx * 0.14, ey - ny * 0.14);
  cairo_close_path(cr);
  cairo_fill(cr);
}

void m_rotorArrows(cairo_t* cr) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 0) {
      ART_SetColour(cr, ART_Hex(0x0b1d24));
      cairo_set_line_width(cr, 0.17);
    } else {
      ART_SetColour(cr, ART_Hex(0x5ff0e6));
      cairo_set_line_width(cr, 0.09);
    }
    // the dark pass is a wider copy under the bright arrows, for contrast
    m_arrowArc(cr, M_PI * 1.05, M_PI * 1.80);
    // The same 135-degree sweep turned by half a circle; the 45-degree gaps between the arcs leave
    // room for the heads.
    m_arrowArc(cr, M_PI * 0.05, M_PI * 0.80);
  }
}

void m_paintDrop(cairo_t* cr) {
  cairo_move_to(cr, 0, -0.42);
  // The right side ends at (0.33, 0.14), exactly where the arc begins, and the arc ends where the
  // mirrored left side starts, so the outline has no extra joining lines.
  cairo_curve_to(cr, 0.12, -0.20, 0.33, -0.02, 0.33, 0.14);
  cairo_arc(cr, 0, 0.14, 0.33, 0, M_PI);
  cairo_curve_to(cr, -0.33, -0.02, -0.12, -0.20, 0, -0.42);
  cairo_close_path(cr);
  ART_SetColour(cr, ART_Hex(0xffffff));
  cairo_set_line_width(cr, 0.06);
  cairo_stroke_preserve(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(-0.33, -0.3, 0.33, 0.45);
  cairo_pattern_add_color_stop_rgb(g, 0.0, 1.0, 0.30, 0.30);
  cairo_pattern_add_color_stop_rgb(g, 0.35, 1.0, 0.85, 0.25);
  cairo_pattern_add_color_stop_rgb(g, 0.65, 0.30, 0.85, 0.40);
  cairo_pattern_add_color_stop_rgb(g, 1.0, 0.30, 0.50, 1.0);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  cairo_arc(cr, -0.12, 0.12, 0.07, 0, 2 * M_PI);
  ART_SetColour(cr, ART_Hex(0xffffff), 0.7);
  cairo_fill(cr);
}

// Yellow and black stripes around a locked block.
void m_hazardRim(cairo_t* cr, double s) {
  // The clip and the fill rule set below must not reach the bevel and symbol drawn afterwards; the
  // restore undoes both.
  cairo_save(cr);
  ART_RoundRect(cr, 1, 1, s - 2, s - 2, s * 0.13);
  ART_RoundRect(cr, s * 0.15, s * 0.15, s * 0.70, s * 0.70, s * 0.06);
  // Even-odd treats the area inside both outlines as outside, so the clip keeps only the band
  // between them.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_clip(cr);
  ART_SetColour(cr, ART_Hex(0x1a1a1a));
  cairo_paint(cr);
  ART_SetColour(cr, ART_Hex(0xf2c230));
  double step = s / 5.0;
  // Stripes lean right by s on their way down, so they start at -s to reach the lower left corner.
  // With s = 60 the step is 12: stripes 6 wide with gaps of 6.
  for (double x = -s; x < 2 * s; x += step) {
    cairo_move_to(cr, x, 0);
    cairo_line_to(cr, x + step / 2, 0);
    cairo_line_to(cr, x + step / 2 + s, s);
    cairo_line_to(cr, x + s, s);
    cairo_close_path(cr);
  }
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace

bool ART_IsBlockLook(const std::string& look) { return m_find(look) != nullptr; }

// Draws the tile with its top left corner at (x, y). An unknown look draws nothing, and the outer
// save and restore give the caller's context state back.
void ART_DrawBlock(cairo_t* cr, const std::string& look, double x, double y, double size) {
  const Look* l = m_find(look);
  if (!l) return;
  cairo_save(cr);
  cairo_translate(cr, x, y);
  const double s = size, r = s * 0.13;
  // body
  ART_RoundRect(cr, 1, 1, s - 2, s - 2, r);
  ART_SetColour(cr, ART_Hex(0x000000), 0.9);
  cairo_fill(cr);
  // Each inset shape also gets a smaller corner radius, which keeps the rims even around the
  // corners: at size 60 it goes from 7.8 to 6.8 and 5.8.
  ART_RoundRect(cr, 2, 2, s - 4, s - 4, r - 1);
  ART_VerticalGradient(cr, 2, s - 2, ART_Hex(l->top), ART_Hex(l->bottom));
  cairo_fill(cr);
  // Painted over the body but under bevel and gloss, so the stripes are shaded with the rest of
  // the tile.
  if (look == "blocker") m_hazardRim(cr, s);
  // bevel: light top-left, dark bottom-right
  ART_RoundRect(cr, 3.5, 3.5, s - 7, s - 7, r - 2);
  cairo_pattern_t* bevel = cairo_pattern_create_linear(0, 0, s, s);
  cairo_pattern_add_color_stop_rgba(bevel, 0, 1, 1, 1, 0.55);
  // Two stops at 0.5 change white to black where both are fully transparent, so no grey shows
  // along the middle.
  cairo_pattern_add_color_stop_rgba(bevel, 0.5, 1, 1, 1, 0.0);
  cairo_pattern_add_color_stop_rgba(bevel, 0.5, 0, 0, 0, 0.0);
  cairo_pattern_add_color_stop_rgba(bevel, 1, 0, 0, 0, 0.45);
  cairo_set_source(cr, bevel);
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
  cairo_pattern_destroy(bevel);
  // gloss on the upper half
  ART_RoundRect(cr, 5, 4, s - 10, s * 0.42, r - 2);
  cairo_pattern_t* gloss = cairo_pattern_create_linear(0, 4, 0, 4 + s * 0.42);
  cairo_pattern_add_color_stop_rgba(gloss, 0, 1, 1, 1, l->special ? 0.18 : 0.35);
  cairo_pattern_add_color_stop_rgba(gloss, 1, 1, 1, 1, 0.0);
  cairo_set_source(cr, gloss);
  cairo_fill(cr);
  cairo_pattern_destroy(gloss);

  cairo_save(cr);
  // From here (0, 0) is the tile's centre and one unit its side. Line widths scale as well: 0.07
  // is 4.2 pixels on a 60-pixel tile.
  cairo_translate(cr, s / 2, s / 2);
  cairo_scale(cr, s, s);
  if (!l->special) {
    cairo_scale(cr, 0.66, 0.66);  // small enough that the colour still leads
    m_symbolPath(cr, look);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 0.11);
    ART_SetColour(cr, ART_Hex(0x000000), 0.5);
    // The fill that follows covers the inner half of this dark line, leaving an outline against
    // the body colour.
    cairo_stroke_preserve(cr);
    ART_SetColour(cr, ART_Hex(0xffffff), 0.95);
    cairo_fill(cr);
  } else if (look == "blocker") {
    cairo_scale(cr, 0.95, 0.95);
    m_padlock(cr);
  } else if (look == "stoper") {
    m_stopSign(cr);
  } else if (look == "rotor") {
    m_rotorArrows(cr);
  } else {
    cairo_scale(cr, 0.85, 0.85);
    cairo_translate(cr, 0, 0.02);
    m_paintDrop(cr);
  }
  cairo_restore(cr);
  cairo_restore(cr);
}

Picture ART_Block(const std::string& look, int size) {
  Canvas c(size, size);
  ART_DrawBlock(c.cr(), look, 0, 0, size);
  return c.finish();
}

Picture ART_BoardBackground(int size) {
  // Drawn at twice its size: every 30-pixel well becomes one 60-pixel cell.
  Canvas c(size, size);
  cairo_t* cr = c.cr();
  cairo_antialias_t old = cairo_get_antialias(cr);
  ART_VerticalGradient(cr, 0, size, ART_Hex(0x2c1a0d), ART_Hex(0x1c0f07));
  cairo_paint(cr);
  const double cell = size / 10.0;
  // Cell edges lie along the pixel grid, so hard edges keep the one-pixel lines crisp. The old
  // mode is set again before the vignette.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  for (int r = 0; r < 10; ++r) {
    for (int col = 0; col < 10; ++col) {
      double x = col * cell, y = r * cell;
      ART_SetColour(cr, ART_Hex(0x120904));
      // With 60-pixel cells this dark square covers pixels 1 to 58. The face drawn next starts at
      // 2, leaving a dark line at the top and left; the light lines at 58 on the bottom and right
      // make the well look sunken.
      cairo_rectangle(cr, x + 1, y + 1, cell - 2, cell - 2);
      cairo_fill(cr);
      bool light = ((r + col) & 1) == 0;
      ART_SetColour(cr, light ? ART_Hex(0x3a2414) : ART_Hex(0x332011));
      cairo_rectangle(cr, x + 2, y + 2, cell - 3, cell - 3);
      cairo_fill(cr);
      ART_SetColour(cr, ART_Hex(0x4d321c));
      cairo_rectangle(cr, x + 2, y + cell - 2, cell - 3, 1);
      cairo_rectangle(cr, x + cell - 2, y + 2, 1, cell - 3);
      cairo_fill(cr);
    }
  }
  cairo_set_antialias(cr, old);
  // soft vignette
  cairo_pattern_t* v = cairo_pattern_create_radial(size / 2.0, size / 2.0, size * 0.25, size / 2.0,
                                                   size / 2.0, size * 0.75);
  // Clear up to a quarter of the size from the centre, then darker outwards. The corners, at about
  // 0.71 of the size, get roughly 0.41 opacity.
  cairo_pattern_add_color_stop_rgba(v, 0, 0, 0, 0, 0);
  cairo_pattern_add_color_stop_rgba(v, 1, 0, 0, 0, 0.45);
  cairo_set_source(cr, v);
  cairo_paint(cr);
  cairo_pattern_destroy(v);
  return c.finish();
}

Picture ART_Banner(int width, int height, const std::string& title, const std::string& subtitle) {
  Canvas c(width, height);
  ART_Frame(c, 16);
  cairo_t* cr = c.cr();
  // Without a subtitle the title may be larger and sits at mid-height; with one it moves up to 40%
  // to leave room below.
  double titleSize = ART_FitSize(cr, FACE_SERIF_BOLD, title, subtitle.empty() ? 52 : 44, width - 60);
  ART_UseFace(cr, FACE_SERIF_BOLD, titleSize);
  double titleY = subtitle.empty() ? height / 2.0 : height * 0.40;
  // ART_CentredBaseline receives only the context and a height, so the face has to be selected
  // before this call.
  ART_TextCentred(cr, title, width / 2.0, ART_CentredBaseline(cr, titleY), pal::goldLight, 1.5);
  if (!subtitle.empty()) {
    ART_UseFace(cr, FACE_SANS_BOLD, ART_FitSize(cr, FACE_SANS_BOLD, subtitle, 17, width - 40));
    ART_TextCentred(cr, subtitle, width / 2.0, ART_CentredBaseline(cr, height * 0.76), pal::cream);
  }
  return c.finish();
}

Picture ART_Emblem(int size) {
  Canvas c(size, size);
  cairo_t* cr = c.cr();
  // At size 100 the margin is 3 and each tile 47 wide. The column is i % 2 and the row i / 2, so
  // yellow, the last, starts at (50, 50).
  double pad = size * 0.03, half = (size - 2 * pad) / 2;
  const char* looks[4] = {"red", "blue", "green", "yellow"};
  for (int i = 0; i < 4; ++i)
    ART_DrawBlock(cr, looks[i], pad + (i % 2) * half, pad + (i / 2) * half, half);
  return c.finish();
}
