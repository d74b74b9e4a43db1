// The text sheet's picture, drawn from lines shaped on the demo fonts and
// read back whole. What each row must hold is worked out here apart from
// the drawing code: each glyph rendered by FreeType directly from the index
// and place the shaping gave it, drawn by the view's rule (white advance
// box, gray image, blue outline) and merged by the sheet's rule (blue where
// any glyph has its outline, else the darkest gray, else the background);
// the overlay by the ink rule (coverage of 128 or more); the layout by the
// rules written out below. A line of one letter is checked against the
// dialog's own view of that letter.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Glyphmere.h"
#include "sheet/cli/options.h"
#include "sheet/draw/compose.h"
#include "sheet/text/lines.h"
#include "sheet/text/measure.h"
#include "sheet/text/picture.h"
#include "sheet/text/shape.h"
#include "support/demo_sources.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;
using glyphmere::testing::Image;

// The sheet's lengths, written out: the margin round the picture, the
// header (eight lines of 16 px and two margins), a band's header (four
// lines), the label column, the gap between a line's pane and its overlay,
// the least pane width, the padding above and below a row's glyphs, one
// line of label text and one line of offset labels; the gap before the
// label column again at a row's right end; the band's captions again
// above every 13th line of a column (lines 14, 27, 40 ...).
constexpr int kMargin = 12;
constexpr int kHeader = 8 * 16 + 2 * 12;
constexpr int kBandHeader = 4 * 16;
constexpr int kLabelColumn = 100;
constexpr int kPaneGap = 8;
constexpr int kMinPane = 72;
constexpr int kPadding = 3;
constexpr int kTextLine = 16;
constexpr int kOffsetLine = 14;
constexpr int kOffsetGap = 4;
constexpr int kGroupGap = 20;
constexpr int kCaptionsEvery = 13;
// The captions repeated in a column of `lines` lines.
constexpr int Repeats(int lines) {
  return lines > 0 ? (lines - 1) / kCaptionsEvery : 0;
}

constexpr uint32_t kBackground = 0xF0F0F0;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kOnlyReference = 0xE69F00;
constexpr uint32_t kOnlyOther = 0x0072B2;
constexpr uint32_t kBoth = 0x404040;
constexpr uint32_t kRed = 0xE00000;
constexpr uint32_t kBaselineMark = 0xB8C8F0;  // under a line drawn as text
// Coverage under 128 where neither line inks the pixel: the colour, 40 %
// of it on white, each channel to the nearest.
constexpr uint32_t Lighter(uint32_t colour) {
  auto channel = [](uint32_t c) { return (4 * c + 6 * 255 + 5) / 10; };
  return channel(colour >> 16) << 16 | channel((colour >> 8) & 0xFF) << 8 |
         channel(colour & 0xFF);
}

struct Decoded {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const {
    return pixels[static_cast<size_t>(y) * width + x];
  }
};

// The whole file through libpng's reader, every row; empty on an error.
Decoded Decode(const std::string& path) {
  Decoded out;
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return out;
  }
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.pixels.resize(static_cast<size_t>(out.width) * out.height);
  for (size_t i = 0; i < out.pixels.size(); i++)
    out.pixels[i] = static_cast<uint32_t>(rgb[3 * i]) << 16 |
                    static_cast<uint32_t>(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
  return out;
}

// A glyph by index from FreeType directly: default load flags, normal
// render, the advance in whole pixels floored.
struct Direct {
  bool ok = false;
  int advance = 0, left = 0, top = 0, width = 0, rows = 0;
  std::vector<uint8_t> coverage;
  int At(int c, int r) const { return coverage[r * width + c]; }
};

class DirectRenderer {
 public:
  DirectRenderer() { FT_Init_FreeType(&library_); }
  ~DirectRenderer() {
    for (auto& face : faces_) FT_Done_Face(face.second);
    FT_Done_FreeType(library_);
  }
  const Direct& Render(const std::string& path, int size, unsigned index) {
    auto key = std::make_tuple(path, size, index);
    auto found = glyphs_.find(key);
    if (found != glyphs_.end()) return found->second;
    Direct& d = glyphs_[key];
    FT_Face& face = faces_[path];
    if (face == nullptr && FT_New_Face(library_, path.c_str(), 0, &face) != 0)
      return d;
    FT_Set_Pixel_Sizes(face, 0, size);
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0 ||
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
      return d;
    const FT_GlyphSlot slot = face->glyph;
    d.ok = slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY ||
           slot->bitmap.rows == 0 || slot->bitmap.width == 0;
    d.advance = static_cast<int>(slot->advance.x >> 6);
    d.left = slot->bitmap_left;
    d.top = slot->bitmap_top;
    d.width = static_cast<int>(slot->bitmap.width);
    d.rows = static_cast<int>(slot->bitmap.rows);
    d.coverage.resize(static_cast<size_t>(d.width) * d.rows);
    for (int r = 0; r < d.rows; r++)
      for (int c = 0; c < d.width; c++)
        d.coverage[r * d.width + c] =
            slot->bitmap.buffer[r * slot->bitmap.pitch + c];
    return d;
  }

 private:
  FT_Library library_ = nullptr;
  std::map<std::string, FT_Face> faces_;
  std::map<std::tuple<std::string, int, unsigned>, Direct> glyphs_;
};

// A rectangle x from a line's right end, y down from the baseline.
struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  void Grow(const Box& b) {
    left = std::min(left, b.left);
    top = std::min(top, b.top);
    right = std::max(right, b.right);
    bottom = std::max(bottom, b.bottom);
  }
};

// The view's cell of a glyph at its place on the line: the bitmap, the
// advance box (size rows above the origin) and the outline one column past
// it, with a pixel to spare all round.
Box CellOf(const Direct& d, int x, int y, int size) {
  return {x + std::min(d.left - 1, -1), y + std::min(-d.top - 1, -size - 1),
          x + std::max(d.left + d.width + 1, d.advance + 2),
          y + std::max(-d.top + d.rows + 1, 1)};
}

// One test's run: the lines shaped for the three sources at one size and
// weight, measured, laid out and drawn to a PNG, decoded.
struct Sheet {
  sheet::Options options;
  sheet::TextResults results;
  sheet::TextSheetLayout layout;
  Decoded picture;
  std::string error;
};

void Shape(sheet::WorkerPool* pool, sheet::GlyphCache* cache,
           const std::vector<std::u32string>& lines, Sheet* out) {
  const sheet::Options& o = out->options;
  sheet::TextGrid grid{static_cast<int>(o.sizes.size()),
                       static_cast<int>(o.weights.size()),
                       static_cast<int>(lines.size()), 3};
  out->results.Resize(grid);
  out->results.names = {"Win", "Ros", "Wine"};
  sheet::RenderingMode mode = sheet::ModeOf(o.hinting);
  pool->Run(grid.Tasks(), [&](const sheet::ThreadFaces& faces, size_t task) {
    sheet::LineKey k = grid.Key(task * 3);
    sheet::ShapedLine three[3];
    for (int s = 0; s < 3; s++)
      three[s] = sheet::ShapeLine(faces, s, o.weights[k.band], o.sizes[k.group],
                                  lines[k.line], mode, cache);
    sheet::MeasureLines(three, 3, o.reference);
    for (int s = 0; s < 3; s++)
      out->results.At(k.group, k.band, k.line, s) = std::move(three[s]);
  });
}

// Draws `out`'s results as laid out into `path` and decodes it.
void Draw(sheet::WorkerPool* pool, sheet::GlyphCache* cache,
          const std::string& path, Sheet* out) {
  sheet::FontNames names(3);
  for (int s = 0; s < 3; s++)
    for (int b = 0; b < 2; b++) names[s][b] = {u"Family", u"Version 1"};
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  sheet::PngWriter png;
  bool ok =
      png.Start(file, out->layout.width, out->layout.height, out->options.png);
  ok = ok && sheet::DrawTextSheet(out->layout, out->results, cache,
                                  sheet::ModeOf(out->options.hinting), names,
                                  u"hinting native", out->options.png, &png,
                                  pool, nullptr, &out->error);
  ok = png.Finish() && ok;
  std::fclose(file);
  ASSERT_TRUE(ok) << out->error << png.error();
  out->picture = Decode(path);
  fs::remove(path);
  ASSERT_EQ(out->picture.width, out->layout.width);
  ASSERT_EQ(out->picture.height, out->layout.height);
}

