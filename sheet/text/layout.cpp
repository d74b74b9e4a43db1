// The text sheet's layout: every band's boxes and moved marks found once,
// then placed at the zooms tried, lowered until the picture fits, and set
// in columns when it is still too tall.
#include "sheet/text/layout.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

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

Prepared Prepare(const TextResults& results, const Options& options) {
  const TextGrid& grid = results.grid;
  Prepared p;
  TextMeasure measure;
  p.boxes.assign(grid.bands, std::vector<LineBox>(grid.groups));
  p.marks.assign(grid.bands,
                 std::vector<std::vector<MovedMark>>(
                     static_cast<size_t>(grid.lines) * grid.sources));
  for (int b = 0; b < grid.bands; b++)
    for (int g = 0; g < grid.groups; g++) {
      int size = options.sizes[g];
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
            p.marks[b][static_cast<size_t>(l) * grid.sources + s].push_back(
                mark);
          }
        }
      p.boxes[b][g] = box;
    }
  return p;
}

TextSheetLayout Place(const Prepared& p, const TextResults& results,
                      const Options& options, const std::vector<int>& zooms) {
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
  for (int b = 0; b < grid.bands; b++) {
    TextBandLayout band;
    band.band = b;
    band.weight = options.weights[b];
    band.y = y;
    int x = kMargin + kTextLabelWidth;
    int ascent = 0, descent = 0;
    for (int g = 0; g < grid.groups; g++) {
      TextGroupLayout group;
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
    for (size_t r = 0; r < band.rows.size(); r++) {
      TextRowLayout& row = band.rows[r];
      const int line = static_cast<int>(r) / grid.sources;
      row.captions =
          r % grid.sources == 0 && line > 0 && line % kCaptionsEvery == 0;
      if (row.captions) y += kTextBandHeaderHeight;
      row.top = y;
      for (const MovedMark& mark : p.marks[b][r]) {
        const TextGroupLayout& group = band.groups[mark.group];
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
void SetInColumns(TextSheetLayout* sheet, int side) {
  if (sheet->height <= side || sheet->bands.empty()) return;
  const int bands = static_cast<int>(sheet->bands.size());
  const int sources = static_cast<int>(sheet->names.size());
  const int lines = static_cast<int>(sheet->bands[0].rows.size() / sources);
  if (lines < 2) return;
  // The heights of the lines before each line, a band's lines in turn.
  std::vector<std::vector<int64_t>> before(bands);
  int64_t total = 0;
  for (int b = 0; b < bands; b++) {
    const std::vector<TextRowLayout>& rows = sheet->bands[b].rows;
    before[b].assign(lines + 1, 0);
    for (int l = 0; l < lines; l++) {
      int64_t height = 0;
      for (int s = 0; s < sources; s++) height += rows[l * sources + s].height;
      before[b][l + 1] = before[b][l] + height;
    }
    total += before[b][lines];
  }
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
  sheet->width = kTextMinWidth;
  int y = HeaderHeight(sources);
  for (int b = 0; b < bands; b++) {
    TextBandLayout& band = sheet->bands[b];
    band.y = y;
    band.columns = n;
    band.lines_per_column = k;
    band.column_width = ColumnWidth(band);
    sheet->width = std::max(sheet->width, n * band.column_width);
    const int top = y + kTextBandHeaderHeight;
    int bottom = top;
    for (int l = 0; l < lines; l++) {
      int c = l / k, j = l - c * k;
      int row_top = top + static_cast<int>(before[b][l] - before[b][c * k]) +
                    (j / kCaptionsEvery) * kTextBandHeaderHeight;
      for (int s = 0; s < sources; s++) {
        TextRowLayout& row = band.rows[l * sources + s];
        row.captions = s == 0 && j > 0 && j % kCaptionsEvery == 0;
        row.top = row_top;
        row.x = c * band.column_width;
        row_top += row.height;
      }
      bottom = std::max(bottom, row_top);
    }
    y = bottom;
  }
  sheet->height = y + kMargin;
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
  TextSheetLayout layout =
      Place(Prepare(results, options), results, options, zooms);
  SetInColumns(&layout, side);
  return layout;
}

TextSheetLayout ComputeTextLayout(const TextResults& results,
                                  const Options& options, int side) {
  Prepared prepared = Prepare(results, options);
  std::vector<int> zooms;
  for (int size : options.sizes) zooms.push_back(ZoomFor(options, size));
  TextSheetLayout layout = Place(prepared, results, options, zooms);
  if (options.zoom != 0 || Fits(layout, side)) {
    SetInColumns(&layout, side);
    return layout;
  }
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
    layout = Place(prepared, results, options, lower);
    if (Fits(layout, side)) return layout;
  }
  // Zoom 1 everywhere is the smallest picture there is; too tall still, it
  // goes in columns.
  SetInColumns(&layout, side);
  return layout;
}

}  // namespace sheet
