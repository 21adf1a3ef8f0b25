/*
 * Supplies the drawing kit: colours, the canvas, fonts, text layout and the wooden panels built
 * from them. ART_LoadFaces has to succeed before text is drawn, and ART_FreeFaces comes last, once
 * the canvases are gone. Drawing works in layout units while a global scale enlarges the pixels
 * behind them; text is measured as if that scale were 1, so lines break and centre alike at every
 * scale. Canvas::finish ends a drawing by copying cairo's premultiplied pixels into a Picture with
 * plain RGBA bytes.
 */
#include "tools/mkdata/ArtKit.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>
#include <sstream>

// Takes 0xRRGGBB and gives each channel as 0 to 1, the range cairo expects: 0xd9 becomes 217 /
// 255, about 0.85.
Rgb ART_Hex(uint32_t rgb) {
  return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0};
}

namespace pal {
// These are set by function calls, so static initialisers in other source files cannot rely on
// them being ready.
const Rgb woodDark = ART_Hex(0x2a180c);
const Rgb wood = ART_Hex(0x4a2c17);
const Rgb woodLight = ART_Hex(0x6e4526);
const Rgb plate = ART_Hex(0x5a3921);
const Rgb plateEdge = ART_Hex(0x2e1c0f);
const Rgb gold = ART_Hex(0xd9a54a);
const Rgb goldLight = ART_Hex(0xf7d98f);
const Rgb goldDark = ART_Hex(0x8f6526);
const Rgb cream = ART_Hex(0xf6ead2);
const Rgb ink = ART_Hex(0x140a04);
const Rgb well = ART_Hex(0x1b100a);
}  // namespace pal

namespace {
// Indexed by Face, so the order must match that enum.
const char* const kFaceFiles[FACE_COUNT] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf",
                                            "DejaVuSerif-Bold.ttf", "DejaVuSansCondensed-Bold.ttf"};
FT_Library s_ft = nullptr;
// The cairo faces below are built on these and do not own them. Both sets have to live as long as
// text is drawn, and these are released after the cairo ones.
FT_Face s_ftFaces[FACE_COUNT] = {};
cairo_font_face_t* s_faces[FACE_COUNT] = {};
std::string s_fontDir;
// Read when a canvas is created and again by the text functions, so it should not change while a
// canvas is being drawn on.
int s_scale = 1;
// The measuring context is made on first need by ART_Measure, and only when the scale is not 1.
cairo_surface_t* s_measureSurface = nullptr;
cairo_t* s_measure = nullptr;

// Text from (x, baseline) added to the path as its outline, or painted with the source;
// on a larger canvas its glyphs stand where layout at scale 1 puts them.
void m_text(cairo_t* cr, const std::string& text, double x, double baseline, bool outline) {
  if (s_scale == 1) {
    cairo_move_to(cr, x, baseline);
    if (outline) cairo_text_path(cr, text.c_str());
    else cairo_show_text(cr, text.c_str());
    return;
  }
  int count = 0;
  cairo_glyph_t* glyphs = nullptr;
  // The glyph positions come from the unscaled font of the measuring context, but the drawing
  // below uses cr, whose own font is at full resolution. Passing a null glyph pointer makes cairo
  // allocate the array, which is why it is freed afterwards.
  cairo_scaled_font_text_to_glyphs(cairo_get_scaled_font(ART_Measure(cr)), x, baseline, text.c_str(),
                                   int(text.size()), &glyphs, &count, nullptr, nullptr, nullptr);
  if (outline) cairo_glyph_path(cr, glyphs, count);
  else cairo_show_glyphs(cr, glyphs, count);
  cairo_glyph_free(glyphs);
}
}  // namespace

// Values below 1 become 1. Canvases that already exist keep the scale they were created with.
void ART_SetScale(int scale) { s_scale = scale < 1 ? 1 : scale; }
int ART_GetScale() { return s_scale; }