// A file of this test process's own: ctest runs the cases of one
// parameter in several processes at once.
std::string TempPng(const std::string& name) {
  const ::testing::TestInfo* test =
      ::testing::UnitTest::GetInstance()->current_test_info();
  std::string file = "glyphmere-text-sheet-" + std::to_string(getpid()) + "-" +
                     test->name() + "-" + name + ".png";
  for (char& c : file)
    if (c == '/') c = '-';
  return (fs::temp_directory_path() / file).string();
}

std::string Hex(uint32_t pixel) {
  char text[16];
  std::snprintf(text, sizeof text, "%06X", pixel);
  return text;
}

// Where a one-size, one-weight sheet's rows and panes must be, and what
// each pane must hold, from the shaped lines and FreeType alone.
class Expected {
 public:
  Expected(const Sheet& sheet, DirectRenderer* renderer)
      : sheet_(sheet), renderer_(renderer) {
    const sheet::Options& o = sheet.options;
    size_ = o.sizes[0];
    zoom_ = sheet.layout.zooms[0];
    // The box of every line of every source: each drawn glyph's cell.
    box_ = {-1, -size_ - 1, 2, 1};
    for (int l = 0; l < sheet.results.grid.lines; l++)
      for (int s = 0; s < 3; s++) {
        const sheet::ShapedLine& line = Line(l, s);
        for (const sheet::ShapedGlyph& g : line.glyphs)
          if (g.drawn) box_.Grow(CellOf(Glyph(s, g), X(line, g), Y(g), size_));
      }
    pane_ = std::max(kMinPane, box_.Width() * zoom_);
    ascent_ = -box_.top * zoom_;
    int descent = std::max(box_.bottom * zoom_, kTextLine - ascent_);
    row_height_ = 2 * kPadding + ascent_ + descent;
    width_ = std::max(1100, ColumnWidth());
    // Rows one under the other; a row with moved marks has lines of offset
    // labels under it, as many as its labels need when each goes on the
    // first line where it clears the labels left of it.
    int y = kHeader + kBandHeader;
    for (int l = 0; l < sheet.results.grid.lines; l++)
      for (int s = 0; s < 3; s++) {
        if (s == 0 && l > 0 && l % kCaptionsEvery == 0) y += kBandHeader;
        tops_.push_back(y);
        // Left to right; marks at one place in the order of their
        // characters.
        const std::vector<Moved> marks = MovedMarks(l, s);
        std::vector<std::pair<int, size_t>> spans;  // left, index
        for (size_t i = 0; i < marks.size(); i++)
          spans.push_back({marks[i].label_left, i});
        std::sort(spans.begin(), spans.end());
        std::vector<int> ends, lines(marks.size());
        for (auto& span : spans) {
          size_t k = 0;
          while (k < ends.size() && ends[k] + kOffsetGap > span.first) k++;
          if (k == ends.size()) ends.push_back(0);
          ends[k] = span.first + marks[span.second].label_width;
          lines[span.second] = static_cast<int>(k);
        }
        label_lines_.push_back(lines);
        heights_.push_back(row_height_ +
                           static_cast<int>(ends.size()) * kOffsetLine);
        y += heights_.back();
      }
    height_ = y + kMargin;
  }

  int width() const { return width_; }
  int height() const { return height_; }
  int RowTop(int line, int source) const { return tops_[line * 3 + source]; }
  int RowHeight(int line, int source) const {
    return heights_[line * 3 + source];
  }
  // The label column, the panes, the gap and the label column again, in
  // their margins: what a column of lines needs when a band is set in
  // columns.
  int ColumnWidth() const {
    return kMargin + kLabelColumn + 2 * pane_ + kPaneGap + kGroupGap +
           kLabelColumn + kMargin;
  }
  // The left edge of the label column at a row's right end.
  int RightLabelX() const {
    return kMargin + kLabelColumn + 2 * pane_ + kPaneGap + kGroupGap;
  }
  // The top of the line of offset labels that moved mark `mark` (in
  // MovedMarks' order) has its label on.
  int LabelTop(int line, int source, size_t mark) const {
    return RowTop(line, source) + row_height_ - kPadding +
           label_lines_[line * 3 + source][mark] * kOffsetLine;
  }
  int DrawnWidth(int line, int source) const {
    return static_cast<int>(Line(line, source).drawn_width);
  }
  int Baseline(int line, int source) const {
    return RowTop(line, source) + kPadding + ascent_;
  }
  // The left edge of the zoomed box in pane 0 (the line) or 1 (the overlay).
  int BoxX(int pane) const {
    return kMargin + kLabelColumn + pane * (pane_ + kPaneGap) + pane_ -
           box_.Width() * zoom_;
  }
  const Box& box() const { return box_; }
  int zoom() const { return zoom_; }

  // The line's pixels over the box, unzoomed, by the view's rule for each
  // glyph and the merge rule.
  std::vector<uint32_t> LinePixels(int l, int s) const {
    const int w = box_.Width(), h = box_.Height();
    const int kNone = -1, kOutline = 1000;
    std::vector<int> level(static_cast<size_t>(w) * h, kNone);
    auto put = [&](int x, int y, int value) {
      if (x < box_.left || x >= box_.right || y < box_.top || y >= box_.bottom)
        return;
      int& there = level[(y - box_.top) * w + (x - box_.left)];
      if (there == kOutline || value == kOutline)
        there = kOutline;
      else if (there == kNone || value < there)
        there = value;
    };
    const sheet::ShapedLine& line = Line(l, s);
    if (!sheet_.options.text_boxes) return TextPixels(l, s);
    for (const sheet::ShapedGlyph& g : line.glyphs) {
      if (!g.drawn) continue;
      const Direct& d = Glyph(s, g);
      const int ox = X(line, g), oy = Y(g);
      for (int y = -size_; y < 0; y++)
        for (int x = 0; x < d.advance; x++) put(ox + x, oy + y, 255);
      for (int r = 0; r < d.rows; r++)
        for (int c = 0; c < d.width; c++)
          put(ox + d.left + c, oy - d.top + r, 255 - d.At(c, r));
      for (int x = 0; x <= d.advance; x++) {
        put(ox + x, oy - size_, kOutline);
        put(ox + x, oy - 1, kOutline);
      }
      for (int y = -size_; y < 0; y++) {
        put(ox, oy + y, kOutline);
        put(ox + d.advance, oy + y, kOutline);
      }
    }
    std::vector<uint32_t> pixels(level.size());
    for (size_t i = 0; i < level.size(); i++)
      pixels[i] = level[i] == kNone ? kBackground
                  : level[i] == kOutline
                      ? kBlue
                      : static_cast<uint32_t>(level[i]) * 0x010101u;
    return pixels;
  }

  // The line as text: each glyph's advance box white and its gray (the
  // darkest there) over the boxes, no outline, and the row under the
  // baseline, across the boxes, pale blue where it is white or empty.
  std::vector<uint32_t> TextPixels(int l, int s) const {
    const int w = box_.Width(), h = box_.Height();
    const int kNone = -1;
    std::vector<int> level(static_cast<size_t>(w) * h, kNone);
    auto at = [&](int x, int y) -> int* {
      if (x < box_.left || x >= box_.right || y < box_.top || y >= box_.bottom)
        return nullptr;
      return &level[(y - box_.top) * w + (x - box_.left)];
    };
    const sheet::ShapedLine& line = Line(l, s);
    int left = 0, right = 0;
    bool any = false;
    for (const sheet::ShapedGlyph& g : line.glyphs) {
      if (!g.drawn) continue;
      const Direct& d = Glyph(s, g);
      const int ox = X(line, g), oy = Y(g);
      for (int y = -size_; y < 0; y++)
        for (int x = 0; x < d.advance; x++)
          if (int* p = at(ox + x, oy + y))
            if (*p == kNone) *p = 255;
      for (int r = 0; r < d.rows; r++)
        for (int c = 0; c < d.width; c++)
          if (int* p = at(ox + d.left + c, oy - d.top + r))
            if (*p == kNone || 255 - d.At(c, r) < *p) *p = 255 - d.At(c, r);
      if (d.advance > 0) {
        left = any ? std::min(left, ox) : ox;
        right = any ? std::max(right, ox + d.advance) : ox + d.advance;
        any = true;
      }
    }
    const int kMark = 1000;
    for (int x = left; x < right; x++)
      if (int* p = at(x, 0))
        if (*p == kNone || *p == 255) *p = kMark;
    std::vector<uint32_t> pixels(level.size());
    for (size_t i = 0; i < level.size(); i++)
      pixels[i] = level[i] == kNone ? kBackground
                  : level[i] == kMark
                      ? kBaselineMark
                      : static_cast<uint32_t>(level[i]) * 0x010101u;
    return pixels;
  }

