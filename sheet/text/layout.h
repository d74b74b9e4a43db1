// Where everything goes on the text sheet: for each weight (a band) and
// each line, the line in the sources one row under the other, and in each
// row, for each size (a group, side by side as in the glyph sheet), the
// source's line right-aligned as Hebrew is set, and beside it the overlay
// of that line on the reference's line; under the row, the changes of the
// marks that moved.
//
// A band whose lines would make the picture too tall has them set in
// columns side by side, each column with the label column and the groups
// again, as if it were a one-column band of its own lines.
//
// Lengths are picture pixels unless named as unzoomed.
#ifndef GLYPHMERE_SHEET_TEXT_LAYOUT_H
#define GLYPHMERE_SHEET_TEXT_LAYOUT_H

#include <cstdint>
#include <string>
#include <vector>

#include "sheet/cli/options.h"
#include "sheet/draw/pages.h"
#include "sheet/glyphs/layout.h"
#include "sheet/pool.h"
#include "sheet/text/measure.h"

namespace sheet {

// Fixed parts of the text sheet (with the glyph sheet's kMargin,
// kLineHeight, kGroupGap and kHeaderHeight).
constexpr int kTextLabelWidth = 100;  // line number and source name
constexpr int kLineNumberWidth = 40;  // the line number
constexpr int kPaneGap = 8;           // between a line and its overlay
constexpr int kMinPane = 72;          // room for a pane's caption
constexpr int kTextRowPadding = 3;    // above and below a row's glyphs
constexpr int kMarkLabelHeight = 14;  // one line of offset labels
constexpr int kMarkLabelGap = 4;      // between two labels on one line
constexpr int kTextMinWidth = 1100;   // room for the header and legend
constexpr int kTextBandHeaderHeight = 4 * kLineHeight;
// The largest side a picture gets when the zooms can be lowered to keep
// within it: what ordinary viewers open.
constexpr int kTextPictureSide = 16384;

// The unzoomed box round a line's ink, advance boxes and outlines, x from
// the line's right end (the end of its last advance as drawn) and y
// downward from the baseline; right and bottom exclusive.
struct LineBox {
  int left = -1, top = -1, right = 1, bottom = 1;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

struct TextGroupLayout {
  int index = 0;  // the results' group it draws
  int size = 0;
  int zoom = 1;
  LineBox box;         // every line of the band at this size
  int x = 0;           // the left edge of the line's pane, in a column
  int pane_width = 0;  // each of the two panes
  // Left edge of pane 0 (the line) or 1 (the overlay).
  int PaneX(int pane) const { return x + pane * (pane_width + kPaneGap); }
  int Width() const { return 2 * pane_width + kPaneGap; }
  // Where the zoomed box starts in a pane: right-aligned in it.
  int BoxX(int pane) const {
    return PaneX(pane) + pane_width - box.Width() * zoom;
  }
};

// The change of a moved mark's offset, written under its row.
struct MarkLabel {
  int group = 0;
  int character = 0;    // in the line's logical order
  int left = 0;         // x of the label's text in its row's column
  int width = 0;        // its text's width
  int line = 0;         // which line of labels under the row
  std::u16string text;  // "+1,-2", or "moved" without two offsets
};

// A row's x lengths (its groups' and labels') are from the left edge of
// its column, which is at picture x `x`.
struct TextRowLayout {
  int top = 0;  // picture y
  int x = 0;    // picture x of its column, 0 in the first
  int height = 0;
  // The band's captions (its header, kTextBandHeaderHeight tall, without
  // a column's range of lines) just above the row: before the first row of
  // every kCaptionsEvery-th line of a column (lines 14, 27, 40 ...), so
  // that a reader far down still sees which pane is which.
  bool captions = false;
  int label_lines = 0;  // lines of mark labels under the glyphs
  std::vector<MarkLabel> labels;
};

struct TextBandLayout {
  int band = 0;    // index into the results' bands
  int weight = 0;  // 0 regular, 1 bold
  int y = 0;       // top of the band header
  std::vector<TextGroupLayout> groups;
  // The row labels again past the last group, a gap after it, in a column.
  int label_x = 0;
  // From a row's top: the baseline; the height of a row without labels.
  int baseline = 0;
  int row_height = 0;
  // Column c holds lines [c * lines_per_column, (c + 1) * lines_per_column),
  // at picture x (c - first_column) * column_width; one column is as wide
  // as the picture. A page of a picture in pages holds columns
  // [first_column, first_column + columns) of the picture's.
  int columns = 1;
  int first_column = 0;
  int lines_per_column = 0;
  int column_width = 0;
  std::vector<TextRowLayout> rows;  // line * sources + source
};

struct TextSheetLayout {
  int width = 0;
  int height = 0;
  int reference = 0;
  std::vector<std::string> names;  // the sources', a row each per line
  bool boxes = false;      // the lines as the view draws glyphs (--text-boxes)
  std::vector<int> zooms;  // per size, as used
  std::vector<TextBandLayout> bands;
};

// The zoom each size gets: ZoomFor's, or with no --zoom given and a picture
// that would be larger than kTextPictureSide a side, the zooms of a lower
// target height: size s gets min(ZoomFor(s), max(1, ceil(t / s))) for the
// largest t from kZoomTargetHeight down to 1 that keeps the picture within the
// side; zoom 1 for every size when none does. Then every row, pane and label
// placed (labels are measured with the layer's label font: on this thread,
// or on the workers of `pool` when given).
//
// A picture still taller than `side` at the zooms it settles on has every
// band's lines set in columns: n columns of k = ceil(L / n) lines (L lines
// a band; a column then as wide as the band's groups need), for the fewest
// n that keeps the picture's height within `side`, the height of a column
// being the sum of its rows' heights (those with offset labels taller)
// and of the captions repeated in it; one line a column when none does. A
// line's three rows stay together.
TextSheetLayout ComputeTextLayout(const TextResults& results,
                                  const Options& options,
                                  int side = kTextPictureSide,
                                  WorkerPool* pool = nullptr);
// The same with the zooms given, none lowered.
TextSheetLayout ComputeTextLayoutAt(const TextResults& results,
                                    const Options& options,
                                    const std::vector<int>& zooms,
                                    int side = kTextPictureSide);

// The pages of the text picture `layout` (ComputeTextLayout's), within
// `side` a side: the picture itself when it fits. Each page is the sheet of
// its sizes and weights at the picture's zooms, holding whole line columns
// of the picture: across, as many whole columns as fit, else each column's
// size groups, as many as fit; down, every band, else each band on pages
// of its own. False with the reason in `why` when one size group of one
// column, or one band's column, is larger than a page on its own.
bool TextPages(const TextSheetLayout& layout, const TextResults& results,
               const Options& options, std::vector<TextSheetLayout>* pages,
               std::string* why, int side = kMaxPageSide,
               WorkerPool* pool = nullptr);
// TextPages of ComputeTextLayout's layout, each line's marks and labels
// found once for both.
bool TextPicturePages(const TextResults& results, const Options& options,
                      std::vector<TextSheetLayout>* pages, std::string* why,
                      WorkerPool* pool = nullptr, int side = kTextPictureSide,
                      int page_side = kMaxPageSide);
// What of the picture a page holds, as the run lists it: "sizes 1-40,
// regular and bold, lines 1-13 of 25".
std::string TextPageHolds(const TextSheetLayout& page, int lines);

// A moved mark's frame: the unzoomed rectangle of its bitmap (a 1 x 1
// rectangle at its origin for an empty one), x from the line's right end,
// y from the baseline; right and bottom exclusive.
struct MarkRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};
MarkRect MarkRectOf(const ShapedLine& line, const ShapedGlyph& glyph);
// The frame's thickness in picture pixels at a zoom.
inline int FrameThickness(int zoom) { return zoom >= 4 ? 2 : 1; }

// A mark drawn and moved against the reference's: framed where it sits,
// with the change written under its row.
bool Framed(const ShapedLine& line, const CharacterRow& row);

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_TEXT_LAYOUT_H
