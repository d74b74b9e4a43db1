// The text sheet's layout: every band's boxes and moved marks found once,
// then placed at the zooms tried, lowered until the picture fits, and set
// in columns when it is still too tall.
#include "sheet/text/layout.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <utility>

#include "sheet/draw/compose.h"

namespace sheet {

bool Framed(const ShapedLine& line, const CharacterRow& row) {
  return row.status == TextStatus::kMoved && row.mark && row.own >= 0 &&
         line.glyphs[row.own].drawn;
}

namespace {

// The cell the view draws a glyph in, moved to where the glyph sits on the
// line: x from the line's right end, y from the baseline.
LineBox GlyphBox(const ShapedLine& line, const ShapedGlyph& glyph, int size) {
  CellBox cell;
  Include(&cell, glyph.extents, size);
  int x = static_cast<int>(glyph.px - line.drawn_width);
  int y = static_cast<int>(glyph.py);
  return {cell.left + x, cell.top + y, cell.right + x, cell.bottom + y};
}

void Grow(LineBox* box, const LineBox& more) {
  box->left = std::min(box->left, more.left);
  box->top = std::min(box->top, more.top);
  box->right = std::max(box->right, more.right);
  box->bottom = std::max(box->bottom, more.bottom);
}

// The box of a line with nothing drawn: the view's cell of an empty glyph.
LineBox EmptyBox(int size) {
  CellBox cell;
  Include(&cell, Extents(), size);
  return {cell.left, cell.top, cell.right, cell.bottom};
}

// Labels' widths, each text measured once: many marks move alike.
class TextMeasure {
 public:
  int Width(const std::u16string& text) {
    auto found = widths_.find(text);
    if (found != widths_.end()) return found->second;
    int width = measure_.Width(text);
    widths_[text] = width;
    return width;
  }