// The surface has width * scale by height * scale pixels and starts out transparent. Its size
// reads m_scale and the context reads m_surface, so the class must declare these members in that
// order: C++ initialises by declaration, not by this list.
Canvas::Canvas(int width, int height)
    : m_w(width),
      m_h(height),
      m_scale(s_scale),
      m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width * m_scale, height * m_scale)),
      m_cr(cairo_create(m_surface)) {
  // With this transform the drawing code keeps using layout units at any scale.
  if (m_scale != 1) cairo_scale(m_cr, m_scale, m_scale);
}

Canvas::~Canvas() {
  cairo_destroy(m_cr);
  cairo_surface_destroy(m_surface);
}

// Returns the picture in real pixels, so a canvas of 100 x 40 at scale 2 gives 200 x 80. The
// surface is only read.
Picture Canvas::finish() {
  // Cairo may still hold back drawing; flushing makes the pixel memory current before it is read
  // directly.
  cairo_surface_flush(m_surface);
  Picture p;
  p.width = m_w * m_scale;
  p.height = m_h * m_scale;
  p.rgba.resize(size_t(p.width) * p.height * 4);
  const unsigned char* data = cairo_image_surface_get_data(m_surface);
  int stride = cairo_image_surface_get_stride(m_surface);
  for (int y = 0; y < p.height; ++y) {
    // Rows are found through the stride, which may be longer than the visible width. A pixel is a
    // native 32-bit word with alpha on top, so shifts work whatever the byte order.
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
    for (int x = 0; x < p.width; ++x) {
      uint32_t v = row[x];
      unsigned a = v >> 24;
      unsigned r = (v >> 16) & 0xff, g = (v >> 8) & 0xff, b = v & 0xff;
      if (a != 0 && a != 255) {  // cairo stores premultiplied colour
        // Dividing by alpha undoes the premultiplication, and a / 2 rounds to nearest: a stored 64
        // at alpha 128 gives (16320 + 64) / 128 = 128. Alpha 0 would divide by zero and 255
        // changes nothing, so both skip this.
        r = (r * 255 + a / 2) / a;
        g = (g * 255 + a / 2) / a;
        b = (b * 255 + a / 2) / a;
      }
      uint8_t* out = &p.rgba[(size_t(y) * p.width + x) * 4];
      out[0] = uint8_t(r > 255 ? 255 : r);
      out[1] = uint8_t(g > 255 ? 255 : g);
      out[2] = uint8_t(b > 255 ? 255 : b);
      out[3] = uint8_t(a);
    }
  }
  return p;
}

// Copies the picture into a temporary cairo surface and paints it stretched to w x h. The picture
// must not be empty, because the scale divides by its width and height.
void Canvas::drawPicture(const Picture& p, double x, double y, double w, double h) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, p.width, p.height);
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int yy = 0; yy < p.height; ++yy) {
    uint32_t* row = reinterpret_cast<uint32_t*>(data + size_t(yy) * stride);
    for (int xx = 0; xx < p.width; ++xx) {
      const uint8_t* in = &p.rgba[(size_t(yy) * p.width + xx) * 4];
      unsigned a = in[3];
      // The reverse of finish(): cairo wants colour multiplied by alpha, here rounded down, so 128
      // at alpha 128 is stored as 64.
      row[xx] = (a << 24) | ((in[0] * a / 255) << 16) | ((in[1] * a / 255) << 8) | (in[2] * a / 255);
    }
  }
  // Tells cairo that the pixels were changed behind its back; otherwise it could paint from an
  // older copy.
  cairo_surface_mark_dirty(s);
  cairo_save(m_cr);
  cairo_translate(m_cr, x, y);
  // Moving comes before scaling so that x and y stay in the caller's units. The save and restore
  // around this keep both from affecting later drawing.
  cairo_scale(m_cr, w / p.width, h / p.height);
  cairo_set_source_surface(m_cr, s, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(m_cr), CAIRO_FILTER_GOOD);
  cairo_paint(m_cr);
  cairo_restore(m_cr);
  cairo_surface_destroy(s);
}

