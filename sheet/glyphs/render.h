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
  bool failed = false;     // the glyph could not be loaded or rendered
  bool oversized = false;  // loaded, beyond GlyphBound, and not rendered
  unsigned glyph = 0;      // the glyph index (0: the font lacks it)
  int advance = 0;         // whole pixels
  int left = 0;            // bitmap_left
  int top = 0;             // bitmap_top, upward from the baseline
  int width = 0;
  int rows = 0;
  // Rendered, so that there is a glyph to draw and measure.
  bool Drawn() const { return !failed && !oversized; }
};

// How far from its pen origin a glyph of `size` pixels may reach before it
// is taken for a damaged font's and left unrendered. A real font's widest
// glyphs (wide ligatures) reach 8 em to the right, its marks at most 1.6 em
// to the left, and its tallest glyphs (marks stacked with their offsets)
// 2.5 em above or below the baseline; so the box and the advance must lie
// within 4 em to the left, 10 em to the right and 4 em up or down, each
// with kBoundSlack pixels for what hinting adds at small sizes. A damaged
// glyph can be thousands of em wide: rendered, its bitmap alone would take
// gigabytes, and the sheet's cells would be made as large.
constexpr int kBoundEmsLeft = 4;
constexpr int kBoundEmsRight = 10;
constexpr int kBoundEmsUpDown = 4;
constexpr int kBoundSlack = 8;
// True when a glyph placed at its pen origin with its bitmap box from
// (left, top) (top upward) of width x rows and this advance lies within the
// bound of `size`.
bool WithinBound(int size, long left, long top, long width, long rows,
                 long advance);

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

// How FreeType hints and renders the glyphs: `native` is the view's own
// (FT_LOAD_DEFAULT, 256 levels), the others what a user may ask for to see
// a font under another hinter; `mono` renders one bit a pixel, converted as
// the engine converts a 1-bit strike.
enum class Hinting { kNative, kNone, kLight, kMono, kAuto };
constexpr int kHintings = 5;
extern const char* const kHintingNames[kHintings];

struct RenderingMode {
  FT_Int32 load_flags = FT_LOAD_DEFAULT;
  FT_Render_Mode render_mode = FT_RENDER_MODE_NORMAL;
};
RenderingMode ModeOf(Hinting hinting);

// The whole glyph, with its coverage and gray image.
Glyph RenderGlyph(FT_Face face, int size, char16_t ch,
                  const RenderingMode& mode = RenderingMode());
// The same for a glyph index, as shaping gives one: the size set, the glyph
// loaded, bounded and rendered.
Glyph RenderGlyphIndex(FT_Face face, int size, unsigned index,
                       const RenderingMode& mode);

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_RENDER_H