 private:
  LabelMeasure measure_;
  std::map<std::u16string, int> widths_;
};

// The label of a moved mark: how far it lands from where the reference's
// lands on its letter, in pixels right and down with two decimals, as the
// table's ink_dx and ink_dy differ (MarkChangeOf); "moved" when one of the
// two has no offset.
std::u16string MoveText(const ShapedLine& line, const CharacterRow& row,
                        const ShapedLine& reference_line,
                        const CharacterRow& reference) {
  MarkChange change = MarkChangeOf(line, row, reference_line, reference);
  if (change.largest < 0) return u"moved";
  auto part = [](int64_t v) {
    char text[32];
    std::snprintf(text, sizeof(text), "%c%lld.%02lld", v < 0 ? '-' : '+',
                  static_cast<long long>(std::llabs(v) / 100),
                  static_cast<long long>(std::llabs(v) % 100));
    return std::string(text);
  };
  return Widen(part(change.dx) + "," + part(change.dy));
}

// What the placing needs that does not change with the zooms: each band's
// and group's box, and each row's moved marks with their labels.
struct MovedMark {
  int group = 0;
  int character = 0;
  MarkRect rect;
  std::u16string text;
  int width = 0;
};

struct Prepared {
  std::vector<std::vector<LineBox>> boxes;  // [band][group]
  // [band][line * sources + source]
  std::vector<std::vector<std::vector<MovedMark>>> marks;
};

// Each band's and group's part on its own, a task each on the workers when
// there are any (each with its labels' widths of its own: the layer's
// measures take no lock of the others'), then the marks put in order.
Prepared Prepare(const TextResults& results, const Options& options,
                 WorkerPool* pool) {
  const TextGrid& grid = results.grid;
  const size_t rows = static_cast<size_t>(grid.lines) * grid.sources;
  const size_t parts = static_cast<size_t>(grid.bands) * grid.groups;
  std::vector<LineBox> boxes(parts);
  // [band * groups + group][line * sources + source]
  std::vector<std::vector<std::vector<MovedMark>>> found(parts);
  auto prepare = [&](size_t part) {
    const int b = static_cast<int>(part / grid.groups);
    const int g = static_cast<int>(part % grid.groups);
    const int size = options.sizes[g];
    TextMeasure measure;
    std::vector<std::vector<MovedMark>>& marks = found[part];
    marks.resize(rows);
    LineBox box = EmptyBox(size);
    for (int l = 0; l < grid.lines; l++)
      for (int s = 0; s < grid.sources; s++) {
        const ShapedLine& line = results.At(g, b, l, s);
        for (const ShapedGlyph& glyph : line.glyphs)
          if (glyph.drawn) Grow(&box, GlyphBox(line, glyph, size));
        const ShapedLine& reference = results.At(g, b, l, options.reference);
        for (size_t c = 0; c < line.characters.size(); c++) {
          const CharacterRow& row = line.characters[c];
          if (!Framed(line, row)) continue;
          MovedMark mark;
          mark.group = g;
          mark.character = static_cast<int>(c);
          mark.rect = MarkRectOf(line, line.glyphs[row.own]);
          mark.text = MoveText(line, row, reference, reference.characters[c]);
          mark.width = measure.Width(mark.text);
          marks[static_cast<size_t>(l) * grid.sources + s].push_back(
              std::move(mark));
        }
      }
    boxes[part] = box;
  };
  if (pool != nullptr)
    pool->Run(parts, [&](const ThreadFaces&, size_t part) { prepare(part); });
  else
    for (size_t part = 0; part < parts; part++) prepare(part);

  Prepared p;
  p.boxes.assign(grid.bands, std::vector<LineBox>(grid.groups));
  p.marks.assign(grid.bands, std::vector<std::vector<MovedMark>>(rows));
  // A row's marks by group, as one pass over the groups in turn finds them.
  for (size_t part = 0; part < parts; part++) {
    const size_t b = part / grid.groups;
    p.boxes[b][part % grid.groups] = boxes[part];
    for (size_t r = 0; r < rows; r++) {
      std::vector<MovedMark>& to = p.marks[b][r];
      std::vector<MovedMark>& from = found[part][r];
      to.insert(to.end(), std::make_move_iterator(from.begin()),
                std::make_move_iterator(from.end()));
    }
  }
  return p;
}

// A range of the results' groups and bands.
struct Part {
  int g0 = 0, g1 = 0, b0 = 0, b1 = 0;
};

Part All(const TextResults& results) {
  return {0, results.grid.groups, 0, results.grid.bands};
}

// The sheet of the part's groups and bands, in one column. Without
// `labels`, the marks' labels are left out: the sheet is as wide as with
// them, and no taller (its rows are their least height).
TextSheetLayout Place(const Prepared& p, const TextResults& results,
                      const Options& options, const std::vector<int>& zooms,
                      const Part& part, WorkerPool* pool, bool labels = true) {
  const TextGrid& grid = results.grid;
  TextSheetLayout sheet;
  sheet.reference = options.reference;
  // A name a source (empty where the results have none).
  sheet.names = results.names;
  sheet.names.resize(grid.sources);
  sheet.boxes = options.text_boxes;
  sheet.zooms = zooms;
  sheet.width = kTextMinWidth;
  int y = HeaderHeight(grid.sources);
  for (int b = part.b0; b < part.b1; b++) {
    TextBandLayout band;
    band.band = b;
    band.weight = options.weights[b];
    band.y = y;
    int x = kMargin + kTextLabelWidth;
    int ascent = 0, descent = 0;
    for (int g = part.g0; g < part.g1; g++) {
      TextGroupLayout group;
      group.index = g;
      group.size = options.sizes[g];
      group.zoom = zooms[g];
      group.box = p.boxes[b][g];
      group.x = x;
      group.pane_width = std::max(kMinPane, group.box.Width() * group.zoom);
      x += group.Width() + kGroupGap;
      ascent = std::max(ascent, -group.box.top * group.zoom);
      descent = std::max(descent, group.box.bottom * group.zoom);
      band.groups.push_back(group);
    }
    // Room for the row's label text at least.
    descent = std::max(descent, kLineHeight - ascent);
    band.baseline = kTextRowPadding + ascent;
    band.row_height = 2 * kTextRowPadding + ascent + descent;
    band.label_x = x;
    sheet.width = std::max(sheet.width, x + kTextLabelWidth + kMargin);
    y += kTextBandHeaderHeight;
    band.rows.resize(static_cast<size_t>(grid.lines) * grid.sources);
    // Each row's labels and height on its own, a task a row on the workers
    // when there are any; then the rows placed one under another.
    auto label = [&](size_t r) {
      TextRowLayout& row = band.rows[r];
      for (const MovedMark& mark : p.marks[b][r]) {
        if (mark.group < part.g0 || mark.group >= part.g1) continue;
        const TextGroupLayout& group = band.groups[mark.group - part.g0];
        int centre = group.BoxX(0) +
                     (mark.rect.left - group.box.left) * group.zoom +
                     (mark.rect.right - mark.rect.left) * group.zoom / 2;
        MarkLabel label;
        label.group = mark.group;
        label.character = mark.character;
        label.width = mark.width;
        label.text = mark.text;
        label.left =
            std::max(group.PaneX(0),
                     std::min(centre - mark.width / 2,
                              group.PaneX(0) + group.pane_width - mark.width));
        row.labels.push_back(label);
      }
      // Each label on the first line of labels where it clears the ones
      // before it, left to right (marks at one place in the order of their
      // characters).
      std::stable_sort(row.labels.begin(), row.labels.end(),
                       [](const MarkLabel& a, const MarkLabel& c) {
                         return a.left < c.left;
                       });
      std::vector<int> ends;
      for (MarkLabel& label : row.labels) {
        size_t line = 0;
        while (line < ends.size() && ends[line] + kMarkLabelGap > label.left)
          line++;
        if (line == ends.size()) ends.push_back(0);
        ends[line] = label.left + label.width;
        label.line = static_cast<int>(line);
      }
      row.label_lines = static_cast<int>(ends.size());
      row.height = band.row_height + row.label_lines * kMarkLabelHeight;
    };
    if (!labels)
      for (TextRowLayout& row : band.rows) row.height = band.row_height;
    else if (pool != nullptr)
      pool->Run(band.rows.size(),
                [&](const ThreadFaces&, size_t r) { label(r); });
    else
      for (size_t r = 0; r < band.rows.size(); r++) label(r);
    for (size_t r = 0; r < band.rows.size(); r++) {
      TextRowLayout& row = band.rows[r];
      const int line = static_cast<int>(r) / grid.sources;
      row.captions =
          r % grid.sources == 0 && line > 0 && line % kCaptionsEvery == 0;
      if (row.captions) y += kTextBandHeaderHeight;
      row.top = y;
      y += row.height;
    }
    band.lines_per_column = grid.lines;
    sheet.bands.push_back(std::move(band));
  }
  sheet.height = y + kMargin;
  for (TextBandLayout& band : sheet.bands) band.column_width = sheet.width;
  return sheet;
}

// The width of a column of a band: its label columns and groups in
// margins.
int ColumnWidth(const TextBandLayout& band) {
  return band.label_x + kTextLabelWidth + kMargin;
}

// Sets the bands of a one-column layout taller than `side` in columns, as
// ComputeTextLayout says. Rows keep their heights and labels; only their
// places change, and the bands' and the picture's sizes.
// The heights of the lines before each line, a band's lines in turn:
// before[band][line], up to before[band][lines].
std::vector<std::vector<int64_t>> LinesBefore(const TextSheetLayout& sheet) {
  const int sources = static_cast<int>(sheet.names.size());
  std::vector<std::vector<int64_t>> before;
  for (const TextBandLayout& band : sheet.bands) {
    const int lines = static_cast<int>(band.rows.size()) / sources;
    std::vector<int64_t> heights(lines + 1, 0);
    for (int l = 0; l < lines; l++) {
      int64_t height = 0;
      for (int s = 0; s < sources; s++)
        height += band.rows[l * sources + s].height;
      heights[l + 1] = heights[l] + height;
    }
    before.push_back(std::move(heights));
  }
  return before;
}

// Places the bands' line columns [c0, c1) of k lines each (of a one-column
// layout) side by side, the first at x 0, and sizes the bands and the
// picture to them; the other columns' rows are left where they were, and
// are not drawn. One column is as wide as the picture, as in one column.
void Arrange(TextSheetLayout* sheet,
             const std::vector<std::vector<int64_t>>& before, int k, int c0,
             int c1) {
  const int sources = static_cast<int>(sheet->names.size());
  const int n = c1 - c0;
  sheet->width = kTextMinWidth;
  int y = HeaderHeight(sources);
  for (size_t b = 0; b < sheet->bands.size(); b++) {
    TextBandLayout& band = sheet->bands[b];
    const int lines = static_cast<int>(band.rows.size()) / sources;
    band.y = y;
    band.columns = n;
    band.first_column = c0;
    band.lines_per_column = k;
    band.column_width = ColumnWidth(band);
    sheet->width = std::max(sheet->width, n * band.column_width);
    const int top = y + kTextBandHeaderHeight;
    int bottom = top;
    for (int l = c0 * k; l < std::min(lines, c1 * k); l++) {
      int c = l / k, j = l - c * k;
      int row_top = top + static_cast<int>(before[b][l] - before[b][c * k]) +
                    (j / kCaptionsEvery) * kTextBandHeaderHeight;
      for (int s = 0; s < sources; s++) {
        TextRowLayout& row = band.rows[l * sources + s];
        row.captions = s == 0 && j > 0 && j % kCaptionsEvery == 0;
        row.top = row_top;
        row.x = (c - c0) * band.column_width;
        row_top += row.height;
      }
      bottom = std::max(bottom, row_top);
    }
    y = bottom;
  }
  sheet->height = y + kMargin;
  if (n == 1)
    for (TextBandLayout& band : sheet->bands) band.column_width = sheet->width;
}

void SetInColumns(TextSheetLayout* sheet, int side) {
  if (sheet->height <= side || sheet->bands.empty()) return;
  const int bands = static_cast<int>(sheet->bands.size());
  const int sources = static_cast<int>(sheet->names.size());
  const int lines = static_cast<int>(sheet->bands[0].rows.size() / sources);
  if (lines < 2) return;
  const std::vector<std::vector<int64_t>> before = LinesBefore(*sheet);
  int64_t total = 0;
  for (int b = 0; b < bands; b++) total += before[b][lines];
  const int64_t fixed = HeaderHeight(sources) + kMargin +
                        static_cast<int64_t>(bands) * kTextBandHeaderHeight;
  const int64_t room = side - fixed;
  // The bands' heights with k lines a column: their tallest columns',
  // captions repeated in them included.
  auto height = [&](int k) {
    int64_t sum = 0;
    for (int b = 0; b < bands; b++) {
      int64_t tallest = 0;
      for (int first = 0; first < lines; first += k) {
        const int last = std::min(lines, first + k);
        tallest = std::max(
            tallest, before[b][last] - before[b][first] +
                         static_cast<int64_t>(CaptionRepeats(last - first)) *
                             kTextBandHeaderHeight);
      }
      sum += tallest;
    }
    return sum;
  };
  // No fewer columns than the average column's height allows.
  int n = room <= 0
              ? lines
              : static_cast<int>(std::min<int64_t>(
                    lines, std::max<int64_t>(2, (total + room - 1) / room)));
  int k = (lines + n - 1) / n;
  for (; k > 1; n++) {
    k = (lines + n - 1) / n;
    // Only the counts that k = ceil(L / n) lines a column make.
    if ((lines + k - 1) / k != n) continue;
    if (height(k) <= room) break;
  }
  n = (lines + k - 1) / k;
  Arrange(sheet, before, k, 0, n);
}

bool Fits(const TextSheetLayout& layout, int side) {
  return layout.width <= side && layout.height <= side;
}

}  // namespace

MarkRect MarkRectOf(const ShapedLine& line, const ShapedGlyph& glyph) {
  const Extents& e = glyph.extents;
  int x = static_cast<int>(glyph.px - line.drawn_width);
  int y = static_cast<int>(glyph.py);
  if (e.width <= 0 || e.rows <= 0) return {x, y - 1, x + 1, y};
  return {x + e.left, y - e.top, x + e.left + e.width, y - e.top + e.rows};
}

TextSheetLayout ComputeTextLayoutAt(const TextResults& results,
                                    const Options& options,
                                    const std::vector<int>& zooms, int side) {
  TextSheetLayout layout = Place(Prepare(results, options, nullptr), results,
                                 options, zooms, All(results), nullptr);
  SetInColumns(&layout, side);
  return layout;
}

namespace {

TextSheetLayout LayoutOf(const Prepared& prepared, const TextResults& results,
                         const Options& options, int side, WorkerPool* pool) {
  std::vector<int> zooms;
  for (int size : options.sizes) zooms.push_back(ZoomFor(options, size));
  TextSheetLayout layout =
      Place(prepared, results, options, zooms, All(results), pool);
  if (options.zoom != 0 || Fits(layout, side)) {
    SetInColumns(&layout, side);
    return layout;
  }
  // Lower zooms in turn, the first that fits taken. A sheet placed without
  // its labels that does not fit would not with them either, so only the
  // zooms that pass that test are placed whole.
  std::vector<int> tried = zooms;
  for (int target = kZoomTargetHeight - 1; target >= 1; target--) {
    std::vector<int> lower;
    for (size_t g = 0; g < zooms.size(); g++) {
      int size = options.sizes[g];
      lower.push_back(
          std::min(zooms[g], std::max(1, (target + size - 1) / size)));
    }
    if (lower == tried) continue;
    tried = lower;
    if (!Fits(
            Place(prepared, results, options, lower, All(results), pool, false),
            side))
      continue;
    TextSheetLayout placed =
        Place(prepared, results, options, lower, All(results), pool);
    if (pool != nullptr)
      pool->Delete(std::make_unique<TextSheetLayout>(std::move(layout)));
    layout = std::move(placed);
    if (Fits(layout, side)) return layout;
  }
  // Zoom 1 everywhere is the smallest picture there is; too tall still, it
  // goes in columns.
  if (layout.zooms != tried) {
    TextSheetLayout placed =
        Place(prepared, results, options, tried, All(results), pool);
    if (pool != nullptr)
      pool->Delete(std::make_unique<TextSheetLayout>(std::move(layout)));
    layout = std::move(placed);
  }
  SetInColumns(&layout, side);
  return layout;
}

std::string Px(int64_t length) { return std::to_string(length) + " px"; }

// The pages of bands [b0, b1), or false with why not (`tall`: a page of
// them would be taller than `side`, which one band a page may mend).
bool BandPages(const TextSheetLayout& layout, const Prepared& prepared,
               const TextResults& results, const Options& options, int b0,
               int b1, int side, std::vector<TextSheetLayout>* pages,
               std::string* why, bool* tall, WorkerPool* pool) {
  const TextGrid& grid = results.grid;
  const int k = layout.bands[0].lines_per_column;
  const int n = (grid.lines + k - 1) / k;
  // A page of groups [g0, g1), as wide as Place makes a column of them.
  auto width = [&](int g0, int g1) {
    int widest = kTextMinWidth;
    for (int b = b0; b < b1; b++) {
      int x = kMargin + kTextLabelWidth;
      for (int g = g0; g < g1; g++) {
        int pane =
            std::max(kMinPane, prepared.boxes[b][g].Width() * layout.zooms[g]);
        x += 2 * pane + kPaneGap + kGroupGap;
      }
      widest = std::max(widest, x + kTextLabelWidth + kMargin);
    }
    return widest;
  };
  // Across: whole line columns of every group where one fits, else each
  // line column's groups, as many as fit.
  std::vector<std::pair<Part, std::pair<int, int>>> parts;  // part, columns
  const int column = width(0, grid.groups);
  if (column <= side) {
    const int per_page = std::max(1, side / column);
    for (int c0 = 0; c0 < n; c0 += per_page)
      parts.push_back(
          {{0, grid.groups, b0, b1}, {c0, std::min(n, c0 + per_page)}});
  } else {
    std::vector<std::pair<int, int>> across;
    for (int g0 = 0; g0 < grid.groups;) {
      int g1 = g0 + 1;
      if (width(g0, g1) > side) {
        *why = "the lines at " + Px(options.sizes[g0]) + " make a page " +
               Px(width(g0, g1)) + " wide, too large for a page (at most " +
               Px(side) + " a side)";
        return false;
      }
      while (g1 < grid.groups && width(g0, g1 + 1) <= side) g1++;
      across.emplace_back(g0, g1);
      g0 = g1;
    }
    for (int c = 0; c < n; c++)
      for (const auto& [g0, g1] : across)
        parts.push_back({{g0, g1, b0, b1}, {c, c + 1}});
  }
  for (const auto& [part, columns] : parts) {
    TextSheetLayout page =
        Place(prepared, results, options, layout.zooms, part, pool);
    Arrange(&page, LinesBefore(page), k, columns.first, columns.second);
    if (page.height > side) {
      *tall = true;
      *why = "a column of the lines at " + Px(options.sizes[part.g0]) + " is " +
             Px(page.height) + " tall, too large for a page (at most " +
             Px(side) + " a side)";
      return false;
    }
    pages->push_back(std::move(page));
  }
  return true;
}

bool PagesOf(const TextSheetLayout& layout, const Prepared& prepared,
             const TextResults& results, const Options& options,
             std::vector<TextSheetLayout>* pages, std::string* why, int side,
             WorkerPool* pool) {
  pages->clear();
  if (Fits(layout, side) || layout.bands.empty()) {
    pages->push_back(layout);
    return true;
  }
  const int bands = results.grid.bands;
  bool tall = false;
  if (BandPages(layout, prepared, results, options, 0, bands, side, pages, why,
                &tall, pool))
    return true;
  if (!tall || bands == 1) return false;
  // Each band on pages of its own.
  pages->clear();
  for (int b = 0; b < bands; b++)
    if (!BandPages(layout, prepared, results, options, b, b + 1, side, pages,
                   why, &tall, pool))
      return false;
  return true;
}

}  // namespace

TextSheetLayout ComputeTextLayout(const TextResults& results,
                                  const Options& options, int side,
                                  WorkerPool* pool) {
  return LayoutOf(Prepare(results, options, pool), results, options, side,
                  pool);
}

bool TextPages(const TextSheetLayout& layout, const TextResults& results,
               const Options& options, std::vector<TextSheetLayout>* pages,
               std::string* why, int side, WorkerPool* pool) {
  // Only a picture too large for one page needs the marks found again.
  if (Fits(layout, side) || layout.bands.empty()) {
    pages->assign(1, layout);
    return true;
  }
  return PagesOf(layout, Prepare(results, options, pool), results, options,
                 pages, why, side, pool);
}

bool TextPicturePages(const TextResults& results, const Options& options,
                      std::vector<TextSheetLayout>* pages, std::string* why,
                      WorkerPool* pool, int side, int page_side) {
  auto prepared = std::make_unique<Prepared>(Prepare(results, options, pool));
  auto layout = std::make_unique<TextSheetLayout>(
      LayoutOf(*prepared, results, options, side, pool));
  bool made = true;
  if (Fits(*layout, page_side) || layout->bands.empty()) {
    pages->clear();
    pages->push_back(std::move(*layout));
  } else {
    made = PagesOf(*layout, *prepared, results, options, pages, why, page_side,
                   pool);
  }
  // A label's text is an allocation of its own, and a large run has
  // hundreds of thousands: they are given back on the workers, in the next
  // batches, not here before the pictures are drawn.
  if (pool != nullptr) {
    pool->Delete(std::move(prepared));
    pool->Delete(std::move(layout));
  }
  return made;
}

std::string TextPageHolds(const TextSheetLayout& page, int lines) {
  std::vector<int> sizes, weights;
  for (const TextGroupLayout& group : page.bands[0].groups)
    sizes.push_back(group.size);
  for (const TextBandLayout& band : page.bands) weights.push_back(band.weight);
  std::string holds = "sizes " + SizesText(sizes) + ", " + WeightsText(weights);
  const TextBandLayout& band = page.bands[0];
  const int first = band.first_column * band.lines_per_column;
  const int end = std::min(
      lines, (band.first_column + band.columns) * band.lines_per_column);
  if (end - first < lines)
    holds += ", lines " + std::to_string(first + 1) + "-" +
             std::to_string(end) + " of " + std::to_string(lines);
  return holds;
}

}  // namespace sheet
