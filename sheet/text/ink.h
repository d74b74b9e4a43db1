// Where a glyph's ink lands on its line, and where a mark's ink lands on
// its letter: what a reader sees of a mark's place, whatever origins the
// fonts chose.
#ifndef GLYPHMERE_SHEET_TEXT_INK_H
#define GLYPHMERE_SHEET_TEXT_INK_H

#include <cstdint>
#include <memory>
#include <vector>

#include "sheet/glyphs/render.h"
#include "sheet/text/shape.h"

namespace sheet {

// Where a mark's ink lands on its letter, in hundredths of a pixel: the
// centroid (cx, cy) of the mark's coverage, pixel centres weighted by
// their coverage, against the box [left, right) x [top, bottom) of the
// pixels its base's glyph covers at all; both in the line's pixels as
// drawn, y down. x from the box's horizontal centre; y from the bottom
// edge for a centroid below the box, from the top edge for one above it,
// and from the vertical centre for one inside it (a dagesh), so that a
// point keeps its place on a letter that is taller or wider in one font.
struct InkBox {
  double left = 0, top = 0, right = 0, bottom = 0;
};
void InkPlace(double cx, double cy, const InkBox& base, int64_t* ink_dx,
              int64_t* ink_dy);

// A glyph's ink as drawn on its line: the sum of its coverage, the
// coverage-weighted centroid of its pixels' centres and the box of the
// pixels it covers at all, in the line's pixels (x from the line's left
// end, y down from the baseline). No ink (weight 0) for a glyph not drawn.
struct Ink {
  uint64_t weight = 0;
  double cx = 0, cy = 0;
  InkBox box;
};

Ink InkOf(const ShapedGlyph& g, const Glyph& glyph);

// The inks of a line's glyphs, each measured when first asked for: only
// marks and their bases are.
class LineInks {
 public:
  LineInks(const ShapedLine& line,
           const std::vector<std::shared_ptr<const Glyph>>& rendered)
      : line_(line), rendered_(rendered), inks_(rendered.size()) {}
  const Ink& Of(int glyph) {
    if (!measured_[glyph]) {
      inks_[glyph] = InkOf(line_.glyphs[glyph], *rendered_[glyph]);
      measured_[glyph] = true;
    }
    return inks_[glyph];
  }

 private:
  const ShapedLine& line_;
  const std::vector<std::shared_ptr<const Glyph>>& rendered_;
  std::vector<Ink> inks_;
  std::vector<bool> measured_ = std::vector<bool>(inks_.size(), false);
};

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_TEXT_INK_H
