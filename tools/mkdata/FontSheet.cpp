#include "tools/mkdata/FontSheet.h"

#include <cmath>

namespace {

const int kCell = 32;
const double kRim = 1.5;  // dark edge around each glyph, in pixels

// Latin-1 code points: printable ASCII and the printable upper half.
bool m_printable(int code) { return (code >= 32 && code <= 126) || (code >= 160 && code <= 254); }

std::string m_utf8(int code) {
  std::string s;
  if (code < 0x80) {
    s += char(code);
  } else {
    s += char(0xC0 | (code >> 6));
    s += char(0x80 | (code & 0x3F));
  }
  return s;
}

}  // namespace

bool FNT_Render(Face face, double pixelSize, FontSheet& out, std::string& error, int maxWidth) {
  Canvas c(kCell * 16, kCell * 16);
  cairo_t* cr = c.cr();
  ART_UseFace(cr, face, pixelSize);
  // Widths and places come from scale 1: the larger sheets share the 1× metrics.
  cairo_t* measure = ART_Measure(cr);
  cairo_matrix_t canvasMatrix;
  cairo_get_matrix(cr, &canvasMatrix);
  cairo_font_extents_t fe;
  cairo_font_extents(measure, &fe);
  // Put the middle of the capitals on the middle of the cell.
  cairo_text_extents_t caps;
  cairo_text_extents(measure, "H", &caps);
  double baseline = std::round(kCell / 2.0 - caps.y_bearing / 2.0);
  if (baseline + fe.descent + kRim > kCell + 0.5 || baseline - fe.ascent - kRim < -2) {
    error = "font size " + std::to_string(pixelSize) + " does not fit 32-pixel cells";
    return false;
  }
  out.widths.fill(0);
  for (int code = 0; code < 255; ++code) {
    if (!m_printable(code)) continue;
    std::string text = m_utf8(code);
    cairo_text_extents_t e;
    cairo_text_extents(measure, text.c_str(), &e);
    // the advance already holds the side bearings; one pixel more keeps the
    // dark rims of neighbours from running together
    int width = int(std::lround(e.x_advance)) + 1;
    double squeeze = 1.0;
    if (width > maxWidth && e.x_advance > 0) {
      squeeze = (maxWidth - 1) / e.x_advance;
      width = maxWidth;
    }
    if (width > kCell) {
      error = "glyph " + std::to_string(code) + " is " + std::to_string(width) + " pixels wide";
      return false;
    }
    out.widths[code] = uint8_t(width);
    if (code == ' ') continue;
    // the game places the glyph box at trunc((32 - width) / 2) in its cell
    double boxLeft = (kCell - width) / 2;
    double x = (code % 16) * kCell + boxLeft + 0.5;
    double y = (code / 16) * kCell + baseline;
    cairo_save(cr);
    cairo_rectangle(cr, (code % 16) * kCell, (code / 16) * kCell, kCell, kCell);
    cairo_clip(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, squeeze, 1.0);
    cairo_move_to(cr, 0, 0);
    cairo_text_path(cr, text.c_str());
    cairo_set_matrix(cr, &canvasMatrix);
    ART_SetColour(cr, ART_Hex(0x000000), 0.9);
    cairo_set_line_width(cr, 2 * kRim + 0.5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    ART_SetColour(cr, ART_Hex(0xffffff));
    cairo_fill(cr);
    cairo_restore(cr);
  }
  out.sheet = c.finish();
  return true;
}