  // The overlay of source s's line on the reference's.
  std::vector<uint32_t> OverlayPixels(int l, int s) const {
    const int w = box_.Width(), h = box_.Height();
    std::vector<int> ink(static_cast<size_t>(w) * h, 0);
    auto mark = [&](int source, int bit) {
      const sheet::ShapedLine& line = Line(l, source);
      for (const sheet::ShapedGlyph& g : line.glyphs) {
        if (!g.drawn) continue;
        const Direct& d = Glyph(source, g);
        for (int r = 0; r < d.rows; r++)
          for (int c = 0; c < d.width; c++) {
            int x = X(line, g) + d.left + c - box_.left;
            int y = Y(g) - d.top + r - box_.top;
            if (x < 0 || y < 0 || x >= w || y >= h) continue;
            const int v = d.At(c, r);
            ink[y * w + x] |= 4 | (v >= 128 ? bit : v > 0 ? bit << 3 : 0);
          }
      }
    };
    mark(sheet_.options.reference, 1);
    mark(s, 2);
    std::vector<uint32_t> pixels(ink.size());
    for (size_t i = 0; i < ink.size(); i++)
      pixels[i] = (ink[i] & 3) == 3     ? kBoth
                  : ink[i] & 1          ? kOnlyReference
                  : ink[i] & 2          ? kOnlyOther
                  : (ink[i] & 24) == 24 ? Lighter(kBoth)
                  : ink[i] & 8          ? Lighter(kOnlyReference)
                  : ink[i] & 16         ? Lighter(kOnlyOther)
                  : ink[i] & 4          ? kWhite
                                        : kBackground;
    return pixels;
  }

  // Compares a pane's zoomed box in the picture with `pixels`, and the
  // rest of the pane (left of the box) with the background; "" when equal.
  std::string CheckPane(const Decoded& picture, int l, int s, int pane,
                        const std::vector<uint32_t>& pixels) const {
    const int x0 = BoxX(pane);
    const int y0 = Baseline(l, s) + box_.top * zoom_;
    for (int y = 0; y < box_.Height() * zoom_; y++)
      for (int x = 0; x < box_.Width() * zoom_; x++) {
        uint32_t want = pixels[(y / zoom_) * box_.Width() + x / zoom_];
        if (Framed(l, s, x0 + x, y0 + y)) continue;
        uint32_t got = picture.At(x0 + x, y0 + y);
        if (got != want)
          return "line " + std::to_string(l + 1) + " source " +
                 std::to_string(s) + " pane " + std::to_string(pane) +
                 " at box pixel (" + std::to_string(x) + ", " +
                 std::to_string(y) + "): " + Hex(got) + ", wanted " + Hex(want);
      }
    const int pane_left = kMargin + kLabelColumn + pane * (pane_ + kPaneGap);
    for (int y = y0; y < y0 + box_.Height() * zoom_; y++)
      for (int x = pane_left; x < x0; x++)
        if (picture.At(x, y) != kBackground)
          return "pane " + std::to_string(pane) + " left of its box at (" +
                 std::to_string(x) + ", " + std::to_string(y) + ") is " +
                 Hex(picture.At(x, y));
    return "";
  }

  // A moved mark of a row: its frame's rectangle in the picture (outside
  // edge) and its label's place.
  struct Moved {
    int left, top, right, bottom, thickness;
    std::u16string text;
    int label_left, label_width;
  };
  std::vector<Moved> MovedMarks(int l, int s) const {
    std::vector<Moved> marks;
    const sheet::ShapedLine& line = Line(l, s);
    const sheet::ShapedLine& ref = Line(l, sheet_.options.reference);
    for (size_t c = 0; c < line.characters.size(); c++) {
      const sheet::CharacterRow& row = line.characters[c];
      if (row.status != sheet::TextStatus::kMoved || !row.mark || row.own < 0)
        continue;
      const sheet::ShapedGlyph& g = line.glyphs[row.own];
      if (!g.drawn) continue;
      const Direct& d = Glyph(s, g);
      int x = X(line, g), y = Y(g);
      Box b = d.width > 0 && d.rows > 0
                  ? Box{x + d.left, y - d.top, x + d.left + d.width,
                        y - d.top + d.rows}
                  : Box{x, y - 1, x + 1, y};
      int t = zoom_ >= 4 ? 2 : 1;
      Moved m;
      m.thickness = t;
      m.left = BoxX(0) + (b.left - box_.left) * zoom_ - t;
      m.right = BoxX(0) + (b.right - box_.left) * zoom_ + t;
      // Filled in by the row's baseline later: kept relative here.
      m.top = b.top * zoom_ - t;
      m.bottom = b.bottom * zoom_ + t;
      // How far its ink lands from where the reference's lands on its
      // letter (InkOn), in hundredths; where one has no ink, the change of
      // the offset as drawn: rounded origins.
      const sheet::CharacterRow& r = ref.characters[c];
      auto drawn_offset = [&](const sheet::ShapedLine& ln,
                              const sheet::CharacterRow& cr, int axis) {
        const sheet::ShapedGlyph& mg = ln.glyphs[cr.own];
        int64_t at = axis == 0 ? mg.x : mg.y;
        int64_t by = axis == 0 ? cr.dx : cr.dy;
        return Round(at) - Round(at - by);
      };
      if (row.has_offset && r.has_offset) {
        int64_t a[2], b[2], dx, dy;
        if (InkOn(l, s, c, a) && InkOn(l, sheet_.options.reference, c, b)) {
          dx = a[0] - b[0];
          dy = a[1] - b[1];
        } else {
          dx = 100 * (drawn_offset(line, row, 0) - drawn_offset(ref, r, 0));
          dy = 100 * (drawn_offset(line, row, 1) - drawn_offset(ref, r, 1));
        }
        auto part = [](int64_t v) {
          char text[32];
          std::snprintf(text, sizeof text, "%c%lld.%02lld", v < 0 ? '-' : '+',
                        static_cast<long long>(std::llabs(v) / 100),
                        static_cast<long long>(std::llabs(v) % 100));
          return std::string(text);
        };
        m.text = sheet::Widen(part(dx) + "," + part(dy));
      } else {
        m.text = u"moved";
      }
      m.label_width = TextWidth(m.text);
      int pane_left = kMargin + kLabelColumn;
      int centre = BoxX(0) + (b.left - box_.left) * zoom_ +
                   (b.right - b.left) * zoom_ / 2;
      m.label_left =
          std::max(pane_left, std::min(centre - m.label_width / 2,
                                       pane_left + pane_ - m.label_width));
      marks.push_back(m);
    }
    return marks;
  }