// Stops at the first font that fails and returns false. Faces opened up to then stay in the
// arrays, and ART_FreeFaces can release such a partial set because it checks each pointer.
bool ART_LoadFaces(const std::string& fontDir) {
  s_fontDir = fontDir;
  if (FT_Init_FreeType(&s_ft) != 0) return false;
  for (int i = 0; i < FACE_COUNT; ++i) {
    std::string path = ART_FacePath(Face(i));
    if (FT_New_Face(s_ft, path.c_str(), 0, &s_ftFaces[i]) != 0) {
      std::fprintf(stderr, "mkdata: cannot open font %s\n", path.c_str());
      return false;
    }
    s_faces[i] = cairo_ft_font_face_create_for_ft_face(s_ftFaces[i], 0);
  }
  return true;
}

// The order matters: the measuring context may hold a font face, cairo's faces use the FreeType
// ones, and those belong to the library.
void ART_FreeFaces() {
  if (s_measure) cairo_destroy(s_measure);
  if (s_measureSurface) cairo_surface_destroy(s_measureSurface);
  s_measure = nullptr;
  s_measureSurface = nullptr;
  for (int i = 0; i < FACE_COUNT; ++i) {
    if (s_faces[i]) cairo_font_face_destroy(s_faces[i]);
    s_faces[i] = nullptr;
  }
  // Cairo's caches can keep fonts alive after the last visible reference, so they are emptied
  // before the FreeType faces go. This call requires that no other cairo objects remain, hence no
  // canvas may still exist.
  cairo_debug_reset_static_data();
  for (int i = 0; i < FACE_COUNT; ++i) {
    if (s_ftFaces[i]) FT_Done_Face(s_ftFaces[i]);
    s_ftFaces[i] = nullptr;
  }
  if (s_ft) FT_Done_FreeType(s_ft);
  s_ft = nullptr;
}

std::string ART_FacePath(Face f) { return s_fontDir + "/" + kFaceFiles[f]; }

void ART_SetColour(cairo_t* cr, Rgb c, double alpha) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

// Only adds to the path; filling or stroking is left to the caller. The arcs run clockwise from
// the top right and cairo joins them with straight sides. The radius should not exceed half the
// width or height, or the corners would overlap.
void ART_RoundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Starts afresh so that no line is drawn from an earlier current point to the first arc.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// Sets the source for the next fill or stroke. Above y0 and below y1 the end colours simply
// continue, so the range need not match the shape exactly.
void ART_VerticalGradient(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom, double alpha) {
  cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgba(g, 0, top.r, top.g, top.b, alpha);
  cairo_pattern_add_color_stop_rgba(g, 1, bottom.r, bottom.g, bottom.b, alpha);
  cairo_set_source(cr, g);
  // The context keeps its own reference, so the pattern lives on until the source is replaced.
  cairo_pattern_destroy(g);
}

// Needs the faces loaded. Grey antialiasing keeps coloured fringes out of the pictures, which
// subpixel smoothing would bake in.
void ART_UseFace(cairo_t* cr, Face f, double size) {
  cairo_set_font_face(cr, s_faces[f]);
  cairo_set_font_size(cr, size);
  cairo_font_options_t* o = cairo_font_options_create();
  cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_SLIGHT);
  cairo_set_font_options(cr, o);
  cairo_font_options_destroy(o);
}

// Returns a context with cr's font but without its scale: cr itself at scale 1, otherwise one
// shared context whose font is overwritten by the next call. The caller must not destroy it.
cairo_t* ART_Measure(cairo_t* cr) {
  if (s_scale == 1) return cr;
  if (!s_measure) {
    s_measureSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    s_measure = cairo_create(s_measureSurface);
  }
  // Hinting rounds advances to device pixels: measured on a scaled canvas they would drift.
  cairo_set_font_face(s_measure, cairo_get_font_face(cr));
  cairo_matrix_t m;
  cairo_get_font_matrix(cr, &m);
  cairo_set_font_matrix(s_measure, &m);
  cairo_font_options_t* o = cairo_font_options_create();
  cairo_get_font_options(cr, o);
  cairo_set_font_options(s_measure, o);
  cairo_font_options_destroy(o);
  return s_measure;
}

