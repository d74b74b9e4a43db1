// One glyph through the dialog's own chain (RenderGlyphAt,
// ConvertToGrayscaleBitmap): its metrics in whole pixels,
// its coverage read back from the gray image, and the image itself, which
// the cell copies as the view does.
#ifndef GLYPHMERE_SHEET_RENDER_H
#define GLYPHMERE_SHEET_RENDER_H

#include <windows.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <vector>

namespace sheet {

// What the view places: all a glyph's cell needs but its pixels.
struct Extents {
  bool failed = false;  // CreateGlyphSlot gave no slot
  unsigned glyph = 0;   // the glyph index drawn (0: the font lacks it)
  int advance = 0;      // whole pixels
  int left = 0;         // bitmap_left
  int top = 0;          // bitmap_top, upward from the baseline
  int width = 0;
  int rows = 0;
};

// A rendered glyph. Coverage is 0..255 a pixel, width x rows, rows
// top-down; `image` is the gray image the view copies (null when there is
// none to draw), owned until the glyph goes.
class Glyph {
 public:
  Glyph() = default;
  ~Glyph();
  Glyph(Glyph&& other) noexcept;
  Glyph& operator=(Glyph&& other) noexcept;
  Glyph(const Glyph&) = delete;
  Glyph& operator=(const Glyph&) = delete;

  Extents extents;
  std::vector<uint8_t> coverage;
  HBITMAP image = nullptr;

  // Coverage at a bitmap column and row, 0 outside the bitmap.
  int At(int column, int row) const {
    if (column < 0 || row < 0 || column >= extents.width ||
        row >= extents.rows || coverage.empty())
      return 0;
    return coverage[static_cast<size_t>(row) * extents.width + column];
  }
};

// The extents only (no conversion): what the layout needs.
Extents RenderExtents(FT_Face face, int size, char16_t ch);
// The whole glyph, with its coverage and gray image.
Glyph RenderGlyph(FT_Face face, int size, char16_t ch);

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_RENDER_H