 private:
  const sheet::ShapedLine& Line(int l, int s) const {
    return sheet_.results.At(0, 0, l, s);
  }
  const Direct& Glyph(int s, const sheet::ShapedGlyph& g) const {
    return renderer_->Render(
        support::DemoFonts().files[s][sheet_.options.weights[0]], size_,
        g.glyph);
  }
  // A glyph's origin from the line's right end.
  //
  // Worked out from the shaped positions (the text table's x and y) by the
  // placing rule: each origin rounded to whole pixels, halves up, less the
  // pen rounded so, after the advances as drawn (the rounded pens'
  // differences) of the glyphs before it that lie within the bound; the
  // line's right end is where the last of those leaves the pen.
  int X(const sheet::ShapedLine& line, const sheet::ShapedGlyph& g) const {
    int64_t exact = 0, drawn = 0, at = 0;
    for (const sheet::ShapedGlyph& other : line.glyphs) {
      const int64_t offset = Round(other.x) - Round(exact);
      const int64_t advance = Round(exact + other.advance) - Round(exact);
      exact += other.advance;
      const sheet::Extents& e = other.extents;
      if (&other == &g) at = drawn + offset;
      if (sheet::WithinBound(size_, static_cast<long>(e.left + offset),
                             static_cast<long>(e.top - Round(other.y)), e.width,
                             e.rows, static_cast<long>(advance)))
        drawn += advance;
    }
    return static_cast<int>(at - drawn);
  }
  static int Y(const sheet::ShapedGlyph& g) {
    return static_cast<int>(Round(g.y));
  }
  static int64_t Round(int64_t units) {
    return static_cast<int64_t>(std::floor((units + 32) / 64.0));
  }
  // Inside a moved mark's frame line, which the pane checks leave to the
  // frame test.
  // Where the ink of character c's mark of line l of source s lands on the
  // ink of its base (the glyph drawing the nearest earlier character that
  // is not a mark), by FreeType's bitmaps at the places worked out above,
  // in hundredths of a pixel: its coverage-weighted centroid from the
  // base's box of covered pixels, x from the centre, y from the bottom
  // edge below it, the top edge above it, the centre within it. False when
  // either has no ink.
  bool InkOn(int l, int s, size_t c, int64_t place[2]) const {
    const sheet::ShapedLine& line = Line(l, s);
    const sheet::CharacterRow& row = line.characters[c];
    size_t b = c;
    while (b > 0 && line.characters[b].mark) b--;
    if (row.own < 0 || line.characters[b].mark ||
        line.characters[b].drawn_by < 0)
      return false;
    const sheet::ShapedGlyph& mg = line.glyphs[row.own];
    const sheet::ShapedGlyph& bg = line.glyphs[line.characters[b].drawn_by];
    if (!mg.drawn || !bg.drawn) return false;
    struct Ink {
      double weight = 0, cx = 0, cy = 0;
      int left = 1 << 30, top = 1 << 30, right = -(1 << 30),
          bottom = -(1 << 30);
    };
    auto ink = [&](const sheet::ShapedGlyph& g) {
      Ink k;
      const Direct& d = Glyph(s, g);
      const int x0 = X(line, g) + d.left, y0 = Y(g) - d.top;
      for (int r = 0; r < d.rows; r++)
        for (int col = 0; col < d.width; col++) {
          const int v = d.At(col, r);
          if (v == 0) continue;
          k.weight += v;
          k.cx += v * (x0 + col + 0.5);
          k.cy += v * (y0 + r + 0.5);
          k.left = std::min(k.left, x0 + col);
          k.right = std::max(k.right, x0 + col + 1);
          k.top = std::min(k.top, y0 + r);
          k.bottom = std::max(k.bottom, y0 + r + 1);
        }
      if (k.weight > 0) {
        k.cx /= k.weight;
        k.cy /= k.weight;
      }
      return k;
    };
    const Ink m = ink(mg), base = ink(bg);
    if (m.weight == 0 || base.weight == 0) return false;
    const double x = m.cx - (base.left + base.right) / 2.0;
    const double y = m.cy > base.bottom ? m.cy - base.bottom
                     : m.cy < base.top  ? m.cy - base.top
                                        : m.cy - (base.top + base.bottom) / 2.0;
    place[0] = std::llround(x * 100);
    place[1] = std::llround(y * 100);
    return true;
  }
  bool Framed(int l, int s, int x, int y) const {
    for (const Moved& m : MovedMarks(l, s)) {
      int top = Baseline(l, s) + m.top, bottom = Baseline(l, s) + m.bottom;
      bool inside = x >= m.left && x < m.right && y >= top && y < bottom;
      bool core = x >= m.left + m.thickness && x < m.right - m.thickness &&
                  y >= top + m.thickness && y < bottom - m.thickness;
      if (inside && !core) return true;
    }
    return false;
  }
  static int TextWidth(const std::u16string& text) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    RECT rect = {0, 0, 0, 0};
    DrawTextW(dc, reinterpret_cast<LPCWSTR>(text.c_str()),
              static_cast<int>(text.size()), &rect,
              DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    DeleteDC(dc);
    return rect.right - rect.left;
  }

  const Sheet& sheet_;
  DirectRenderer* renderer_;
  int size_ = 0, zoom_ = 1;
  Box box_;
  int pane_ = 0, ascent_ = 0, row_height_ = 0, width_ = 0, height_ = 0;
  std::vector<int> tops_, heights_;
  std::vector<std::vector<int>> label_lines_;  // [row][mark]
};

std::u32string U32(const char* utf8) {
  std::u32string line;
  std::string why;
  EXPECT_TRUE(sheet::DecodeLine(utf8, &line, &why)) << why;
  return line;
}

class TextSheetTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    pool_ = new sheet::WorkerPool(4, support::DemoSources());
  }
  static void TearDownTestSuite() {
    delete pool_;
    pool_ = nullptr;
  }
  // Shapes, lays out and draws `lines` at one size and weight.
  void Make(const std::vector<std::u32string>& lines, int size, int bold,
            int zoom, int reference, const std::string& name, Sheet* out,
            bool with_cache = true, bool boxes = false) {
    ASSERT_TRUE(pool_->Ready());
    out->options.text_boxes = boxes;
    out->options.sizes = {size};
    out->options.weights = {bold};
    out->options.zoom = zoom;
    out->options.reference = reference;
    sheet::GlyphCache cache;
    Shape(pool_, &cache, lines, out);
    out->layout = sheet::ComputeTextLayout(out->results, out->options);
    Draw(pool_, with_cache ? &cache : nullptr, TempPng(name), out);
  }
  static sheet::WorkerPool* pool_;
};
sheet::WorkerPool* TextSheetTest::pool_ = nullptr;

}  // namespace

namespace {

// Text as the sheet draws a label: the layer's label font, black, on the
// background, in a rectangle of `width` x `height`.
std::vector<uint32_t> LabelPixels(const std::u16string& text, int width,
                                  int height) {
  sheet::Strip strip(width, height);
  sheet::DrawLabel(&strip, text, 0, 0, width, height, DT_LEFT | DT_SINGLELINE);
  std::vector<uint32_t> pixels;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++)
      pixels.push_back(strip.Row(y)[x] & 0xFFFFFF);
  return pixels;
}

struct RowsCase {
  const char* name;
  std::vector<const char*> lines;
  int size;
  int bold;
  int zoom;  // 0: the size's own
  int reference;
  bool cache;
  bool hide_a_mark;  // one mark of Ros's first line marked not drawn
  bool boxes;        // --text-boxes: the glyphs as the view draws them
};