double ART_TextWidth(cairo_t* cr, const std::string& text) {
  cairo_text_extents_t e;
  cairo_text_extents(ART_Measure(cr), text.c_str(), &e);
  // The advance is the distance to where the next text would start, so it counts trailing spaces,
  // unlike the width of the ink.
  return e.x_advance;
}

void ART_TextPath(cairo_t* cr, const std::string& text, double x, double baseline) {
  m_text(cr, text, x, baseline, true);
}

// A positive shadow puts a dark outline behind the letters, stroked first so the letters cover its
// inner half. A shadow of 1 gives a stroke of 3, of which 1.5 shows around the edges; 0 leaves the
// outline out.
void ART_TextAt(cairo_t* cr, const std::string& text, double x, double baseline, Rgb colour,
                double shadow) {
  if (shadow > 0) {
    ART_TextPath(cr, text, x, baseline);
    ART_SetColour(cr, pal::ink, 0.85);
    cairo_set_line_width(cr, 2.0 * shadow + 1.0);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
  }
  ART_SetColour(cr, colour);
  m_text(cr, text, x, baseline, false);
}

void ART_TextCentred(cairo_t* cr, const std::string& text, double cx, double baseline, Rgb colour,
                     double shadow) {
  // The left edge is rounded to a whole layout unit, so the text may sit up to half a unit off the
  // exact centre.
  ART_TextAt(cr, text, std::round(cx - ART_TextWidth(cr, text) / 2), baseline, colour, shadow);
}

// Finds the baseline that centres capitals on y. The bearing of "H" is negative, because its top
// lies above the baseline, so a capital 14 high at y 20 gives 27. A fixed letter keeps lines level
// whether or not they contain descenders.
double ART_CentredBaseline(cairo_t* cr, double y) {
  cairo_text_extents_t e;
  cairo_text_extents(ART_Measure(cr), "H", &e);
  return std::round(y - e.y_bearing / 2);
}

// Tries sizes downward in steps of 0.5 until the text fits. It gives up at 6, where the text may
// still be too wide, and a starting size of 6 or less comes back untested. The context is left at
// the last size tried, so callers set the returned one themselves.
double ART_FitSize(cairo_t* cr, Face f, const std::string& text, double size, double maxWidth) {
  for (; size > 6; size -= 0.5) {
    ART_UseFace(cr, f, size);
    if (ART_TextWidth(cr, text) <= maxWidth) break;
  }
  return size;
}

