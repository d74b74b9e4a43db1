// Ink measured in the line's pixels as drawn, sums kept whole.
#include "sheet/text/ink.h"

#include <algorithm>
#include <cmath>

namespace sheet {

Ink InkOf(const ShapedGlyph& g, const Glyph& glyph) {
  Ink ink;
  const Extents& e = glyph.extents;
  if (!g.drawn || glyph.coverage.empty()) return ink;
  uint64_t sum_x = 0, sum_y = 0;
  int left = e.width, top = e.rows, right = -1, bottom = -1;
  for (int r = 0; r < e.rows; r++) {
    const uint8_t* row = &glyph.coverage[static_cast<size_t>(r) * e.width];
    uint64_t row_weight = 0;
    for (int c = 0; c < e.width; c++) {
      if (row[c] == 0) continue;
      row_weight += row[c];
      // Twice the pixel's centre, so that the sums stay whole.
      sum_x += static_cast<uint64_t>(row[c]) * (2 * c + 1);
      left = std::min(left, c);
      right = std::max(right, c);
    }
    if (row_weight == 0) continue;
    ink.weight += row_weight;
    sum_y += row_weight * (2 * r + 1);
    top = std::min(top, r);
    bottom = r;
  }
  if (ink.weight == 0) return ink;
  // The bitmap's top left pixel is at the origin as drawn plus (left, -top).
  double x0 = static_cast<double>(g.px + e.left);
  double y0 = static_cast<double>(g.py - e.top);
  ink.cx = x0 + static_cast<double>(sum_x) / (2.0 * ink.weight);
  ink.cy = y0 + static_cast<double>(sum_y) / (2.0 * ink.weight);
  ink.box = {x0 + left, y0 + top, x0 + right + 1, y0 + bottom + 1};
  return ink;
}

void InkPlace(double cx, double cy, const InkBox& base, int64_t* ink_dx,
              int64_t* ink_dy) {
  double x = cx - (base.left + base.right) / 2;
  double y = cy > base.bottom ? cy - base.bottom
             : cy < base.top  ? cy - base.top
                              : cy - (base.top + base.bottom) / 2;
  *ink_dx = std::llround(x * 100);
  *ink_dy = std::llround(y * 100);
}

}  // namespace sheet