void PrintTo(const RowsCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const RowsCase kRowsCases[] = {
    // name                                 lines                                              size bold zoom ref cache  hide   boxes
    {"PointedWordAt16Zoom2",                {"בְּרֵאשִׁית"},                                   16,  0,   2,   0,  true,  false, false},
    {"PointedWordAt16Zoom2WithBoxes",       {"בְּרֵאשִׁית"},                                   16,  0,   2,   0,  true,  false, true},
    {"StackedMarksBoldAt20AgainstRos",      {"בָּֽ תִּֽ שָּֽׁ כֱֽ"},                            20,  1,   0,   1,  true,  false, false},
    {"ShinDotsAt12AgainstWine",             {"שׁ שׂ שּׁ שּׂ", "וֹ וּ וֺ"},                       12,  0,   0,   2,  true,  false, true},
    {"LinesOfUnequalWidthRightAligned",     {"שׁ", "וַיֹּאמֶר אֱלֹהִים יְהִי־אוֹר"},           14,  0,   1,   0,  true,  false, false},
    {"GlyphsRenderedAgainWithoutACache",    {"בְּרֵאשִׁית"},                                   16,  0,   2,   0,  false, false, false},
    {"AGlyphNotDrawnIsLeftOut",             {"קָ קֹ ךְ ןִ לֹ"},                                 18,  0,   3,   0,  true,  true,  false},
    {"AGlyphNotDrawnIsLeftOutWithBoxes",    {"קָ קֹ ךְ ןִ לֹ"},                                 18,  0,   3,   0,  true,  true,  true},
};
// clang-format on

class TextSheetRowsTest : public TextSheetTest,
                          public ::testing::WithParamInterface<RowsCase> {
 protected:
  void SetUp() override {
    const RowsCase& c = GetParam();
    std::vector<std::u32string> lines;
    for (const char* line : c.lines) lines.push_back(U32(line));
    sheet_.options.sizes = {c.size};
    sheet_.options.weights = {c.bold};
    sheet_.options.zoom = c.zoom;
    sheet_.options.reference = c.reference;
    sheet_.options.text_boxes = c.boxes;
    sheet::GlyphCache cache;
    Shape(pool_, &cache, lines, &sheet_);
    if (c.hide_a_mark) {
      sheet::ShapedLine& line = sheet_.results.At(0, 0, 0, 1);
      bool hidden = false;
      for (const sheet::CharacterRow& row : line.characters)
        if (!hidden && row.mark && row.own >= 0) {
          line.glyphs[row.own].drawn = false;
          hidden = true;
        }
      ASSERT_TRUE(hidden);
    }
    sheet_.layout = sheet::ComputeTextLayout(sheet_.results, sheet_.options);
    Draw(pool_, c.cache ? &cache : nullptr, TempPng(c.name), &sheet_);
  }
  Sheet sheet_;
  DirectRenderer renderer_;
};

TEST_P(TextSheetRowsTest, EveryRowIsItsLineAndOverlayAtItsPlace) {
  Expected expected(sheet_, &renderer_);
  ASSERT_EQ(sheet_.picture.width, expected.width());
  ASSERT_EQ(sheet_.picture.height, expected.height());
  std::string faults;
  for (int l = 0; l < sheet_.results.grid.lines; l++)
    for (int s = 0; s < 3; s++) {
      std::string line = expected.CheckPane(sheet_.picture, l, s, 0,
                                            expected.LinePixels(l, s));
      std::string overlay = expected.CheckPane(sheet_.picture, l, s, 1,
                                               expected.OverlayPixels(l, s));
      if (!line.empty()) faults += line + "\n";
      if (!overlay.empty()) faults += overlay + "\n";
    }
  EXPECT_EQ(faults, "");
}

TEST_P(TextSheetRowsTest, MovedMarksAreFramedWithTheirOffsetChange) {
  Expected expected(sheet_, &renderer_);
  const Decoded& picture = sheet_.picture;
  std::string faults;
  for (int l = 0; l < sheet_.results.grid.lines; l++)
    for (int s = 0; s < 3; s++)
      for (size_t i = 0; i < expected.MovedMarks(l, s).size(); i++) {
        const Expected::Moved m = expected.MovedMarks(l, s)[i];
        const int base = expected.Baseline(l, s);
        const int top = base + m.top, bottom = base + m.bottom;
        for (int y = top; y < bottom; y++)
          for (int x = m.left; x < m.right; x++) {
            bool ring = x < m.left + m.thickness ||
                        x >= m.right - m.thickness || y < top + m.thickness ||
                        y >= bottom - m.thickness;
            if (ring && picture.At(x, y) != kRed) {
              faults += "frame of a mark of line " + std::to_string(l + 1) +
                        " source " + std::to_string(s) + " at (" +
                        std::to_string(x) + ", " + std::to_string(y) + ") is " +
                        Hex(picture.At(x, y)) + "\n";
              y = bottom;
              break;
            }
          }
        const int label_top = expected.LabelTop(l, s, i);
        const int width = m.label_width + 2;
        std::vector<uint32_t> want = LabelPixels(m.text, width, kOffsetLine);
        for (int y = 0; y < kOffsetLine; y++)
          for (int x = 0; x < width; x++)
            if (picture.At(m.label_left + x, label_top + y) !=
                want[y * width + x]) {
              faults += "label of a mark of line " + std::to_string(l + 1) +
                        " source " + std::to_string(s) + " differs at (" +
                        std::to_string(x) + ", " + std::to_string(y) + ")\n";
              y = kOffsetLine;
              break;
            }
      }
  EXPECT_EQ(faults, "");
}

// Each row is named at both ends: the label column again past the panes,
// a gap after them, pixel for pixel the one at the row's left.
TEST_P(TextSheetRowsTest, EachRowIsNamedAtBothEnds) {
  Expected expected(sheet_, &renderer_);
  const Decoded& picture = sheet_.picture;
  ASSERT_EQ(picture.width, expected.width());
  std::string faults;
  for (int l = 0; l < sheet_.results.grid.lines; l++)
    for (int s = 0; s < 3; s++) {
      const int top = expected.RowTop(l, s);
      int inked = 0;
      for (int y = top; y < top + expected.RowHeight(l, s); y++)
        for (int x = 0; x < kLabelColumn; x++) {
          const uint32_t left = picture.At(kMargin + x, y);
          inked += left != kBackground;
          if (picture.At(expected.RightLabelX() + x, y) != left) {
            faults += "line " + std::to_string(l + 1) + " source " +
                      std::to_string(s) + " at (" + std::to_string(x) + ", " +
                      std::to_string(y - top) + ")\n";
            y = top + expected.RowHeight(l, s);
            break;
          }
        }
      if (inked == 0)
        faults += "line " + std::to_string(l + 1) + " source " +
                  std::to_string(s) + " has no label\n";
    }
  EXPECT_EQ(faults, "");
}

INSTANTIATE_TEST_SUITE_P(Lines, TextSheetRowsTest,
                         ::testing::ValuesIn(kRowsCases),
                         [](const auto& info) { return info.param.name; });

// The marks of these lines do move between the demo fonts: the frame test
// has something to check.
TEST_F(TextSheetTest, ThePointedWordHasMovedMarksOnTheDemoFonts) {
  Sheet out;
  Make({U32("בְּרֵאשִׁית")}, 16, 0, 2, 0, "moved", &out);
  DirectRenderer renderer;
  Expected expected(out, &renderer);
  EXPECT_FALSE(expected.MovedMarks(0, 1).empty());
  EXPECT_FALSE(expected.MovedMarks(0, 2).empty());
  EXPECT_TRUE(expected.MovedMarks(0, 0).empty());  // the reference's own
}

struct LetterCase {
  const char* name;
  int source;
  int bold;
  char32_t letter;
  int size;
  int zoom;
};

constexpr int kClientWidth = 600;
constexpr int kClientHeight = 500;

Image DialogView(const support::ViewState& state) {
  Image view;
  support::WithProgramDialog([&](HWND dialog) {
    if (support::ShowView(dialog, kClientWidth, kClientHeight, state))
      view = glyphmere::testing::CaptureSurface(dialog);
  });
  return view;
}

TEST_F(TextSheetTest, ALineOfOneLetterIsTheDialogsViewMagnified) {
  // clang-format off
  const LetterCase cases[] = {
      {"Win regular alef at 12 px, zoom 4",            0, 0, 0x05D0, 12, 4},
      {"Ros bold shin at 20 px, zoom 3",               1, 1, 0x05E9, 20, 3},
      {"Wine regular final kaf, descender, at 24 px",  2, 0, 0x05DA, 24, 2},
      {"Win regular lamed, ascender, at 9 px, zoom 6", 0, 0, 0x05DC, 9,  6},
  };
  // clang-format on
  ASSERT_TRUE(support::OpenFaces(support::DemoFonts()));
  for (const LetterCase& c : cases) {
    SCOPED_TRACE(c.name);
    Sheet out;
    Make({std::u32string(1, c.letter)}, c.size, c.bold, c.zoom, 0, "letter",
         &out, true, true);
    DirectRenderer renderer;
    Expected expected(out, &renderer);
    ASSERT_EQ(out.picture.height, expected.height());
    int character = support::CharacterIndex(static_cast<WCHAR>(c.letter));
    ASSERT_GE(character, 0);
    Image view = DialogView({c.source, c.bold != 0, character, true, c.size});
    ASSERT_GT(view.width, 0);
    const int origin_x = kClientWidth / 5, origin_y = 40 + c.size;
    const sheet::ShapedLine& line = out.results.At(0, 0, 0, c.source);
    ASSERT_EQ(line.glyphs.size(), 1u);
    ASSERT_EQ(line.glyphs[0].px, 0);
    const Box& box = expected.box();
    const int zoom = expected.zoom();
    const int x0 = expected.BoxX(0);
    const int y0 = expected.Baseline(0, c.source) + box.top * zoom;
    const int right_end = expected.DrawnWidth(0, c.source);
    std::string fault;
    for (int y = 0; y < box.Height() * zoom && fault.empty(); y++)
      for (int x = 0; x < box.Width() * zoom; x++) {
        int vx = origin_x + right_end + box.left + x / zoom;
        int vy = origin_y + box.top + y / zoom;
        ASSERT_TRUE(vx >= 0 && vy >= 0 && vx < view.width && vy < view.height);
        uint32_t got = out.picture.At(x0 + x, y0 + y);
        if (got != view.At(vx, vy)) {
          fault = "box pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                  ") is " + Hex(got) + ", the view's " + Hex(view.At(vx, vy));
          break;
        }
      }
    EXPECT_EQ(fault, "");
  }
  support::CloseFaces();
}

