/*
 * Builds a whole icon file in memory. ICO_Write checks the pictures and turns each into a bitmap
 * through m_bitmap, then writes the header, one directory entry per picture and the bitmaps in
 * that same order. The put helpers store the low byte first, as the format requires. out is
 * replaced only on success, so a failure leaves it as it was.
 */
#include "tools/mkdata/IcoWriter.h"

namespace {

void m_put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}

void m_put32(std::vector<uint8_t>& b, uint32_t v) {
  m_put16(b, v & 0xffff);
  m_put16(b, v >> 16);
}

std::vector<uint8_t> m_bitmap(const Picture& p) {
  std::vector<uint8_t> b;
  const int n = p.width;
  m_put32(b, 40);  // BITMAPINFOHEADER
  m_put32(b, uint32_t(n));
  m_put32(b, uint32_t(n * 2));  // colour rows and mask rows
  m_put16(b, 1);
  m_put16(b, 32);
  m_put32(b, 0);
  m_put32(b, 0);
  m_put32(b, 0);
  m_put32(b, 0);
  m_put32(b, 0);
  m_put32(b, 0);
  for (int y = n - 1; y >= 0; --y) {  // bottom row first
    for (int x = 0; x < n; ++x) {
      const uint8_t* px = &p.rgba[(size_t(y) * n + x) * 4];
      b.push_back(px[2]);
      b.push_back(px[1]);
      b.push_back(px[0]);
      b.push_back(px[3]);
    }
  }
  // Mask rows are padded to whole 32-bit words: 48 pixels give (79 / 32) * 4 = 8 bytes.
  const int maskRow = ((n + 31) / 32) * 4;
  for (int y = n - 1; y >= 0; --y) {
    // A set bit marks a fully transparent pixel, and the leftmost pixel takes the highest bit of
    // its byte.
    std::vector<uint8_t> row(size_t(maskRow), 0);
    for (int x = 0; x < n; ++x)
      if (p.rgba[(size_t(y) * n + x) * 4 + 3] == 0) row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

}  // namespace

bool ICO_Write(const std::vector<Picture>& images, std::vector<uint8_t>& out, std::string& error) {
  if (images.empty() || images.size() > 0xffff) {
    error = "an icon needs at least one image";
    return false;
  }
  std::vector<std::vector<uint8_t>> bitmaps;
  for (const Picture& p : images) {
    if (p.width != p.height || p.width < 1 || p.width > 256 ||
        p.rgba.size() != size_t(p.width) * p.height * 4) {
      error = "icon images must be square, 1 … 256 pixels";
      return false;
    }
    bitmaps.push_back(m_bitmap(p));
  }
  std::vector<uint8_t> b;
  m_put16(b, 0);
  m_put16(b, 1);  // icon
  m_put16(b, uint16_t(images.size()));
  // Bitmaps start after the 6-byte header and the 16-byte entries, so with three images the first
  // lies at 54.
  uint32_t offset = uint32_t(6 + 16 * images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    int n = images[i].width;
    // The size fields are one byte each, so 256 is stored as 0.
    b.push_back(uint8_t(n == 256 ? 0 : n));
    b.push_back(uint8_t(n == 256 ? 0 : n));
    b.push_back(0);
    b.push_back(0);
    m_put16(b, 1);
    m_put16(b, 32);
    m_put32(b, uint32_t(bitmaps[i].size()));
    m_put32(b, offset);
    offset += uint32_t(bitmaps[i].size());
  }
  for (const std::vector<uint8_t>& bm : bitmaps) b.insert(b.end(), bm.begin(), bm.end());
  out.swap(b);
  return true;
}
