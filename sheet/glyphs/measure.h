// The differences of a glyph from the reference source's glyph of the same
// size, weight and character, and the status that names them.
#ifndef GLYPHMERE_SHEET_MEASURE_H
#define GLYPHMERE_SHEET_MEASURE_H

#include <cstdint>
#include <string>
#include <vector>

#include "sheet/glyphs/render.h"

namespace sheet {

// Ink is coverage of this much or more: in iou and in the overlays.
constexpr int kInk = 128;

// A bitmap placed with its pen origin at (0, 0), y downward: column c and
// row r lie at (left + c, -top + r). Right and bottom exclusive; empty for
// a glyph not drawn (failed or oversized).
struct PlacedRect {
  int left, top, right, bottom;
  bool Empty() const { return left >= right || top >= bottom; }
};
PlacedRect Placed(const Extents& e);
// The union of two placed bitmaps; an empty one (a failed glyph's too) adds
// nothing.
PlacedRect Union(const PlacedRect& a, const PlacedRect& b);

enum class Status {
  kReference,
  kFailed,
  kOversized,
  kMissing,
  kSame,
  kShifted,
  kDiffers
};
const char* StatusName(Status status);

// Both glyphs placed with their pen origins at one point, compared over the
// union of their bitmaps (coverage 0 outside a bitmap). Sums are kept whole:
// diff_sum is `sum` / 255, ink `ink` / 255, iou `both` / `either`.
struct Difference {
  uint32_t pixels = 0;  // pixels of different coverage
  uint64_t sum = 0;     // sum of |a - b|
  uint32_t both = 0;    // pixels inked (coverage >= kInk) in both
  uint32_t either = 0;  // pixels inked in at least one
};
Difference Compare(const Glyph& a, const Glyph& b);

// A glyph's row of the table.
struct Measured {
  Extents extents;
  uint64_t ink = 0;  // sum of the coverage
  Status status = Status::kDiffers;
  bool has_difference = false;  // false: the difference fields are empty
  Difference difference;
  double DiffSum() const { return difference.sum / 255.0; }
  double Iou() const {
    return difference.either == 0
               ? 1.0
               : static_cast<double>(difference.both) / difference.either;
  }
};

// `glyph` of a source measured against `reference` (the same glyph when
// `is_reference`).
Measured Measure(const Glyph& glyph, const Glyph& reference, bool is_reference);

// A glyph's place in the table's nesting: size group, band (weight),
// character, source.
struct GlyphKey {
  int group = 0, band = 0, character = 0, source = 0;
};

// The nesting [size group][band][character][source] laid out flat, the
// table's own order, and back. A cell is one character at one size and
// weight: every source's glyph, `sources` in a row.
struct GlyphGrid {
  int groups = 0, bands = 0, characters = 0;
  int sources = 0;

  size_t Cells() const {
    return static_cast<size_t>(groups) * bands * characters;
  }
  size_t Glyphs() const { return Cells() * sources; }
  size_t Index(const GlyphKey& k) const {
    return ((static_cast<size_t>(k.group) * bands + k.band) * characters +
            k.character) *
               sources +
           k.source;
  }
  GlyphKey Key(size_t index) const {
    GlyphKey k;
    k.source = static_cast<int>(index % sources);
    index /= sources;
    k.character = static_cast<int>(index % characters);
    index /= characters;
    k.band = static_cast<int>(index % bands);
    k.group = static_cast<int>(index / bands);
    return k;
  }
  // The key of a cell's first source.
  GlyphKey CellKey(size_t cell) const { return Key(cell * sources); }
};

// Every glyph's row, in the grid's order.
struct Results {
  GlyphGrid grid;
  std::vector<Measured> rows;
  std::vector<std::string> names;  // the sources' names, grid.sources of them
  void Resize(const GlyphGrid& g) {
    grid = g;
    rows.assign(grid.Glyphs(), Measured());
  }
  Measured& At(int group, int band, int character, int source) {
    return rows[grid.Index({group, band, character, source})];
  }
  const Measured& At(int group, int band, int character, int source) const {
    return rows[grid.Index({group, band, character, source})];
  }
};

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_MEASURE_H