// The zooms the sheet may lower to: a size s gets min(its own zoom,
// max(1, ceil(t / s))) for a target t from 48 down.
std::vector<int> ZoomsAt(const std::vector<int>& sizes, int target) {
  std::vector<int> zooms;
  for (int s : sizes)
    zooms.push_back(
        std::min(sheet::DefaultZoom(s), std::max(1, (target + s - 1) / s)));
  return zooms;
}

TEST_F(TextSheetTest, DefaultSizesOnTheBuiltInLinesStayWithinTheSide) {
  Sheet out;
  // The defaults, as the command line leaves them.
  const char* argv[] = {"glyphmere-sheet"};
  std::string error;
  ASSERT_TRUE(sheet::ParseOptions(1, argv, &out.options, &error)) << error;
  ASSERT_EQ(out.options.sizes.size(), 13u);
  ASSERT_EQ(out.options.weights.size(), 2u);
  sheet::GlyphCache cache;
  std::vector<std::u32string> lines = sheet::BuiltInLines();
  ASSERT_FALSE(lines.empty());
  Shape(pool_, &cache, lines, &out);
  out.layout = sheet::ComputeTextLayout(out.results, out.options);
  Draw(pool_, &cache, TempPng("default"), &out);
  EXPECT_LE(out.picture.width, 16384);
  EXPECT_LE(out.picture.height, 16384);
  // The zooms are one target's, and the next higher target's zooms would
  // not have fitted.
  int target = 48;
  while (target > 1 && ZoomsAt(out.options.sizes, target) != out.layout.zooms)
    target--;
  ASSERT_EQ(ZoomsAt(out.options.sizes, target), out.layout.zooms);
  ASSERT_LT(target, 48);  // the default zooms do not fit
  int higher = target + 1;
  while (ZoomsAt(out.options.sizes, higher) == out.layout.zooms) higher++;
  sheet::TextSheetLayout larger = sheet::ComputeTextLayoutAt(
      out.results, out.options, ZoomsAt(out.options.sizes, higher));
  EXPECT_TRUE(larger.width > 16384 || larger.height > 16384)
      << larger.width << " x " << larger.height;
}

// The labels measured on the workers, a band's group a task, are placed as
// the same layout made on one thread places them: in each row, group by
// group, every mark at its place with its text and width.
TEST_F(TextSheetTest, TheLayoutMadeOnTheWorkersIsTheOneMadeOnOneThread) {
  Sheet out;
  const char* argv[] = {"glyphmere-sheet"};
  std::string error;
  ASSERT_TRUE(sheet::ParseOptions(1, argv, &out.options, &error)) << error;
  sheet::GlyphCache cache;
  Shape(pool_, &cache, sheet::BuiltInLines(), &out);
  const sheet::TextSheetLayout one =
      sheet::ComputeTextLayout(out.results, out.options);
  const sheet::TextSheetLayout many = sheet::ComputeTextLayout(
      out.results, out.options, sheet::kTextPictureSide, pool_);
  ASSERT_EQ(one.width, many.width);
  ASSERT_EQ(one.height, many.height);
  ASSERT_EQ(one.zooms, many.zooms);
  ASSERT_EQ(one.bands.size(), many.bands.size());
  bool groups_share_a_row = false;
  for (size_t b = 0; b < one.bands.size(); b++) {
    const sheet::TextBandLayout& x = one.bands[b];
    const sheet::TextBandLayout& y = many.bands[b];
    ASSERT_EQ(x.groups.size(), y.groups.size());
    for (size_t g = 0; g < x.groups.size(); g++) {
      EXPECT_EQ(x.groups[g].box.left, y.groups[g].box.left);
      EXPECT_EQ(x.groups[g].box.top, y.groups[g].box.top);
      EXPECT_EQ(x.groups[g].box.right, y.groups[g].box.right);
      EXPECT_EQ(x.groups[g].box.bottom, y.groups[g].box.bottom);
      EXPECT_EQ(x.groups[g].x, y.groups[g].x);
    }
    ASSERT_EQ(x.rows.size(), y.rows.size());
    for (size_t r = 0; r < x.rows.size(); r++) {
      SCOPED_TRACE("band " + std::to_string(b) + ", row " + std::to_string(r));
      EXPECT_EQ(x.rows[r].top, y.rows[r].top);
      EXPECT_EQ(x.rows[r].height, y.rows[r].height);
      EXPECT_EQ(x.rows[r].label_lines, y.rows[r].label_lines);
      ASSERT_EQ(x.rows[r].labels.size(), y.rows[r].labels.size());
      for (size_t k = 0; k < x.rows[r].labels.size(); k++) {
        const sheet::MarkLabel& p = x.rows[r].labels[k];
        const sheet::MarkLabel& q = y.rows[r].labels[k];
        EXPECT_EQ(p.group, q.group);
        EXPECT_EQ(p.character, q.character);
        EXPECT_EQ(p.left, q.left);
        EXPECT_EQ(p.width, q.width);
        EXPECT_EQ(p.line, q.line);
        EXPECT_TRUE(p.text == q.text);
        if (k > 0 && x.rows[r].labels[k - 1].group != p.group)
          groups_share_a_row = true;
      }
    }
  }
  // Else the order of the groups' marks in a row would go untried.
  EXPECT_TRUE(groups_share_a_row);
}

TEST_F(TextSheetTest, AGivenZoomIsKeptPastTheSide) {
  Sheet out;
  const char* argv[] = {"glyphmere-sheet", "--zoom", "4"};
  std::string error;
  ASSERT_TRUE(sheet::ParseOptions(3, argv, &out.options, &error)) << error;
  sheet::GlyphCache cache;
  Shape(pool_, &cache, sheet::BuiltInLines(), &out);
  out.layout = sheet::ComputeTextLayout(out.results, out.options);
  EXPECT_EQ(out.layout.zooms, std::vector<int>(13, 4));
  EXPECT_GT(out.layout.width, 16384);
}

// ---- A band too tall for the side, set in columns

struct ColumnsCase {
  const char* name;
  int lines;  // the seven below in turn
  int size;
  std::vector<int> weights;
  int zoom;      // given; 0: the size's own, which the small side lowers to 1
  int made_for;  // the side is the picture's height in this many columns
  int slack;     // plus this
  int columns;   // what the rule gives for that side
};

void PrintTo(const ColumnsCase& c, std::ostream* os) { *os << c.name; }

// Seven lines, some with marks that move between the demo fonts, so that
// their rows are taller by a line of offset labels or more.
const char* const kColumnLines[] = {
    "בְּרֵאשִׁית", "שׁ", "אֱלֹהִים", "וַיֹּאמֶר", "קָ קֹ", "בָּֽ תִּֽ", "יְהִי־אוֹר",
};

