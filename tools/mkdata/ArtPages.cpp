/*
 * Lays out a text page in two passes: the markup is first parsed into a flat list of items, then
 * these are drawn from top to bottom on one canvas. The vertical position y is the only layout
 * state. It starts near the top edge, and each item draws at y and moves it down by the height it
 * took. Whether the text fits is known only once everything is drawn, so the height is checked at
 * the end, and the caller's picture is assigned only on success.
 */
#include "tools/mkdata/ArtPages.h"

#include "tools/mkdata/ArtBlocks.h"

#include <cmath>
#include <sstream>
#include <vector>

namespace {

const double kBody = 15;
const double kLine = 20;
const double kMargin = 14;

// A blank line gives the kind 'G', a small gap. The second string is used only by 'I' (the text
// beside the blocks) and 'K' (the meaning of the key).
struct Item {
  char kind;  // 'T' title, 'H' heading, 'P' paragraph, 'B' bullet, 'I' icon, 'K' key
  std::string a, b;
};

std::string m_trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Goes line by line; inParagraph tells whether a plain line continues the item before it. It is
// set after a paragraph, bullet or icon item and cleared by a title, heading, key or blank line,
// after which a plain line starts a new paragraph.
std::vector<Item> m_parse(const std::string& markup) {
  std::vector<Item> items;
  std::stringstream ss(markup);
  std::string raw;
  bool inParagraph = false;
  while (std::getline(ss, raw)) {
    std::string line = m_trim(raw);
    if (line.empty()) {
      inParagraph = false;
      items.push_back({'G', "", ""});
      continue;
    }
    // Must be tested before the single '=', which would also match and leave the second '=' in a
    // title.
    if (line.rfind("==", 0) == 0) {
      items.push_back({'H', m_trim(line.substr(2)), ""});
      inParagraph = false;
    } else if (line[0] == '=') {
      items.push_back({'T', m_trim(line.substr(1)), ""});
      inParagraph = false;
    } else if (line[0] == '@') {
      size_t sp = line.find(' ');
      // Without a blank, sp is npos and sp - 1 is still a huge count, so substr takes the whole
      // rest as looks.
      items.push_back(
          {'I', line.substr(1, sp - 1), sp == std::string::npos ? "" : m_trim(line.substr(sp))});
      inParagraph = true;
    } else if (line[0] == '>') {
      size_t bar = line.find('|');
      items.push_back({'K', m_trim(line.substr(1, bar - 1)),
                       bar == std::string::npos ? "" : m_trim(line.substr(bar + 1))});
      inParagraph = false;
    } else if (line[0] == '-' && line.size() > 1 && line[1] == ' ') {
      items.push_back({'B', m_trim(line.substr(1)), ""});
      inParagraph = true;
    } else if (inParagraph && !items.empty()) {
      // Icon items carry their running text in b, the others in a.
      Item& last = items.back();
      (last.kind == 'I' ? last.b : last.a) += " " + line;
    } else {
      items.push_back({'P', line, ""});
      inParagraph = true;
    }
  }
  return items;
}

// Leaves y below the last line, so callers read the height of the text from it; no lines leave it
// unchanged.
void m_lines(cairo_t* cr, const std::vector<std::string>& lines, double x, double& y) {
  for (const std::string& l : lines) {
    ART_TextAt(cr, l, x, y + kBody, pal::cream, 0.6);
    y += kLine;
  }
}

}  // namespace

