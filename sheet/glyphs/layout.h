// Where everything goes on the sheet: for each band (weight) and size group
// the cell that holds every glyph of that size with one pen origin, the
// group's columns, the rows' height and baseline, and the picture's size.
// Lengths are picture pixels unless named as unzoomed.
#ifndef GLYPHMERE_SHEET_LAYOUT_H
#define GLYPHMERE_SHEET_LAYOUT_H

#include <vector>

#include "sheet/glyphs/render.h"

namespace sheet {

// Fixed parts of the picture.
constexpr int kMargin = 12;       // around the picture
constexpr int kLabelWidth = 250;  // the row labels' column
constexpr int kGroupGap = 20;     // between size groups
constexpr int kColumnGap = 6;     // between the columns of a group
constexpr int kMinColumn = 72;    // room for a column's caption
constexpr int kLineHeight = 16;   // one line of label text
constexpr int kRowPadding = 4;    // above and below a row's cells
// The pictures' header: a title, a line per source, the rendering, the
// legend's title and swatches.
constexpr int HeaderHeight(int sources) {
  return (5 + sources) * kLineHeight + 2 * kMargin;
}
constexpr int kBandHeaderHeight = 4 * kLineHeight;
// The band header again before every kCaptionsEvery-th row (rows 14, 27,
// 40 of 52), so that a reader far down the picture still sees which column
// is which.
constexpr int kCaptionsEvery = 13;
// The band headers repeated among `rows` rows.
constexpr int CaptionRepeats(int rows) {
  return rows > 0 ? (rows - 1) / kCaptionsEvery : 0;
}

// A cell around the pen origin, unzoomed: x from `left` to `right`, y from
// `top` to `bottom` (exclusive), y downward from the baseline.
struct CellBox {
  int left = 0, top = 0, right = 1, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

struct GroupLayout {
  int size = 0;
  int zoom = 1;
  CellBox box;
  int x = 0;             // the group's left edge
  int column_width = 0;  // every column of the group
  int columns = 0;       // the sources, then one overlay per other source
  int Width() const;
  // Left edge of column `column` (the sources, then the overlays).
  int ColumnX(int column) const;
  // Left edge of the zoomed cell in column `column`, centred in it.
  int CellX(int column) const;
};

struct BandLayout {
  int weight = 0;
  int y = 0;  // top of the band header
  std::vector<GroupLayout> groups;
  int baseline = 0;    // from a row's top
  int row_height = 0;  // cells, padding and the line under the overlays
  // The row labels repeated past the last group, a gap after it, so that a
  // row's character is named where the eye is at either end.
  int label_x = 0;
  int width = 0;
  int Height(int characters) const {
    return (1 + CaptionRepeats(characters)) * kBandHeaderHeight +
           characters * row_height;
  }
  // A row's top from the band's, past the headers above it.
  int RowTop(int character) const {
    return (1 + character / kCaptionsEvery) * kBandHeaderHeight +
           character * row_height;
  }
};

struct SheetLayout {
  int width = 0;
  int height = 0;
  std::vector<BandLayout> bands;
};

// Grows `box` to hold a glyph placed at the pen origin and the view's
// advance box and outline for `size`.
void Include(CellBox* box, const Extents& glyph, int size);

// `boxes[band][group]`: the cells the first pass found; `labels[band]
// [group]`: the width the group's widest label needs. Zooms per group. A
// column is as wide as the zoomed cell, its label and kMinColumn.
SheetLayout ComputeLayout(const std::vector<int>& weights,
                          const std::vector<int>& sizes,
                          const std::vector<int>& zooms,
                          const std::vector<std::vector<CellBox>>& boxes,
                          const std::vector<std::vector<int>>& labels,
                          int characters, int sources);

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_LAYOUT_H
