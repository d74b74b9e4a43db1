// The text sheet's layout and pixels. Each glyph of a line is drawn by the
// view's own DrawGlyph on a scratch canvas and merged into the line, so
// that a later glyph's white advance box or the white round its image
// never covers an earlier glyph's ink: blue wherever any glyph drew its
// outline, else the darkest gray any glyph put there (white being the
// lightest), else the background. A line of one glyph is therefore the
// dialog's view of it. The line is then magnified into the row's strip on
// a worker, and the row's text drawn there after all its lines.
#include "sheet/text/draw.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <unordered_map>
#include <utility>

#include "sheet/glyphs/measure.h"

namespace sheet {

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
  const int width = box.Width();
  // The levels from (x, y) on, in the box's coordinates of the line.
  auto at = [&](int x, int y) {
    return &levels[static_cast<size_t>(y - box.top) * width + (x - box.left)];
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
    // Each loop clipped to the box first, not pixel by pixel: the box
    // and the glyph's image, where the image is darker.
    const int left = std::max(ox, box.left);
    const int right = std::min(ox + e.advance, box.right);
    for (int y = std::max(oy - size, box.top); y < std::min(oy, box.bottom);
         y++) {
      uint16_t* p = at(left, y);
      for (int x = left; x < right; x++, p++)
        if (*p == kUntouched) *p = 255;
    }
    const int gx = ox + e.left, gy = oy - e.top;
    const int c0 = std::max(0, box.left - gx);
    const int c1 = std::min(e.width, box.right - gx);
    const uint8_t* coverage =
        glyph->coverage.empty() ? nullptr : glyph->coverage.data();
    for (int r = std::max(0, box.top - gy);
         r < std::min(e.rows, box.bottom - gy); r++) {
      uint16_t* p = at(gx + c0, gy + r);
      for (int c = c0; c < c1; c++, p++) {
        int ink = coverage != nullptr
                      ? coverage[static_cast<size_t>(r) * e.width + c]
                      : 0;
        uint16_t level = static_cast<uint16_t>(255 - ink);
        if (*p == kUntouched || level < *p) *p = level;
      }
    }
    if (e.advance > 0) {
      line_left = any ? std::min(line_left, ox) : ox;
      line_right = any ? std::max(line_right, ox + e.advance) : ox + e.advance;
      any = true;
    }
  }
  if (box.top <= 0 && 0 < box.bottom) {
    uint16_t* p = at(std::max(line_left, box.left), 0);
    for (int x = std::max(line_left, box.left);
         x < std::min(line_right, box.right); x++, p++)
      if (*p == kUntouched || *p == 255) *p = kBaselineMark;
  }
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

}  // namespace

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
      results.At(group.index, band.band, line_index, source);
  const ShapedLine& reference_line =
      results.At(group.index, band.band, line_index, reference);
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
  if (source == 0)
    strip->Fill(kMargin, 0, band.column_width - kMargin, 1, kLineRule);
  std::u16string name = Widen(layout.names[source]);
  if (source == layout.reference) name += u" (ref)";
  // At both ends of the row, so that it is named where the eye is.
  for (int x : {kMargin, band.label_x}) {
    if (source == 0)
      DrawLabel(strip, Widen(std::to_string(line + 1)), x, top,
                x + kLineNumberWidth, top + kLineHeight,
                DT_LEFT | DT_SINGLELINE);
    DrawLabel(strip, name, x + kLineNumberWidth, top, x + kTextLabelWidth - 4,
              top + kLineHeight, DT_LEFT | DT_SINGLELINE);
  }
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

// A band's captions over one of its columns at x: the weight, each
// group's size, zoom and panes' captions.
void DrawTextCaptions(Strip* strip, const TextBandLayout& band,
                      const std::string& reference, int x) {
  int top = kLineHeight / 2;
  DrawLabel(strip, band.weight == 0 ? u"Regular" : u"Bold", x + kMargin, top,
            x + kMargin + kTextLabelWidth, top + kLineHeight,
            DT_LEFT | DT_SINGLELINE);
  for (const TextGroupLayout& group : band.groups) {
    const int left = x + group.x, right = left + group.Width();
    const int line = x + group.PaneX(0), on = x + group.PaneX(1);
    DrawLabel(strip,
              Widen(std::to_string(group.size)) + u" px \u00D7" +
                  Widen(std::to_string(group.zoom)),
              left, top, right, top + kLineHeight, DT_CENTER | DT_SINGLELINE);
    DrawLabel(strip, u"line", line, top + kLineHeight, line + group.pane_width,
              top + 2 * kLineHeight, DT_CENTER | DT_SINGLELINE);
    DrawLabel(strip, u"on " + Widen(reference), on, top + kLineHeight,
              on + group.pane_width, top + 2 * kLineHeight,
              DT_CENTER | DT_SINGLELINE);
    strip->Fill(left, top + 2 * kLineHeight + 4, right,
                top + 2 * kLineHeight + 5, 0xA0A0A0);
  }
}

// A band's header over each of its columns: its captions, and in columns
// the column's lines.
void DrawTextBandHeader(Strip* strip, const TextBandLayout& band,
                        const std::string& reference, int lines) {
  int top = kLineHeight / 2;
  for (int c = 0; c < band.columns; c++) {
    const int x = c * band.column_width;
    DrawTextCaptions(strip, band, reference, x);
    if (band.lines_per_column < lines) {
      const int column = band.first_column + c;
      int first = column * band.lines_per_column + 1;
      int last = std::min(lines, (column + 1) * band.lines_per_column);
      DrawLabel(strip,
                u"lines " + Widen(std::to_string(first)) + u"\u2013" +
                    Widen(std::to_string(last)),
                x + kMargin, top + kLineHeight, x + kMargin + kTextLabelWidth,
                top + 2 * kLineHeight, DT_LEFT | DT_SINGLELINE);
    }
  }
}

uint64_t NewDrawingCall() { return ++drawing_calls; }

}  // namespace sheet
