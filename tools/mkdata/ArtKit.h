// Drawing kit shared by every picture of the game: one palette, one set of
// typefaces and the few shapes the whole interface is built from.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

// A finished picture: straight (not premultiplied) RGBA, row after row.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

struct Rgb {
  double r, g, b;
};

// 0xRRGGBB to cairo's 0..1 components.
Rgb ART_Hex(uint32_t rgb);

namespace pal {
extern const Rgb woodDark, wood, woodLight, plate, plateEdge, gold, goldLight, goldDark, cream, ink,
    well;
}

// The condensed face is the game font's: the game's fixed text cells are narrow.
enum Face { FACE_SANS, FACE_SANS_BOLD, FACE_SERIF_BOLD, FACE_SANS_CONDENSED_BOLD, FACE_COUNT };

// Pictures are drawn at 1, 2 or 3 texels per pixel of their size: a canvas made
// while the scale is n holds n × n texels for each unit its drawing uses.
void ART_SetScale(int scale);
int ART_GetScale();

// A canvas of a given size; finish() turns it into a Picture (of the size × the scale).
class Canvas {
 public:
  Canvas(int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  cairo_t* cr() const { return m_cr; }
  int width() const { return m_w; }
  int height() const { return m_h; }
  Picture finish();
  // Paints another picture at (x, y), scaled to (w, h).
  void drawPicture(const Picture& p, double x, double y, double w, double h);

 private:
  int m_w, m_h;
  int m_scale;
  cairo_surface_t* m_surface;
  cairo_t* m_cr;
};

// Typefaces come from the font folder given at start (DejaVu).
bool ART_LoadFaces(const std::string& fontDir);
void ART_FreeFaces();
std::string ART_FacePath(Face f);

void ART_SetColour(cairo_t* cr, Rgb c, double alpha = 1.0);
void ART_RoundRect(cairo_t* cr, double x, double y, double w, double h, double r);
void ART_VerticalGradient(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom, double alpha = 1.0);
// Sets face and size on the context.
void ART_UseFace(cairo_t* cr, Face f, double size);
// Text is measured and laid out as at scale 1 whatever the canvas's scale, so
// the larger pictures break, fit and place every word where the 1× one does.
// The context to measure the current face of cr in.
cairo_t* ART_Measure(cairo_t* cr);
double ART_TextWidth(cairo_t* cr, const std::string& text);
// Adds the outline of text with its baseline starting at (x, baseline) to the path.
void ART_TextPath(cairo_t* cr, const std::string& text, double x, double baseline);
// Draws one line centred on (cx, baseline) with a soft dark edge for contrast.
void ART_TextCentred(cairo_t* cr, const std::string& text, double cx, double baseline, Rgb colour,
                     double shadow = 1.0);
void ART_TextAt(cairo_t* cr, const std::string& text, double x, double baseline, Rgb colour,
                double shadow = 1.0);
// Baseline that centres capital letters of the current face on the line y.
double ART_CentredBaseline(cairo_t* cr, double y);
// Largest size (not above 'size') at which 'text' fits into 'maxWidth'.
double ART_FitSize(cairo_t* cr, Face f, const std::string& text, double size, double maxWidth);
// Breaks text into lines no wider than maxWidth with the current face.
std::vector<std::string> ART_Wrap(cairo_t* cr, const std::string& text, double maxWidth);

// The wooden dialog body with its gold trim, filling the whole canvas.
void ART_Frame(Canvas& c, double radius = 14);
// A flat inset brown plate, filling (x, y, w, h).
void ART_Plate(cairo_t* cr, double x, double y, double w, double h);
// Dark recessed well for numbers and typed text.
void ART_Well(cairo_t* cr, double x, double y, double w, double h);
// A small gold ornament line centred at (cx, y).
void ART_Ornament(cairo_t* cr, double cx, double y, double halfWidth);