// Fills each line with as many words as fit in the current font. Runs of spaces and line breaks
// count as one space, and an empty text gives no lines.
std::vector<std::string> ART_Wrap(cairo_t* cr, const std::string& text, double maxWidth) {
  std::vector<std::string> lines;
  std::istringstream words(text);
  std::string word, line;
  while (words >> word) {
    std::string candidate = line.empty() ? word : line + " " + word;
    // A word wider than the limit still gets a line of its own and overflows it; without the test
    // for an empty line, a blank line would be added first.
    if (!line.empty() && ART_TextWidth(cr, candidate) > maxWidth) {
      lines.push_back(line);
      line = word;
    } else {
      line = candidate;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Builds a panel from the edge inward: dark border, wood gradient, grain, then a bright and a
// dimmer gold line.
void ART_Frame(Canvas& c, double radius) {
  cairo_t* cr = c.cr();
  double w = c.width(), h = c.height();
  ART_RoundRect(cr, 0, 0, w, h, radius);
  ART_SetColour(cr, pal::ink);
  cairo_fill(cr);
  ART_RoundRect(cr, 2, 2, w - 4, h - 4, radius - 2);
  ART_VerticalGradient(cr, 0, h, pal::woodLight, pal::woodDark);
  cairo_fill_preserve(cr);
  // faint grain so large surfaces do not look flat
  cairo_save(cr);
  // The clip takes over the path kept by the fill above and holds the grain inside the rounded
  // wood. Only the restore below lifts it again, so the gold lines must come after that.
  cairo_clip(cr);
  // Seeding from the size makes the grain repeatable: the same width and height give the same
  // picture on every run.
  unsigned seed = unsigned(w * 131 + h * 17);
  for (int i = 0; i < int(h / 3); ++i) {
    seed = seed * 1103515245u + 12345u;
    // The low bits of such a generator repeat quickly, so they are shifted away. The remainder
    // cannot divide by zero, since the loop does not run at all for heights under 3.
    double y = (seed >> 8) % unsigned(h);
    seed = seed * 1103515245u + 12345u;
    double a = 0.03 + ((seed >> 8) % 100) / 2500.0;
    cairo_move_to(cr, 0, y);
    cairo_curve_to(cr, w * 0.3, y + 2, w * 0.6, y - 2, w, y + 1);
    ART_SetColour(cr, (i & 1) ? pal::ink : pal::goldLight, a);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
  // Strokes run along the middle of their path: this line covers 3.5 to 5.5 from the edge and the
  // next one 8 to 9.
  ART_RoundRect(cr, 4.5, 4.5, w - 9, h - 9, radius - 4);
  ART_SetColour(cr, pal::gold);
  cairo_set_line_width(cr, 2.0);
  cairo_stroke(cr);
  ART_RoundRect(cr, 8.5, 8.5, w - 17, h - 17, radius - 7 > 2 ? radius - 7 : 2);
  ART_SetColour(cr, pal::goldDark, 0.8);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
}

void ART_Plate(cairo_t* cr, double x, double y, double w, double h) {
  ART_RoundRect(cr, x, y, w, h, 8);
  ART_SetColour(cr, pal::plateEdge);
  cairo_fill(cr);
  ART_RoundRect(cr, x + 2, y + 2, w - 4, h - 4, 6);
  ART_SetColour(cr, pal::plate);
  cairo_fill(cr);
  // light lower edge gives the inset look
  cairo_move_to(cr, x + 8, y + h - 2.5);
  cairo_line_to(cr, x + w - 8, y + h - 2.5);
  ART_SetColour(cr, pal::goldLight, 0.25);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
}

// A sunken area: a gold rim of 1.5 around a fill that is darkest at the top, as if shaded by the
// upper edge.
void ART_Well(cairo_t* cr, double x, double y, double w, double h) {
  ART_RoundRect(cr, x, y, w, h, 6);
  ART_SetColour(cr, pal::goldDark);
  cairo_fill(cr);
  ART_RoundRect(cr, x + 1.5, y + 1.5, w - 3, h - 3, 5);
  ART_VerticalGradient(cr, y, y + h, ART_Hex(0x0d0703), pal::well);
  cairo_fill(cr);
}

void ART_Ornament(cairo_t* cr, double cx, double y, double halfWidth) {
  cairo_pattern_t* g = cairo_pattern_create_linear(cx - halfWidth, 0, cx + halfWidth, 0);
  cairo_pattern_add_color_stop_rgba(g, 0, pal::gold.r, pal::gold.g, pal::gold.b, 0);
  cairo_pattern_add_color_stop_rgba(g, 0.5, pal::goldLight.r, pal::goldLight.g, pal::goldLight.b, 1);
  cairo_pattern_add_color_stop_rgba(g, 1, pal::gold.r, pal::gold.g, pal::gold.b, 0);
  cairo_set_source(cr, g);
  cairo_rectangle(cr, cx - halfWidth, y, 2 * halfWidth, 2);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  cairo_move_to(cr, cx, y - 4);
  cairo_line_to(cr, cx + 5, y + 1);
  cairo_line_to(cr, cx, y + 6);
  cairo_line_to(cr, cx - 5, y + 1);
  cairo_close_path(cr);
  ART_SetColour(cr, pal::goldLight);
  cairo_fill(cr);
}