bool ART_Page(int width, int height, const std::string& markup, const std::string& footer,
              Picture& out, std::string& error) {
  Canvas c(width, height);
  cairo_t* cr = c.cr();
  ART_SetColour(cr, pal::plate);
  cairo_paint(cr);
  const double textW = width - 2 * kMargin;
  double y = 8;
  for (const Item& it : m_parse(markup)) {
    switch (it.kind) {
      case 'G':
        y += 6;
        break;
      case 'T': {
        ART_UseFace(cr, FACE_SERIF_BOLD, ART_FitSize(cr, FACE_SERIF_BOLD, it.a, 24, textW));
        ART_TextCentred(cr, it.a, width / 2.0, y + 24, pal::goldLight, 1.2);
        ART_Ornament(cr, width / 2.0, y + 34, width * 0.3);
        y += 46;
        break;
      }
      case 'H':
        ART_UseFace(cr, FACE_SANS_BOLD, 16.5);
        ART_TextAt(cr, it.a, kMargin, y + 17, pal::goldLight, 0.8);
        y += 24;
        break;
      case 'P':
        ART_UseFace(cr, FACE_SANS, kBody);
        m_lines(cr, ART_Wrap(cr, it.a, textW), kMargin, y);
        break;
      case 'B': {
        ART_UseFace(cr, FACE_SANS, kBody);
        cairo_arc(cr, kMargin + 5, y + kBody - 5, 3, 0, 2 * M_PI);
        ART_SetColour(cr, pal::gold);
        cairo_fill(cr);
        m_lines(cr, ART_Wrap(cr, it.a, textW - 18), kMargin + 18, y);
        break;
      }
      case 'I': {
        // one or more block pictures (looks separated by commas), text beside them
        const double icon = 40;
        std::vector<std::string> looks;
        std::stringstream list(it.a);
        std::string look;
        while (std::getline(list, look, ',')) {
          if (!ART_IsBlockLook(look)) {
            error = "unknown block look \"" + look + "\" on a page";
            return false;
          }
          looks.push_back(look);
        }
        double top = y + 2;
        for (size_t k = 0; k < looks.size(); ++k)
          ART_DrawBlock(cr, looks[k], kMargin + k * (icon + 4), top, icon);
        double tx = kMargin + looks.size() * (icon + 4) + 8;
        ART_UseFace(cr, FACE_SANS, kBody);
        std::vector<std::string> lines = ART_Wrap(cr, it.b, width - kMargin - tx);
        // Centres short text on the icon: one line is 20 high, so it starts at y + 10 + 2. Three
        // lines need 60, more than 40, and start at y + 2, and the text then decides the item's
        // height.
        double ty = y + std::max(0.0, (icon - lines.size() * kLine) / 2) + 2;
        m_lines(cr, lines, tx, ty);
        y = std::max(ty, top + icon) + 6;
        break;
      }
      case 'K': {
        ART_UseFace(cr, FACE_SANS_BOLD, 14);
        double kw = std::max(ART_TextWidth(cr, it.a) + 16, 44.0);
        const double keyCol = 120;
        ART_RoundRect(cr, kMargin, y + 1, kw, 24, 5);
        ART_VerticalGradient(cr, y, y + 25, pal::goldLight, pal::gold);
        cairo_fill(cr);
        ART_UseFace(cr, FACE_SANS_BOLD, 14);
        ART_TextCentred(cr, it.a, kMargin + kw / 2, y + 18, pal::ink, 0);
        ART_UseFace(cr, FACE_SANS, kBody);
        double ty = y + 2;
        // Meanings line up at 120 past the margin unless the key box is wider than 110; a box of
        // 130 pushes its text to 140.
        double tx = kMargin + std::max(keyCol, kw + 10);
        m_lines(cr, ART_Wrap(cr, it.b, width - kMargin - tx), tx, ty);
        y = std::max(ty, y + 28) + 2;
        break;
      }
    }
  }
  // A footer reserves 26 pixels instead of 4. On a page 400 high with a footer, y = 380 is 6
  // pixels too far.
  double limit = footer.empty() ? height - 4 : height - 26;
  if (y > limit) {
    error = "page text runs " + std::to_string(int(y - limit)) + " pixels past the page";
    return false;
  }
  if (!footer.empty()) {
    ART_UseFace(cr, FACE_SANS_BOLD, 13);
    ART_TextCentred(cr, footer, width / 2.0, height - 9, pal::gold, 0.6);
  }
  out = c.finish();
  return true;
}