// clang-format off
const ColumnsCase kColumnsCases[] = {
    // name                                  lines size weights zoom for slack columns
    {"TwoColumnsAtAGivenZoom",               7,    16,  {0},    2,   2,  0,    2},
    {"ThreeColumnsAtZoomsLoweredToOne",      7,    20,  {1},    0,   3,  0,    3},
    {"OnePixelShortOfTwoColumnsGivesThree",  7,    16,  {0},    2,   2,  -1,   3},
    {"BothWeightsInTheSameColumns",          7,    14,  {0, 1}, 1,   2,  0,    2},
    {"ASideJustTallEnoughKeepsOneColumn",    7,    12,  {0},    1,   1,  0,    1},
    // Columns of more rows than the drawing takes at once (96), the last
    // one shorter: rows drawn in one batch and cut in the next.
    {"ColumnsDrawnInSeveralBatches",         79,   12,  {0},    1,   2,  0,    2},
};
// clang-format on

class TextSheetColumnsTest : public TextSheetTest,
                             public ::testing::WithParamInterface<ColumnsCase> {
};

// Every line's rows in the wrapped picture are, pixel for pixel, its rows in
// a picture of that weight alone in one column, moved to its column: column
// c holds lines [c * k, (c + 1) * k), one under the other from the band's
// header down, at x c times the column's width (the label column and the
// panes in their margins). k = ceil(L / n) for the fewest n that keeps the
// picture within the side. Each column has the groups' captions and its
// lines' numbers over it, and the background under its last line.
TEST_P(TextSheetColumnsTest, EveryLineIsItsOneColumnRowsInItsColumn) {
  const ColumnsCase& c = GetParam();
  std::vector<std::u32string> lines;
  for (int l = 0; l < c.lines; l++)
    lines.push_back(U32(kColumnLines[l % std::size(kColumnLines)]));
  const int count = static_cast<int>(lines.size());
  const int zoom = c.zoom != 0 ? c.zoom : 1;
  const int bands = static_cast<int>(c.weights.size());
  sheet::GlyphCache cache;
  DirectRenderer renderer;
  std::vector<std::unique_ptr<Sheet>> alone;
  std::vector<std::unique_ptr<Expected>> expected;
  for (int b = 0; b < bands; b++) {
    alone.push_back(std::make_unique<Sheet>());
    Sheet& one = *alone.back();
    one.options.sizes = {c.size};
    one.options.weights = {c.weights[b]};
    one.options.zoom = c.zoom;
    Shape(pool_, &cache, lines, &one);
    one.layout = sheet::ComputeTextLayoutAt(one.results, one.options, {zoom});
    ASSERT_NO_FATAL_FAILURE(Draw(
        pool_, &cache, TempPng(std::string(c.name) + std::to_string(b)), &one));
    expected.push_back(std::make_unique<Expected>(one, &renderer));
    ASSERT_EQ(one.picture.height, expected.back()->height());
    // In one column too the band's header goes again above lines 14, 27
    // ..., every pixel of it.
    for (int l = kCaptionsEvery; l < count; l += kCaptionsEvery) {
      const int at = expected.back()->RowTop(l, 0) - kBandHeader;
      for (int y = 0; y < kBandHeader; y++)
        for (int x = 0; x < one.picture.width; x++)
          ASSERT_EQ(one.picture.At(x, at + y), one.picture.At(x, kHeader + y))
              << "band " << b << " before line " << l + 1 << " at (" << x
              << ", " << y << ")";
    }
  }
  // The lines' heights, and the picture's with k lines a column.
  std::vector<std::vector<int>> heights(bands, std::vector<int>(count));
  for (int b = 0; b < bands; b++)
    for (int l = 0; l < count; l++)
      for (int s = 0; s < 3; s++) heights[b][l] += expected[b]->RowHeight(l, s);
  std::vector<int> distinct(heights[0].begin(), heights[0].end());
  std::sort(distinct.begin(), distinct.end());
  ASSERT_NE(distinct.front(), distinct.back()) << "lines of one height";
  auto body = [&](int b, int k) {
    int tallest = 0;
    for (int first = 0; first < count; first += k) {
      const int last = std::min(count, first + k);
      int sum = Repeats(last - first) * kBandHeader;
      for (int l = first; l < last; l++) sum += heights[b][l];
      tallest = std::max(tallest, sum);
    }
    return tallest;
  };
  auto picture_height = [&](int k) {
    int height = kHeader + kMargin;
    for (int b = 0; b < bands; b++) height += kBandHeader + body(b, k);
    return height;
  };
  const int side =
      picture_height((count + c.made_for - 1) / c.made_for) + c.slack;
  int n = 1, k = count;
  for (; n <= count; n++) {
    k = (count + n - 1) / n;
    if ((count + k - 1) / k == n && picture_height(k) <= side) break;
  }
  ASSERT_EQ(n, c.columns);

  Sheet wrapped;
  wrapped.options.sizes = {c.size};
  wrapped.options.weights = c.weights;
  wrapped.options.zoom = c.zoom;
  Shape(pool_, &cache, lines, &wrapped);
  wrapped.layout =
      sheet::ComputeTextLayout(wrapped.results, wrapped.options, side);
  ASSERT_EQ(wrapped.layout.zooms, std::vector<int>{zoom});
  ASSERT_NO_FATAL_FAILURE(
      Draw(pool_, &cache, TempPng(std::string(c.name) + "-wrapped"), &wrapped));
  std::vector<int> widths(bands);
  int width = n == 1 ? 0 : 1100;
  for (int b = 0; b < bands; b++) {
    widths[b] = n == 1 ? expected[b]->width() : expected[b]->ColumnWidth();
    width = std::max(width, n * widths[b]);
  }
  ASSERT_EQ(wrapped.picture.width, width);
  ASSERT_EQ(wrapped.picture.height, picture_height(k));

  const Decoded& got = wrapped.picture;
  std::string faults;
  // The region's pixels at (x, y) in the wrapped picture against those at
  // (ax, ay) in band b's own; "" when equal.
  auto same = [&](int b, int x, int y, int ax, int ay, int w, int h) {
    const Decoded& want = alone[b]->picture;
    for (int dy = 0; dy < h; dy++)
      for (int dx = 0; dx < w; dx++)
        if (got.At(x + dx, y + dy) != want.At(ax + dx, ay + dy))
          return "(" + std::to_string(x + dx) + ", " + std::to_string(y + dy) +
                 ") is " + Hex(got.At(x + dx, y + dy)) + ", alone " +
                 Hex(want.At(ax + dx, ay + dy));
    return std::string();
  };
  int band_y = kHeader, repeats = 0;
  for (int b = 0; b < bands; b++) {
    const int top = band_y + kBandHeader, bottom = top + body(b, k);
    const int cw = widths[b];
    for (int col = 0; col < n; col++) {
      const int x0 = col * cw;
      const std::string where =
          "band " + std::to_string(b) + " column " + std::to_string(col) + ": ";
      std::string fault =
          same(b, x0 + kMargin + kLabelColumn, band_y, kMargin + kLabelColumn,
               kHeader, cw - 2 * kMargin - kLabelColumn, kBandHeader);
      if (!fault.empty()) faults += where + "captions " + fault + "\n";
      const int first = col * k, last = std::min(count, first + k);
      if (n > 1) {
        std::u16string text = u"lines " +
                              sheet::Widen(std::to_string(first + 1)) +
                              u"\u2013" + sheet::Widen(std::to_string(last));
        std::vector<uint32_t> want = LabelPixels(text, kLabelColumn, kTextLine);
        const int lx = x0 + kMargin, ly = band_y + kTextLine / 2 + kTextLine;
        for (int y = 0; y < kTextLine && fault.empty(); y++)
          for (int x = 0; x < kLabelColumn; x++)
            if (got.At(lx + x, ly + y) != want[y * kLabelColumn + x]) {
              fault = "differs at (" + std::to_string(x) + ", " +
                      std::to_string(y) + ")";
              break;
            }
        if (!fault.empty())
          faults += where + "its lines' label " + fault + "\n";
      }
      int y = top;
      for (int l = first; l < last; l++)
        for (int s = 0; s < 3; s++) {
          if (s == 0 && l > first && (l - first) % kCaptionsEvery == 0) {
            // The captions again: the band's header alone, right of its
            // weight, and the weight itself.
            fault = same(b, x0, y, 0, kHeader, cw - kMargin, kBandHeader);
            if (!fault.empty())
              faults += where + "captions before line " +
                        std::to_string(l + 1) + " " + fault + "\n";
            repeats++;
            y += kBandHeader;
          }
          const int h = expected[b]->RowHeight(l, s);
          fault = same(b, x0, y, 0, expected[b]->RowTop(l, s), cw - kMargin, h);
          if (!fault.empty())
            faults += where + "line " + std::to_string(l + 1) + " source " +
                      std::to_string(s) + " " + fault + "\n";
          y += h;
        }
      // Under the last line, to the band's bottom, and right of the last
      // column: the background.
      for (int yy = y; yy < bottom && fault.empty(); yy++)
        for (int x = x0; x < x0 + cw; x++)
          if (got.At(x, yy) != kBackground) {
            fault = "(" + std::to_string(x) + ", " + std::to_string(yy) + ")";
            break;
          }
      if (!fault.empty()) faults += where + "under its lines " + fault + "\n";
    }
    if (n > 1)
      for (int y = top; y < bottom; y++)
        for (int x = n * cw; x < width; x++)
          if (got.At(x, y) != kBackground) {
            faults += "band " + std::to_string(b) + " right of its columns (" +
                      std::to_string(x) + ", " + std::to_string(y) + ")\n";
            y = bottom;
            break;
          }
    band_y = bottom;
  }
  EXPECT_EQ(faults, "");
  int lines_past = 0;
  for (int first = 0; first < count; first += k)
    lines_past += Repeats(std::min(count, first + k) - first);
  EXPECT_EQ(repeats, bands * lines_past);
}

