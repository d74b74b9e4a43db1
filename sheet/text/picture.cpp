// The text sheet's layout and pixels. Each glyph of a line is drawn by the
// view's own DrawGlyph on a scratch canvas and merged into the line, so
// that a later glyph's white advance box or the white round its image
// never covers an earlier glyph's ink: blue wherever any glyph drew its
// outline, else the darkest gray any glyph put there (white being the
// lightest), else the background. A line of one glyph is therefore the
// dialog's view of it. The line is then magnified into the row's strip on
// a worker, and the row's text drawn there after all its lines.
#include "sheet/text/picture.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>

#include "sheet/draw/compose.h"
#include "sheet/glyphs/measure.h"
#include "sheet/io/timing.h"

namespace sheet {

namespace {

constexpr int kTargetHeight = 48;  // what DefaultZoom magnifies a size to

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

bool Framed(const ShapedLine& line, const CharacterRow& row) {
  return row.status == TextStatus::kMoved && row.mark && row.own >= 0 &&
         line.glyphs[row.own].drawn;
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
    sheet.width = std::max(sheet.width, x - kGroupGap + kMargin);
    y += kTextBandHeaderHeight;
    band.rows.resize(static_cast<size_t>(grid.lines) * grid.sources);
    for (size_t r = 0; r < band.rows.size(); r++) {
      TextRowLayout& row = band.rows[r];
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

// The width of a column of a band: its label column and groups in margins.
int ColumnWidth(const TextBandLayout& band) {
  if (band.groups.empty()) return 2 * kMargin + kTextLabelWidth;
  const TextGroupLayout& last = band.groups.back();
  return last.x + last.Width() + kMargin;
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
  // The bands' heights with k lines a column: their tallest columns'.
  auto height = [&](int k) {
    int64_t sum = 0;
    for (int b = 0; b < bands; b++) {
      int64_t tallest = 0;
      for (int first = 0; first < lines; first += k)
        tallest = std::max(
            tallest, before[b][std::min(lines, first + k)] - before[b][first]);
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
      int c = l / k;
      int row_top = top + static_cast<int>(before[b][l] - before[b][c * k]);
      for (int s = 0; s < sources; s++) {
        TextRowLayout& row = band.rows[l * sources + s];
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
  for (int target = kTargetHeight - 1; target >= 1; target--) {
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

// ---- Drawing

namespace {

// A line's pixels before magnification, one entry a pixel: untouched, the
// outline's blue, or a gray level (255 for white).
constexpr uint16_t kUntouched = 0xFFFF;
constexpr uint16_t kBlue = 0x1000;
// The row under a line's baseline where no glyph draws, in the line drawn
// as text: a pale blue.
constexpr uint16_t kBaselineMark = 0x1001;
constexpr uint32_t kBaselinePixel = 0xB8C8F0;
// What the scratch canvas is filled with: a colour DrawGlyph never puts
// down (it draws white, blue and grays).
constexpr uint32_t kScratch = 0xFF00FF;

// A glyph's image: the cache's, or rendered again on this worker's face.
class GlyphSource {
 public:
  GlyphSource(const ThreadFaces& faces, GlyphCache* cache,
              const RenderingMode& rendering, int weight, int size)
      : faces_(faces),
        cache_(cache),
        rendering_(rendering),
        weight_(weight),
        size_(size) {}

  const Glyph* Get(int source, unsigned index) {
    FT_Face face = faces_.face[source][weight_];
    if (cache_ != nullptr) {
      std::shared_ptr<const Glyph> kept =
          cache_->Get(source, weight_, size_, index, face, rendering_);
      if (kept != nullptr) {
        kept_.push_back(kept);
        return kept.get();
      }
    }
    auto rendered = std::make_shared<const Glyph>(
        RenderGlyphIndex(face, size_, index, rendering_));
    kept_.push_back(rendered);
    return rendered.get();
  }

 private:
  const ThreadFaces& faces_;
  GlyphCache* cache_;
  RenderingMode rendering_;
  int weight_;
  int size_;
  std::vector<std::shared_ptr<const Glyph>> kept_;
};

// The pane's unzoomed canvas over the group's box.
struct Canvas {
  explicit Canvas(const LineBox& b)
      : box(b), pixels(static_cast<size_t>(b.Width()) * b.Height()) {}
  LineBox box;
  std::vector<uint32_t> pixels;
  uint32_t* At(int x, int y) {
    if (x < box.left || x >= box.right || y < box.top || y >= box.bottom)
      return nullptr;
    return &pixels[static_cast<size_t>(y - box.top) * box.Width() +
                   (x - box.left)];
  }
};

// A glyph as the view draws it, in levels over its cell: what DrawGlyph
// put on a scratch canvas, kept by each worker for the glyphs it meets
// again. The layer's drawing calls share one lock, so a line's glyphs
// drawn afresh every time would keep the workers waiting on each other.
struct DrawnGlyph {
  CellBox cell;
  std::vector<uint16_t> levels;
};

class DrawnGlyphs {
 public:
  // Forgets everything when `call` is not the call it last served: another
  // picture's fonts or rendering may differ.
  void Serve(uint64_t call) {
    if (call == call_) return;
    glyphs_.clear();
    bytes_ = 0;
    call_ = call;
  }
  const DrawnGlyph* Get(int source, int weight, int size, unsigned index,
                        const Glyph& glyph) {
    uint64_t key = (static_cast<uint64_t>(source * 2 + weight) << 56) |
                   (static_cast<uint64_t>(size) << 32) | index;
    auto found = glyphs_.find(key);
    if (found != glyphs_.end()) return &found->second;
    DrawnGlyph drawn;
    Include(&drawn.cell, glyph.extents, size);
    int stride = 0;
    const uint32_t* scratch =
        DrawGlyphCanvas(glyph, size, drawn.cell, kScratch, &stride);
    if (scratch == nullptr) return nullptr;
    drawn.levels.resize(static_cast<size_t>(drawn.cell.Width()) *
                        drawn.cell.Height());
    for (int y = 0; y < drawn.cell.Height(); y++)
      for (int x = 0; x < drawn.cell.Width(); x++) {
        uint32_t pixel =
            scratch[static_cast<size_t>(y) * stride + x] & 0xFFFFFF;
        drawn.levels[static_cast<size_t>(y) * drawn.cell.Width() + x] =
            pixel == kScratch   ? kUntouched
            : pixel == 0x0000FF ? kBlue
                                : static_cast<uint16_t>(pixel & 0xFF);
      }
    size_t bytes = 2 * drawn.levels.size() + 64;
    if (bytes_ + bytes > kKeptBytes) {
      glyphs_.clear();
      bytes_ = 0;
    }
    bytes_ += bytes;
    return &(glyphs_[key] = std::move(drawn));
  }

 private:
  // A worker's share of memory for them.
  static constexpr size_t kKeptBytes = 8u << 20;
  std::unordered_map<uint64_t, DrawnGlyph> glyphs_;
  size_t bytes_ = 0;
  uint64_t call_ = 0;
};

thread_local DrawnGlyphs drawn_glyphs;
std::atomic<uint64_t> drawing_calls{0};

// The line as text: each glyph's advance box white, its image's gray
// (the darkest any glyph put there) over them, no outline, and the row
// under the baseline marked where nothing is drawn on it, across the line's
// boxes: what a reader sees, without a frame round every glyph.
void DrawLineAsText(const ShapedLine& line, int source, int size,
                    GlyphSource* glyphs, Canvas* canvas) {
  std::vector<uint16_t> levels(canvas->pixels.size(), kUntouched);
  const LineBox& box = canvas->box;
  auto at = [&](int x, int y) -> uint16_t* {
    x -= box.left;
    y -= box.top;
    if (x < 0 || y < 0 || x >= box.Width() || y >= box.Height()) return nullptr;
    return &levels[static_cast<size_t>(y) * box.Width() + x];
  };
  int line_left = 0, line_right = 0;
  bool any = false;
  for (const ShapedGlyph& g : line.glyphs) {
    if (!g.drawn) continue;
    const Glyph* glyph = glyphs->Get(source, g.glyph);
    const Extents& e = glyph->extents;
    if (!e.Drawn()) continue;
    const int ox = static_cast<int>(g.px - line.drawn_width);
    const int oy = static_cast<int>(g.py);
    for (int y = oy - size; y < oy; y++)
      for (int x = ox; x < ox + e.advance; x++)
        if (uint16_t* p = at(x, y))
          if (*p == kUntouched) *p = 255;
    for (int r = 0; r < e.rows; r++)
      for (int c = 0; c < e.width; c++)
        if (uint16_t* p = at(ox + e.left + c, oy - e.top + r)) {
          uint16_t level = static_cast<uint16_t>(255 - glyph->At(c, r));
          if (*p == kUntouched || level < *p) *p = level;
        }
    if (e.advance > 0) {
      line_left = any ? std::min(line_left, ox) : ox;
      line_right = any ? std::max(line_right, ox + e.advance) : ox + e.advance;
      any = true;
    }
  }
  for (int x = line_left; x < line_right; x++)
    if (uint16_t* p = at(x, 0))
      if (*p == kUntouched || *p == 255) *p = kBaselineMark;
  for (size_t i = 0; i < levels.size(); i++)
    canvas->pixels[i] = levels[i] == kUntouched      ? kBackground
                        : levels[i] == kBaselineMark ? kBaselinePixel
                                                     : levels[i] * 0x010101u;
}

// The line as the view draws its glyphs, merged.
bool DrawLine(const ShapedLine& line, int source, int weight, int size,
              GlyphSource* glyphs, Canvas* canvas) {
  std::vector<uint16_t> levels(canvas->pixels.size(), kUntouched);
  const LineBox& box = canvas->box;
  for (const ShapedGlyph& g : line.glyphs) {
    if (!g.drawn) continue;
    const Glyph* glyph = glyphs->Get(source, g.glyph);
    // The image as the line was measured with; a glyph rendered again that
    // no longer draws (it cannot, from the same face) is left out.
    if (!glyph->extents.Drawn()) continue;
    const DrawnGlyph* drawn =
        drawn_glyphs.Get(source, weight, size, g.glyph, *glyph);
    if (drawn == nullptr) return false;
    const CellBox& cell = drawn->cell;
    int x0 = static_cast<int>(g.px - line.drawn_width) + cell.left - box.left;
    int y0 = static_cast<int>(g.py) + cell.top - box.top;
    for (int y = 0; y < cell.Height(); y++) {
      int ly = y0 + y;
      if (ly < 0 || ly >= box.Height()) continue;
      const uint16_t* from =
          &drawn->levels[static_cast<size_t>(y) * cell.Width()];
      uint16_t* to = &levels[static_cast<size_t>(ly) * box.Width()];
      for (int x = 0; x < cell.Width(); x++) {
        int lx = x0 + x;
        if (lx < 0 || lx >= box.Width()) continue;
        uint16_t level = from[x];
        if (level == kUntouched) continue;
        uint16_t& there = to[lx];
        if (there == kBlue || level == kBlue)
          there = kBlue;
        else if (there == kUntouched || level < there)
          there = level;
      }
    }
  }
  for (size_t i = 0; i < levels.size(); i++)
    canvas->pixels[i] = levels[i] == kUntouched ? kBackground
                        : levels[i] == kBlue    ? 0x0000FFu
                                                : levels[i] * 0x010101u;
  return true;
}

// Bits of a line's ink map: inked (coverage >= kInk), under a bitmap,
// covered faintly (coverage under kInk).
constexpr uint8_t kInked = 1;
constexpr uint8_t kCovered = 2;
constexpr uint8_t kFaint = 4;

void MapInk(const ShapedLine& line, int source, GlyphSource* glyphs,
            const LineBox& box, std::vector<uint8_t>* map) {
  for (const ShapedGlyph& g : line.glyphs) {
    if (!g.drawn) continue;
    const Glyph* glyph = glyphs->Get(source, g.glyph);
    const Extents& e = glyph->extents;
    if (!e.Drawn()) continue;
    int x0 = static_cast<int>(g.px - line.drawn_width) + e.left - box.left;
    int y0 = static_cast<int>(g.py) - e.top - box.top;
    for (int r = 0; r < e.rows; r++) {
      int y = y0 + r;
      if (y < 0 || y >= box.Height()) continue;
      for (int c = 0; c < e.width; c++) {
        int x = x0 + c;
        if (x < 0 || x >= box.Width()) continue;
        uint8_t& m = (*map)[static_cast<size_t>(y) * box.Width() + x];
        m |= kCovered;
        int coverage = glyph->At(c, r);
        if (coverage >= kInk)
          m |= kInked;
        else if (coverage > 0)
          m |= kFaint;
      }
    }
  }
}

// A pixel of the overlay from the bits of the reference's map and the
// other's.
uint32_t OverlayPixel(int a, int b) {
  bool ra = a & kInked, rb = b & kInked;
  bool fa = a & kFaint, fb = b & kFaint;
  return ra && rb               ? kBoth
         : ra                   ? kOnlyReference
         : rb                   ? kOnlyOther
         : fa && fb             ? kFaintBoth
         : fa                   ? kFaintReference
         : fb                   ? kFaintOther
         : ((a | b) & kCovered) ? kNeither
                                : kBackground;
}

// The overlay of `line` on `reference`, both aligned at their right ends.
void DrawLineOverlay(const ShapedLine& reference, const ShapedLine& line,
                     int reference_source, int source, GlyphSource* glyphs,
                     Canvas* canvas) {
  const LineBox& box = canvas->box;
  std::vector<uint8_t> a(canvas->pixels.size(), 0), b(a.size(), 0);
  MapInk(reference, reference_source, glyphs, box, &a);
  MapInk(line, source, glyphs, box, &b);
  // Each pair of the maps' three bits looked up, not branched on: the
  // pixels' bits change at every edge of the ink.
  static const std::array<uint32_t, 64> colours = [] {
    std::array<uint32_t, 64> table{};
    for (int i = 0; i < 64; i++) table[i] = OverlayPixel(i & 7, i >> 3);
    return table;
  }();
  for (size_t i = 0; i < a.size(); i++)
    canvas->pixels[i] = colours[(a[i] & 7) | (b[i] & 7) << 3];
}

void DrawFrame(Strip* strip, int left, int top, int right, int bottom,
               int thickness, uint32_t pixel) {
  strip->Fill(left, top, right, top + thickness, pixel);
  strip->Fill(left, bottom - thickness, right, bottom, pixel);
  strip->Fill(left, top, left + thickness, bottom, pixel);
  strip->Fill(right - thickness, top, right, bottom, pixel);
}

// One row's panes of one group, on a worker.
bool DrawRowGroup(const TextSheetLayout& layout, const TextBandLayout& band,
                  int group_index, int row_index, const TextResults& results,
                  const ThreadFaces& faces, GlyphCache* cache,
                  const RenderingMode& rendering, uint64_t call, Strip* strip) {
  drawn_glyphs.Serve(call);
  const TextGroupLayout& group = band.groups[group_index];
  const int sources = static_cast<int>(layout.names.size());
  int line_index = row_index / sources, source = row_index % sources;
  int reference = layout.reference;
  const ShapedLine& line =
      results.At(group_index, band.band, line_index, source);
  const ShapedLine& reference_line =
      results.At(group_index, band.band, line_index, reference);
  GlyphSource glyphs(faces, cache, rendering, band.weight, group.size);
  int y = band.baseline + group.box.top * group.zoom;

  Canvas drawn(group.box);
  if (!layout.boxes)
    DrawLineAsText(line, source, group.size, &glyphs, &drawn);
  else if (!DrawLine(line, source, band.weight, group.size, &glyphs, &drawn))
    return false;
  Magnify(drawn.pixels.data(), group.box.Width(), group.box.Width(),
          group.box.Height(), group.zoom, strip, group.BoxX(0), y);

  Canvas overlay(group.box);
  DrawLineOverlay(reference_line, line, reference, source, &glyphs, &overlay);
  Magnify(overlay.pixels.data(), group.box.Width(), group.box.Width(),
          group.box.Height(), group.zoom, strip, group.BoxX(1), y);

  // The moved marks framed just outside their bitmaps.
  int t = FrameThickness(group.zoom);
  for (const CharacterRow& row : line.characters) {
    if (!Framed(line, row)) continue;
    MarkRect r = MarkRectOf(line, line.glyphs[row.own]);
    int left = group.BoxX(0) + (r.left - group.box.left) * group.zoom;
    int top = band.baseline + r.top * group.zoom;
    int right = left + (r.right - r.left) * group.zoom;
    int bottom = top + (r.bottom - r.top) * group.zoom;
    DrawFrame(strip, left - t, top - t, right + t, bottom + t, t, kMovedFrame);
  }
  return true;
}

// A row's text: the rule above a line's first row (across its column), the
// line's number, the source's name, the moved marks' labels.
void DrawRowLabels(Strip* strip, const TextSheetLayout& layout,
                   const TextBandLayout& band, int row_index) {
  const TextRowLayout& row = band.rows[row_index];
  const int sources = static_cast<int>(layout.names.size());
  int line = row_index / sources, source = row_index % sources;
  int top = std::max(kTextRowPadding, band.baseline - 12);
  if (source == 0) {
    strip->Fill(kMargin, 0, band.column_width - kMargin, 1, kLineRule);
    DrawLabel(strip, Widen(std::to_string(line + 1)), kMargin, top,
              kMargin + kLineNumberWidth, top + kLineHeight,
              DT_LEFT | DT_SINGLELINE);
  }
  std::u16string name = Widen(layout.names[source]);
  if (source == layout.reference) name += u" (ref)";
  DrawLabel(strip, name, kMargin + kLineNumberWidth, top,
            kMargin + kTextLabelWidth - 4, top + kLineHeight,
            DT_LEFT | DT_SINGLELINE);
  for (const MarkLabel& label : row.labels) {
    int y = band.row_height + label.line * kMarkLabelHeight - kTextRowPadding;
    DrawLabel(strip, label.text, label.left, y, label.left + label.width + 2,
              y + kMarkLabelHeight, DT_LEFT | DT_SINGLELINE);
  }
}

void DrawTextHeader(Strip* strip, const std::vector<std::string>& sources,
                    const FontNames& names, int reference,
                    const std::u16string& mode, bool boxes) {
  int left = kMargin, right = strip->width() - kMargin;
  int y = kMargin;
  auto line = [&](const std::u16string& text) {
    DrawLabel(strip, text, left, y, right, y + kLineHeight,
              DT_LEFT | DT_SINGLELINE);
    y += kLineHeight;
  };
  line(boxes ? u"Glyphmere text sheet: each line in each source as the dialog "
               u"draws its glyphs (white advance box, gray glyph, blue "
               u"outline), at its shaped positions, right-aligned"
             : u"Glyphmere text sheet: each line in each source as text (the "
               u"glyphs' gray on their advance boxes' white, the row under the "
               u"baseline in pale blue), at its shaped positions, "
               u"right-aligned");
  for (size_t source = 0; source < sources.size(); source++)
    line(SourceLine(sources[source], names[source],
                    static_cast<int>(source) == reference));
  line(u"Rendering: " + mode);
  y += kLineHeight / 2;
  std::u16string ref = Widen(sources[reference]);
  line(u"Beside each line its overlay on " + ref +
       u"'s line, the two aligned at their right ends; ink is coverage of "
       u"128 or more:");
  y += 2;
  int x = left;
  x = DrawSwatch(strip, x, y, kOnlyReference, u"orange: only " + ref, 170);
  x = DrawSwatch(strip, x, y, kOnlyOther, u"blue: only this source", 180);
  x = DrawSwatch(strip, x, y, kBoth, u"dark gray: both", 140);
  x = DrawSwatch(strip, x, y, kNeither, u"white: neither", 130);
  x = DrawSwatch(strip, x, y, kFaintOther, u"lighter: under 128", 150);
  // A hollow red square: the frame of a moved mark.
  strip->Fill(x, y + 2, x + 12, y + 14, kMovedFrame);
  strip->Fill(x + 2, y + 4, x + 10, y + 12, kBackground);
  DrawLabel(strip,
            u"red frame: a mark moved against " + ref +
                u"; under its row, how far its ink moved (px right, down)",
            x + 18, y, right, y + kLineHeight, DT_LEFT | DT_SINGLELINE);
}

// A band's header over each of its columns: the weight (and in columns,
// the column's lines), and each group's size, zoom and panes' captions.
void DrawTextBandHeader(Strip* strip, const TextBandLayout& band,
                        const std::string& reference, int lines) {
  int top = kLineHeight / 2;
  for (int c = 0; c < band.columns; c++) {
    const int x = c * band.column_width;
    DrawLabel(strip, band.weight == 0 ? u"Regular" : u"Bold", x + kMargin, top,
              x + kMargin + kTextLabelWidth, top + kLineHeight,
              DT_LEFT | DT_SINGLELINE);
    if (band.columns > 1) {
      int first = c * band.lines_per_column + 1;
      int last = std::min(lines, (c + 1) * band.lines_per_column);
      DrawLabel(strip,
                u"lines " + Widen(std::to_string(first)) + u"\u2013" +
                    Widen(std::to_string(last)),
                x + kMargin, top + kLineHeight, x + kMargin + kTextLabelWidth,
                top + 2 * kLineHeight, DT_LEFT | DT_SINGLELINE);
    }
    for (const TextGroupLayout& group : band.groups) {
      const int left = x + group.x, right = left + group.Width();
      const int line = x + group.PaneX(0), on = x + group.PaneX(1);
      DrawLabel(strip,
                Widen(std::to_string(group.size)) + u" px \u00D7" +
                    Widen(std::to_string(group.zoom)),
                left, top, right, top + kLineHeight, DT_CENTER | DT_SINGLELINE);
      DrawLabel(strip, u"line", line, top + kLineHeight,
                line + group.pane_width, top + 2 * kLineHeight,
                DT_CENTER | DT_SINGLELINE);
      DrawLabel(strip, u"on " + Widen(reference), on, top + kLineHeight,
                on + group.pane_width, top + 2 * kLineHeight,
                DT_CENTER | DT_SINGLELINE);
      strip->Fill(left, top + 2 * kLineHeight + 4, right,
                  top + 2 * kLineHeight + 5, 0xA0A0A0);
    }
  }
}

// Writes rows of `width` pixels: through libpng one by one, or compressed
// in pieces on the workers, of up to 64 scanlines and about 128 Ki pixels,
// so that the few scanlines of a wide picture's batch are still shared out.
bool WriteRows(const std::vector<const uint32_t*>& rows, int width,
               const PngSettings& settings, PngWriter* png, WorkerPool* pool) {
  if (!settings.pieces) {
    for (const uint32_t* row : rows)
      if (!png->WriteRow(row)) return false;
    return true;
  }
  const size_t piece_rows = static_cast<size_t>(
      std::max(1, std::min(64, (64 * 2048) / std::max(1, width))));
  size_t count = (rows.size() + piece_rows - 1) / piece_rows;
  std::vector<PngPiece> pieces(count);
  pool->Run(count, [&](const ThreadFaces&, size_t i) {
    size_t first = i * piece_rows;
    int n = static_cast<int>(std::min(piece_rows, rows.size() - first));
    pieces[i] = CompressScanlines(&rows[first], n, width, settings,
                                  first > 0 ? rows[first - 1] : nullptr);
  });
  for (const PngPiece& piece : pieces)
    if (!png->WritePiece(piece)) return false;
  return true;
}

bool WriteStrip(const Strip& strip, int height, const PngSettings& settings,
                PngWriter* png, WorkerPool* pool) {
  std::vector<const uint32_t*> rows;
  for (int y = 0; y < height; y++) rows.push_back(strip.Row(y));
  return WriteRows(rows, strip.width(), settings, png, pool);
}

std::string SizeText(int width, int height) {
  return std::to_string(width) + " x " + std::to_string(height) + " px";
}

}  // namespace

bool DrawTextSheet(const TextSheetLayout& layout, const TextResults& results,
                   GlyphCache* cache, const RenderingMode& rendering,
                   const FontNames& names, const std::u16string& mode,
                   const PngSettings& settings, PngWriter* png,
                   WorkerPool* pool, Timings* timings, std::string* error) {
  Timings unused;
  if (timings == nullptr) timings = &unused;
  const uint64_t call = ++drawing_calls;
  auto make = [&](int width, int height, bool filled = true) {
    auto strip = std::make_unique<Strip>(width, height, filled);
    if (!strip->Valid()) {
      *error = "cannot make a drawing surface of " + SizeText(width, height);
      return std::unique_ptr<Strip>();
    }
    return strip;
  };
  auto write = [&](const Strip& strip, int height) {
    Stopwatch watch(&timings->png);
    return WriteStrip(strip, height, settings, png, pool);
  };
  {
    const int height = HeaderHeight(static_cast<int>(layout.names.size()));
    auto header = make(layout.width, height);
    if (header == nullptr) return false;
    {
      Stopwatch watch(&timings->compose);
      DrawTextHeader(header.get(), layout.names, names, layout.reference, mode,
                     layout.boxes);
    }
    if (!write(*header, height)) return false;
  }
  const int lines = results.grid.lines;
  for (const TextBandLayout& band : layout.bands) {
    {
      auto header = make(layout.width, kTextBandHeaderHeight);
      if (header == nullptr) return false;
      {
        Stopwatch watch(&timings->compose);
        DrawTextBandHeader(header.get(), band, layout.names[layout.reference],
                           lines);
      }
      if (!write(*header, kTextBandHeaderHeight)) return false;
    }
    // Each row is drawn in a strip of its own, as wide as its column, and
    // the picture's scanlines are cut from the strips a window of them at
    // a time: the window draws every row that starts above its bottom and
    // is not drawn yet, puts its scanlines together column by column from
    // the rows they cross, and lets go of the rows that end in it. A row
    // across two windows is drawn once and kept for the next. With one
    // column the scanlines are the strips' own.
    const int columns = band.columns;
    const int rows = static_cast<int>(band.rows.size());
    const int per_column =
        static_cast<int>(layout.names.size()) * band.lines_per_column;
    const int top = band.y + kTextBandHeaderHeight;
    int tallest = band.row_height, bottom = top;
    for (const TextRowLayout& row : band.rows) {
      tallest = std::max(tallest, row.height);
      bottom = std::max(bottom, row.top + row.height);
    }
    // A window as tall as the rows that fit in about 64 MB of strips (half
    // of it with columns, whose scanlines take as much again), up to 96
    // rows, so that the workers get batches large enough to share out.
    double budget = (columns > 1 ? 32.0 : 64.0) * 1024 * 1024;
    double bytes = 4.0 * layout.width * tallest;
    int window = band.row_height * static_cast<int>(std::max(
                                       1.0, std::min(96.0, budget / bytes)));
    struct Drawn {
      int row;
      std::unique_ptr<Strip> strip;
    };
    std::vector<std::deque<Drawn>> live(columns);
    std::vector<int> next(columns), end(columns);
    for (int c = 0; c < columns; c++) {
      next[c] = std::min(rows, c * per_column);
      end[c] = std::min(rows, (c + 1) * per_column);
    }
    std::vector<std::unique_ptr<Strip>> spare;
    std::vector<uint32_t> joined;
    if (columns > 1)
      joined.assign(static_cast<size_t>(layout.width) * window, kBackground);
    const size_t groups = band.groups.size();
    for (int y0 = top; y0 < bottom; y0 += window) {
      const int y1 = std::min(bottom, y0 + window);
      std::vector<std::pair<int, Strip*>> fresh;  // row, its strip
      for (int c = 0; c < columns; c++)
        for (; next[c] < end[c] && band.rows[next[c]].top < y1; next[c]++) {
          std::unique_ptr<Strip> strip;
          if (!spare.empty()) {
            strip = std::move(spare.back());
            spare.pop_back();
          } else {
            // Not cleared here: the workers fill each row's scanlines
            // before drawing on them, which also spreads the first touch
            // of the new memory over them.
            strip = make(band.column_width, tallest, false);
            if (strip == nullptr) return false;
          }
          fresh.push_back({next[c], strip.get()});
          live[c].push_back({next[c], std::move(strip)});
        }
      std::vector<const uint32_t*> scanlines;
      {
        Stopwatch watch(&timings->compose);
        // Filled directly, not through the layer, whose drawing calls
        // share one lock; only the scanlines the row has, about 256 Ki
        // pixels of them a task, so that a window of a few tall or wide
        // rows (a new strip's pages faulted in as they are filled) is
        // still shared out.
        const int fill_rows = std::max(1, (1 << 18) / band.column_width);
        std::vector<std::pair<size_t, int>> fills;  // the row, the first y
        for (size_t i = 0; i < fresh.size(); i++)
          for (int y = 0; y < band.rows[fresh[i].first].height; y += fill_rows)
            fills.emplace_back(i, y);
        pool->Run(fills.size(), [&](const ThreadFaces&, size_t f) {
          const auto& [i, y] = fills[f];
          fresh[i].second->Fill(
              0, y, band.column_width,
              std::min(y + fill_rows, band.rows[fresh[i].first].height),
              kBackground);
        });
        // The last row's largest size first, so that the batch ends on
        // small tasks when the sizes are given smallest first.
        size_t tasks = fresh.size() * groups;
        std::atomic<bool> ok{true};
        pool->Run(tasks, [&](const ThreadFaces& faces, size_t task) {
          size_t i = tasks - 1 - task;
          const std::pair<int, Strip*>& row = fresh[i / groups];
          if (!DrawRowGroup(layout, band, static_cast<int>(i % groups),
                            row.first, results, faces, cache, rendering, call,
                            row.second))
            ok = false;
        });
        if (!ok) {
          *error = "cannot make a drawing surface for a glyph";
          return false;
        }
        // Then each row's labels, a row a task: each row has its own strip.
        pool->Run(fresh.size(), [&](const ThreadFaces&, size_t i) {
          DrawRowLabels(fresh[i].second, layout, band, fresh[i].first);
        });
        if (columns == 1) {
          for (const Drawn& d : live[0]) {
            const TextRowLayout& row = band.rows[d.row];
            for (int y = std::max(y0, row.top);
                 y < std::min(y1, row.top + row.height); y++)
              scanlines.push_back(d.strip->Row(y - row.top));
          }
        } else {
          // Each column into its own x range of the joined scanlines; the
          // background under a column that has ended, and right of the
          // last column (which the fill at the start left there).
          pool->Run(columns, [&](const ThreadFaces&, size_t c) {
            const int x = static_cast<int>(c) * band.column_width;
            const size_t bytes_wide = sizeof(uint32_t) * band.column_width;
            auto found = live[c].begin();
            for (int y = y0; y < y1; y++) {
              uint32_t* to =
                  &joined[static_cast<size_t>(y - y0) * layout.width + x];
              while (found != live[c].end() &&
                     band.rows[found->row].top + band.rows[found->row].height <=
                         y)
                ++found;
              if (found == live[c].end() || band.rows[found->row].top > y) {
                std::fill(to, to + band.column_width, kBackground);
                continue;
              }
              std::memcpy(to, found->strip->Row(y - band.rows[found->row].top),
                          bytes_wide);
            }
          });
          for (int y = y0; y < y1; y++)
            scanlines.push_back(
                &joined[static_cast<size_t>(y - y0) * layout.width]);
        }
      }
      {
        Stopwatch watch(&timings->png);
        if (!WriteRows(scanlines, layout.width, settings, png, pool))
          return false;
      }
      for (std::deque<Drawn>& column : live)
        while (!column.empty() &&
               band.rows[column.front().row].top +
                       band.rows[column.front().row].height <=
                   y1) {
          spare.push_back(std::move(column.front().strip));
          column.pop_front();
        }
    }
  }
  // The margin under the last band.
  auto margin = make(layout.width, kMargin);
  return margin != nullptr && write(*margin, kMargin);
}

}  // namespace sheet