INSTANTIATE_TEST_SUITE_P(Columns, TextSheetColumnsTest,
                         ::testing::ValuesIn(kColumnsCases),
                         [](const auto& info) { return info.param.name; });

// The benchmark's word list: two words of the built-in lines a line, every
// pair in turn.
std::vector<std::u32string> WordPairs(size_t count) {
  std::vector<std::u32string> words;
  for (const std::u32string& line : sheet::BuiltInLines()) {
    size_t start = 0;
    while (start < line.size()) {
      size_t end = line.find(U' ', start);
      if (end == std::u32string::npos) end = line.size();
      if (end > start) words.push_back(line.substr(start, end - start));
      start = end + 1;
    }
  }
  std::vector<std::u32string> lines;
  for (size_t i = 0; lines.size() < count; i++)
    lines.push_back(words[i % words.size()] + U" " +
                    words[(i / words.size()) % words.size()]);
  return lines;
}

// 10,000 lines at one size and weight are over a million pixels tall in one
// column; in columns the picture is within the side in height, readable
// (zoom 1, its columns no wider than the panes need), and no larger in area
// than the one column: every row where the rule puts it, for the fewest
// columns that fit.
TEST_F(TextSheetTest, TenThousandLinesGoInColumnsWithinTheSide) {
  Sheet out;
  const char* argv[] = {"glyphmere-sheet", "--sizes", "16", "--weight",
                        "regular"};
  std::string error;
  ASSERT_TRUE(sheet::ParseOptions(5, argv, &out.options, &error)) << error;
  sheet::GlyphCache cache;
  const int count = 10000;
  Shape(pool_, &cache, WordPairs(count), &out);
  out.layout = sheet::ComputeTextLayout(out.results, out.options);
  ASSERT_EQ(out.layout.zooms, std::vector<int>{1});
  DirectRenderer renderer;
  Expected expected(out, &renderer);
  ASSERT_GT(expected.height(), 1000000);  // in one column
  std::vector<int> heights(count);
  for (int l = 0; l < count; l++)
    for (int s = 0; s < 3; s++) heights[l] += expected.RowHeight(l, s);
  auto picture_height = [&](int k) {
    int tallest = 0;
    for (int first = 0; first < count; first += k) {
      const int last = std::min(count, first + k);
      int sum = Repeats(last - first) * kBandHeader;
      for (int l = first; l < last; l++) sum += heights[l];
      tallest = std::max(tallest, sum);
    }
    return kHeader + kBandHeader + tallest + kMargin;
  };
  int n = 1, k = count;
  for (; n <= count; n++) {
    k = (count + n - 1) / n;
    if ((count + k - 1) / k == n && picture_height(k) <= 16384) break;
  }
  ASSERT_LT(n, count);
  const sheet::TextSheetLayout& layout = out.layout;
  EXPECT_EQ(layout.height, picture_height(k));
  EXPECT_LE(layout.height, 16384);
  EXPECT_EQ(layout.width, std::max(1100, n * expected.ColumnWidth()));
  EXPECT_LE(layout.width, 1000000);
  EXPECT_LE(static_cast<int64_t>(layout.width) * layout.height,
            static_cast<int64_t>(expected.width()) * expected.height());
  ASSERT_EQ(layout.bands.size(), 1u);
  const sheet::TextBandLayout& band = layout.bands[0];
  EXPECT_EQ(band.columns, n);
  EXPECT_EQ(band.lines_per_column, k);
  std::string faults;
  int y = 0;
  for (int l = 0; l < count && faults.size() < 400; l++) {
    if (l % k == 0) y = kHeader + kBandHeader;
    if (l % k > 0 && (l % k) % kCaptionsEvery == 0) y += kBandHeader;
    for (int s = 0; s < 3; s++) {
      const sheet::TextRowLayout& row = band.rows[l * 3 + s];
      if (row.top != y || row.x != (l / k) * expected.ColumnWidth() ||
          row.height != expected.RowHeight(l, s))
        faults += "line " + std::to_string(l + 1) + " source " +
                  std::to_string(s) + " at " + std::to_string(row.x) + ", " +
                  std::to_string(row.top) + "\n";
      y += expected.RowHeight(l, s);
    }
  }
  EXPECT_EQ(faults, "");
}

// A label drawn again on the same colour is copied from the thread's own
// store of them: drawn twice on this thread it is the pixels a thread that
// never drew it gives, and it is kept apart by its colour, by where the
// strip cuts it and by the pixels under it (a stripe: not one colour, so
// drawn anew each time).
TEST(SheetLabels, ALabelDrawnAgainIsTheSameAsDrawnAnew) {
  sheet::StartText();
  constexpr int kWidth = 90, kHeight = 16;
  // clang-format off
  const struct { const char* name; uint32_t background; bool stripe; int left; } cases[] = {
      {"on the background", sheet::kBackground, false, 0},
      {"on white", 0xFFFFFF, false, 0},
      {"over a stripe", sheet::kBackground, true, 0},
      {"cut by the strip's left side", sheet::kBackground, false, -7},
  };
  // clang-format on
  auto draw = [&](const auto& c) {
    sheet::Strip strip(kWidth, kHeight);
    strip.Fill(0, 0, kWidth, kHeight, c.background);
    if (c.stripe) strip.Fill(0, 7, kWidth, 9, 0xC0C0FF);
    sheet::DrawLabel(&strip, u"Wine (ref) 12", c.left, 0, c.left + kWidth,
                     kHeight, DT_LEFT | DT_SINGLELINE);
    std::vector<uint32_t> pixels;
    for (int y = 0; y < kHeight; y++)
      for (int x = 0; x < kWidth; x++)
        pixels.push_back(strip.Row(y)[x] & 0xFFFFFF);
    return pixels;
  };
  std::vector<std::vector<uint32_t>> first;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint32_t> once = draw(c), again = draw(c), anew;
    std::thread([&] { anew = draw(c); }).join();
    ASSERT_NE(once, std::vector<uint32_t>(once.size(), c.background & 0xFFFFFF))
        << "no text drawn";
    EXPECT_EQ(again, once);
    EXPECT_EQ(anew, once);
    first.push_back(once);
  }
  for (size_t i = 1; i < first.size(); i++)
    EXPECT_NE(first[i], first[0]) << cases[i].name;
}

}  // namespace
