// The comparison sheet's picture read back and what it must hold. The
// layout and drawing rules are written out here from what the sheet
// promises (README.md, "The comparison sheet"): cells drawn as the dialog's
// view draws a glyph, whole-pixel magnification, one baseline a row, one
// pen origin a group, overlays of ink (coverage 128 or more) over the union
// of the two bitmaps.
#include "picture.h"

#include <png.h>
#include <windows.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <utility>
#include <vector>

#include "surface_dc.h"

namespace glyphmere_test {

namespace {

// The sheet's fixed lengths, in picture pixels.
constexpr int kMargin = 12;       // round the picture
constexpr int kLabelWidth = 250;  // the row labels' column
constexpr int kGroupGap = 20;
constexpr int kColumnGap = 6;
constexpr int kLineHeight = 16;  // one line of label text
constexpr int kRowPadding = 4;   // above and below a row's cells
constexpr int kMinWidth = 900;   // room for the header and the legend
// A title, a line per source, the rendering, the legend's two lines.
constexpr int HeaderHeight(int sources) {
  return (5 + sources) * kLineHeight + 2 * kMargin;
}
constexpr int kBandHeaderHeight = 4 * kLineHeight;
// The rule under a group's captions: half a line down, two lines of
// captions, four pixels below them.
constexpr int kCaptionRule = kLineHeight / 2 + 2 * kLineHeight + 4;
constexpr uint32_t kCaptionRuleColor = 0xA0A0A0;
constexpr int kCharacters = 52;
// The band header again before rows 14, 27 and 40 (the 13th, 26th and
// 39th from 0): three times in a band of 52.
constexpr int kCaptionsEvery = 13;
constexpr int kCaptionRepeats = 3;

struct ReadState {
  std::string message;
};

void OnError(png_structp png, png_const_charp message) {
  static_cast<ReadState*>(png_get_error_ptr(png))->message = message;
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Reads the header, every row and the end of the image into `rgb`; false
// with `state->message` set on an error. Nothing with a destructor lives in
// this frame, which libpng's error jumps back into.
bool ReadAll(png_structp png, png_infop info, png_infop end, std::FILE* file,
             std::vector<png_byte>* rgb, std::vector<png_bytep>* rows,
             Picture* out, ReadState* state) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_read_info(png, info);
  png_uint_32 width = png_get_image_width(png, info);
  png_uint_32 height = png_get_image_height(png, info);
  // The sheet writes 8-bit RGB, not interlaced; anything else is a fault.
  if (png_get_bit_depth(png, info) != 8 ||
      png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB ||
      png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
    state->message = "not 8-bit RGB without interlacing";
    return false;
  }
  rgb->resize(static_cast<size_t>(width) * 3 * height);
  rows->resize(height);
  for (png_uint_32 y = 0; y < height; y++)
    (*rows)[y] = rgb->data() + static_cast<size_t>(y) * width * 3;
  png_read_image(png, rows->data());
  // The end: the rest of the image data to the stream's end, its checksum
  // and the closing chunk.
  png_read_end(png, end);
  out->width = static_cast<int>(width);
  out->height = static_cast<int>(height);
  out->pixels.resize(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < out->pixels.size(); i++)
    out->pixels[i] = static_cast<uint32_t>((*rgb)[3 * i]) << 16 |
                     static_cast<uint32_t>((*rgb)[3 * i + 1]) << 8 |
                     (*rgb)[3 * i + 2];
  return true;
}

std::string Hex6(uint32_t pixel) {
  char text[16];
  std::snprintf(text, sizeof text, "%06X", pixel & 0xFFFFFF);
  return text;
}

std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// A glyph that failed, or one past the sheet's bound, is not drawn.
bool NotDrawn(const Rendered& glyph) { return glyph.failed || glyph.oversized; }

// The cell grows to hold a glyph at the pen origin: its bitmap, the advance
// box (size rows above the baseline) and the outline, one column past the
// advance; one pixel to spare all round. A glyph not drawn counts as an
// empty one at the origin.
void Include(CellBox* box, const Rendered& glyph, int size) {
  const bool none = NotDrawn(glyph);
  const int left = none ? 0 : glyph.left;
  const int top = none ? 0 : glyph.top;
  const int width = none ? 0 : glyph.width;
  const int rows = none ? 0 : glyph.rows;
  const int advance = none ? 0 : glyph.advance;
  box->left = std::min({box->left, left - 1, -1});
  box->right = std::max({box->right, left + width + 1, advance + 2});
  box->top = std::min({box->top, -top - 1, -size - 1});
  box->bottom = std::max({box->bottom, -top + rows + 1, 1});
}

// Enough zoom for about 48 pixels, rounded up, from 1 to 16.
int DefaultZoom(int size) {
  int zoom = (48 + size - 1) / size;
  return std::max(1, std::min(16, zoom));
}

// The glyph's coverage at a place of the cell, 0 outside it.
int Level(const Rendered& glyph, int x, int y) {
  if (NotDrawn(glyph)) return 0;
  const int column = x - glyph.left, row = y + glyph.top;
  if (column < 0 || row < 0 || column >= glyph.width || row >= glyph.rows)
    return 0;
  return glyph.At(column, row);
}

}  // namespace

std::u16string Widen(const std::string& text) {
  return std::u16string(text.begin(), text.end());
}

Picture DecodePng(const std::filesystem::path& path) {
  Picture picture;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    picture.error = "cannot open " + path.string();
    return picture;
  }
  ReadState state;
  std::vector<png_byte> rgb;
  std::vector<png_bytep> rows;
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, OnError, OnWarning);
  png_infop info = png_create_info_struct(png);
  png_infop end = png_create_info_struct(png);
  if (!ReadAll(png, info, end, file, &rgb, &rows, &picture, &state)) {
    picture = Picture();
    picture.error = "libpng: " + state.message;
  } else {
    // Nothing may follow the closing chunk.
    if (std::fgetc(file) != EOF) picture.error = "bytes after IEND";
  }
  png_destroy_read_struct(&png, &info, &end);
  std::fclose(file);
  return picture;
}

std::vector<uint32_t> DrawnCell(const Rendered& glyph, int size,
                                const CellBox& box, bool outline) {
  std::vector<uint32_t> pixels(static_cast<size_t>(box.Width()) * box.Height(),
                               kBackground);
  if (NotDrawn(glyph)) return pixels;
  auto put = [&](int x, int y, uint32_t pixel) {
    if (x >= box.left && x < box.right && y >= box.top && y < box.bottom)
      pixels[static_cast<size_t>(y - box.top) * box.Width() + x - box.left] =
          pixel;
  };
  // The advance box: `advance` columns right of the pen origin, `size` rows
  // above the baseline.
  for (int y = -size; y < 0; y++)
    for (int x = 0; x < glyph.advance; x++) put(x, y, kAdvanceBox);
  // The gray image over it: ink dark, 255 less the coverage on all three
  // channels.
  for (int r = 0; r < glyph.rows; r++)
    for (int c = 0; c < glyph.width; c++) {
      const uint32_t level = 255u - glyph.At(c, r);
      put(glyph.left + c, -glyph.top + r, level * 0x010101u);
    }
  // The outline on top: a one-pixel frame round columns 0 to `advance` (one
  // past the box) and the box's rows.
  if (!outline) return pixels;
  for (int x = 0; x <= glyph.advance; x++) {
    put(x, -size, kOutline);
    put(x, -1, kOutline);
  }
  for (int y = -size; y < 0; y++) {
    put(0, y, kOutline);
    put(glyph.advance, y, kOutline);
  }
  return pixels;
}

std::vector<uint32_t> DrawnOverlay(const Rendered& reference,
                                   const Rendered& other, const CellBox& box) {
  std::vector<uint32_t> pixels(static_cast<size_t>(box.Width()) * box.Height(),
                               kBackground);
  // The union of the bitmaps that have pixels, placed at one pen origin.
  bool any = false;
  int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  for (const Rendered* glyph : {&reference, &other}) {
    if (NotDrawn(*glyph) || glyph->width <= 0 || glyph->rows <= 0) continue;
    const int left = glyph->left, right = glyph->left + glyph->width;
    const int top = -glyph->top, bottom = -glyph->top + glyph->rows;
    x0 = any ? std::min(x0, left) : left;
    x1 = any ? std::max(x1, right) : right;
    y0 = any ? std::min(y0, top) : top;
    y1 = any ? std::max(y1, bottom) : bottom;
    any = true;
  }
  if (!any) return pixels;
  for (int y = std::max(y0, box.top); y < std::min(y1, box.bottom); y++)
    for (int x = std::max(x0, box.left); x < std::min(x1, box.right); x++) {
      // Ink is coverage of 128 or more; where neither has ink, coverage
      // under it shows lighter.
      const int va = Level(reference, x, y), vb = Level(other, x, y);
      const bool a = va >= 128, b = vb >= 128;
      pixels[static_cast<size_t>(y - box.top) * box.Width() + x - box.left] =
          a && b             ? kBoth
          : a                ? kOnlyReference
          : b                ? kOnlyOther
          : va > 0 && vb > 0 ? kFaintBoth
          : va > 0           ? kFaintReference
          : vb > 0           ? kFaintOther
                             : kNeither;
    }
  return pixels;
}

const TextInk& LabelInk(const std::u16string& text, int width) {
  static std::map<std::pair<std::u16string, int>, TextInk> cache;
  auto found = cache.find({text, width});
  if (found != cache.end()) return found->second;
  TextInk& ink = cache[{text, width}];
  const int height = kLineHeight;
  std::vector<uint32_t> surface(static_cast<size_t>(width) * height,
                                kBackground);
  const uint32_t* bits = surface.data();
  HDC dc = glyphmere::CreateSurfaceDC({surface.data(), width, height, width});
  if (dc == nullptr) return ink;
  HGDIOBJ font = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  RECT rect = {0, 0, width, height};
  DrawTextW(dc, reinterpret_cast<LPCWSTR>(text.c_str()),
            static_cast<int>(text.size()), &rect,
            DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, font);
  int left = width, top = height, right = 0, bottom = 0;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++)
      if ((bits[y * width + x] & 0xFFFFFF) != kBackground) {
        left = std::min(left, x);
        right = std::max(right, x + 1);
        top = std::min(top, y);
        bottom = std::max(bottom, y + 1);
      }
  if (right > left) {
    ink.width = right - left;
    ink.height = bottom - top;
    for (int y = top; y < bottom; y++)
      for (int x = left; x < right; x++)
        ink.pixels.push_back(bits[y * width + x] & 0xFFFFFF);
  }
  glyphmere::DeleteSurfaceDC(dc);
  return ink;
}

int BandPlace::RowTop(int character) const {
  const int headers = 1 + character / kCaptionsEvery;
  return y + headers * kBandHeaderHeight + character * row_height;
}

int BandPlace::Bottom() const {
  return y + (1 + kCaptionRepeats) * kBandHeaderHeight +
         kCharacters * row_height;
}

ExpectedSheet::ExpectedSheet(Renderer& renderer, const SheetRequest& request)
    : request_(request) {
  if (request_.sources.empty()) {
    request_.sources.resize(3);
    for (int s = 0; s < 3; s++) {
      request_.sources[s].name = kSources[s];
      for (int w = 0; w < 2; w++)
        request_.sources[s].path[w] = request.fonts[s * 2 + w];
    }
  }
  table_ = ExpectedTable(renderer, request_.sources, request.sizes,
                         request.weights, request.reference, SheetCharacters());
  const auto& characters = SheetCharacters();
  const size_t groups = request.sizes.size();
  int y = HeaderHeight(Sources());
  for (size_t b = 0; b < request.weights.size(); b++) {
    BandPlace band;
    band.y = y;
    int ascent = 0, descent = 0;
    for (size_t g = 0; g < groups; g++) {
      const int size = request.sizes[g];
      GroupPlace group;
      group.zoom = request.zoom != 0 ? request.zoom : DefaultZoom(size);
      for (uint32_t codepoint : characters)
        for (const TestSource& source : request_.sources) {
          const int w = request.weights[b];
          glyphs_.push_back(renderer.Render(source.path[w], size, codepoint,
                                            source.index[w]));
          Include(&group.box, glyphs_.back(), size);
        }
      ascent = std::max(ascent, -group.box.top * group.zoom);
      descent = std::max(descent, group.box.bottom * group.zoom);
      band.groups.push_back(group);
    }
    // One baseline a row: the padding and the tallest group's ascent.
    band.baseline = kRowPadding + ascent;
    band.row_height = 2 * kRowPadding + ascent + descent + kLineHeight;
    bands_.push_back(band);
    y = band.Bottom();
  }
}

std::string ExpectedSheet::Place(const Picture& picture) {
  int width = kMinWidth;
  for (size_t b = 0; b < bands_.size(); b++) {
    BandPlace& band = bands_[b];
    const int rule = band.y + kCaptionRule;
    const std::string where = "band " + std::to_string(b) + ": ";
    if (rule >= picture.height) return where + "its captions lie below the end";
    // The runs of the rule's colour on the rule's row, one a group.
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < picture.width; x++) {
      if (picture.At(x, rule) != kCaptionRuleColor) continue;
      if (!runs.empty() && runs.back().second == x)
        runs.back().second = x + 1;
      else
        runs.push_back({x, x + 1});
    }
    if (runs.size() != band.groups.size())
      return where + std::to_string(runs.size()) + " caption rules at y " +
             std::to_string(rule) + ", expected one a size (" +
             std::to_string(band.groups.size()) + ")";
    int x = kMargin + kLabelWidth;
    for (size_t g = 0; g < runs.size(); g++) {
      GroupPlace& group = band.groups[g];
      const std::string at = where + "group " + std::to_string(g) + ": ";
      if (runs[g].first != x)
        return at + "starts at x " + std::to_string(runs[g].first) +
               ", expected " + std::to_string(x);
      const int total = runs[g].second - runs[g].first;
      const int columns = total - (Columns() - 1) * kColumnGap;
      if (columns <= 0 || columns % Columns() != 0)
        return at + "a rule of " + std::to_string(total) + " pixels is not " +
               std::to_string(Columns()) + " equal columns and their gaps";
      group.x = x;
      group.column_width = columns / Columns();
      if (group.column_width < group.box.Width() * group.zoom)
        return at + "columns of " + std::to_string(group.column_width) +
               " pixels cannot hold cells of " +
               std::to_string(group.box.Width() * group.zoom);
      x = runs[g].second + kGroupGap;
    }
    band.label_x = x;
    width = std::max(width, x + kLabelWidth + kMargin);
  }
  const int height = bands_.empty() ? HeaderHeight(Sources()) + kMargin
                                    : bands_.back().Bottom() + kMargin;
  if (picture.width != width || picture.height != height)
    return "the picture is " + std::to_string(picture.width) + " x " +
           std::to_string(picture.height) + ", the layout gives " +
           std::to_string(width) + " x " + std::to_string(height);
  return "";
}

int ExpectedSheet::SourceOf(int column) const {
  if (column < Sources()) return column;
  int other = column - Sources();
  if (other >= request_.reference) other++;
  return other;
}

const Rendered& ExpectedSheet::Glyph(int band, int group, int character,
                                     int source) const {
  const size_t groups = request_.sizes.size();
  return glyphs_[((band * groups + group) * kCharacters + character) *
                     Sources() +
                 source];
}

Area ExpectedSheet::ColumnArea(int band, int group, int character,
                               int column) const {
  const BandPlace& b = bands_[band];
  const GroupPlace& g = b.groups[group];
  const int x = g.x + column * (g.column_width + kColumnGap);
  const int top = b.RowTop(character);
  // The row's first line is the rule between rows.
  return {x, top + 1, x + g.column_width, top + b.row_height};
}

Area ExpectedSheet::CellArea(int band, int group, int character,
                             int column) const {
  const BandPlace& b = bands_[band];
  const GroupPlace& g = b.groups[group];
  const int width = g.box.Width() * g.zoom;
  // Centred in its column, the pen origin's row on the row's baseline.
  const int x = g.x + column * (g.column_width + kColumnGap) +
                (g.column_width - width) / 2;
  const int y = b.RowTop(character) + b.baseline + g.box.top * g.zoom;
  return {x, y, x + width, y + g.box.Height() * g.zoom};
}

std::vector<uint32_t> ExpectedSheet::Cell(int band, int group, int character,
                                          int column, bool outline) const {
  const CellBox& box = bands_[band].groups[group].box;
  const int source = SourceOf(column);
  if (!IsOverlay(column))
    return DrawnCell(Glyph(band, group, character, source),
                     request_.sizes[group], box, outline);
  return DrawnOverlay(Glyph(band, group, character, request_.reference),
                      Glyph(band, group, character, source), box);
}

bool ExpectedSheet::OnZoomedOutline(int band, int group, int character,
                                    int column, int x, int y) const {
  if (IsOverlay(column)) return false;
  const Rendered& glyph = Glyph(band, group, character, SourceOf(column));
  if (NotDrawn(glyph)) return false;
  const int zoom = bands_[band].groups[group].zoom;
  const int right = glyph.advance * zoom, top = -request_.sizes[group] * zoom;
  return ((x == 0 || x == right) && y >= top && y <= 0) ||
         ((y == top || y == 0) && x >= 0 && x <= right);
}

std::vector<std::u16string> ExpectedSheet::Labels(int band, int group,
                                                  int character,
                                                  int column) const {
  const size_t weights = request_.weights.size();
  auto row = [&](int source) -> const ExpectedRow& {
    return table_[((group * weights + band) * kCharacters + character) *
                      Sources() +
                  source];
  };
  const int source = SourceOf(column);
  const ExpectedRow& own = row(source);
  const ExpectedRow& base = row(request_.reference);
  const std::string& status = own.fields[11];
  if (!IsOverlay(column)) {
    // Under a source only the statuses that leave no glyph to compare.
    if (source == request_.reference && base.failed_reference)
      return {u"failed", u""};  // unsettled, as in the table
    if (status == "failed" || status == "missing" || status == "oversized") {
      if (base.failed_reference) return {Widen(status), u""};
      return {Widen(status)};
    }
    return {u""};
  }
  // Under an overlay: the status of a glyph not drawn, or of a missing one
  // with no reference's pixels to measure it against; "reference" and the
  // reference's status when it has no pixels; else diff_sum and the status
  // unless it is "differs".
  const std::string& base_status = base.fields[11];
  const bool base_drawn = !base.failed_reference && base_status != "oversized";
  if (status == "failed" || status == "oversized") return {Widen(status)};
  if (status == "missing" && !base_drawn) return {u"missing"};
  if (base.failed_reference) return {u"reference failed"};
  if (!base_drawn) return {u"reference " + Widen(base_status)};
  std::string text = own.fields[13];
  if (status != "differs") text += " " + status;
  return {Widen(text)};
}

std::vector<std::string> ExpectedSheet::CheckRow(const Picture& picture,
                                                 int band, int character,
                                                 size_t limit) const {
  std::vector<std::string> faults;
  const BandPlace& b = bands_[band];
  const int left = kMargin + kLabelWidth;
  const int top = b.RowTop(character) + 1;
  const int bottom = b.RowTop(character) + b.row_height;
  if (bottom > picture.height) return {"the row lies below the picture's end"};
  const int width = picture.width - left;
  std::vector<char> claimed(static_cast<size_t>(width) * (bottom - top), 0);
  auto claim = [&](int x, int y) {
    claimed[static_cast<size_t>(y - top) * width + x - left] = 1;
  };
  auto is_claimed = [&](int x, int y) {
    return claimed[static_cast<size_t>(y - top) * width + x - left] != 0;
  };
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", SheetCharacters()[character]);
  for (size_t g = 0; g < b.groups.size(); g++) {
    const GroupPlace& group = b.groups[g];
    for (int column = 0; column < Columns(); column++) {
      const std::string where = std::string(kWeights[request_.weights[band]]) +
                                " " + std::to_string(request_.sizes[g]) +
                                " px " + code + " column " +
                                std::to_string(column) + ": ";
      const Area cell = CellArea(band, static_cast<int>(g), character, column);
      const Area area =
          ColumnArea(band, static_cast<int>(g), character, column);
      // Magnified, a cell is the view's without its outline, and the
      // outline one picture pixel wide on the advance box's edges.
      const bool zoomed = group.zoom > 1 && !IsOverlay(column);
      const std::vector<uint32_t> expected =
          Cell(band, static_cast<int>(g), character, column, !zoomed);
      for (int y = cell.top; y < cell.bottom; y++)
        for (int x = cell.left; x < cell.right; x++) {
          if (x < left || x >= picture.width || y < top || y >= bottom) {
            if (faults.size() < limit)
              faults.push_back(where + "the cell reaches outside its row");
            continue;
          }
          claim(x, y);
          const int cx = (x - cell.left) / group.zoom;
          const int cy = (y - cell.top) / group.zoom;
          const int zx = x - cell.left + group.box.left * group.zoom;
          const int zy = y - cell.top + group.box.top * group.zoom;
          const uint32_t want =
              zoomed && OnZoomedOutline(band, static_cast<int>(g), character,
                                        column, zx, zy)
                  ? kOutline
                  : expected[static_cast<size_t>(cy) * group.box.Width() + cx];
          if (picture.At(x, y) != want && faults.size() < limit)
            faults.push_back(where + "pixel (" + std::to_string(x) + ", " +
                             std::to_string(y) + ") of the cell's (" +
                             std::to_string(cx + group.box.left) + ", " +
                             std::to_string(cy + group.box.top) + ") is " +
                             Hex6(picture.At(x, y)) + ", expected " +
                             Hex6(want));
        }
      // The rest of the column holds the label's ink and nothing else.
      int x0 = area.right, y0 = area.bottom, x1 = area.left, y1 = area.top;
      for (int y = area.top; y < area.bottom; y++)
        for (int x = area.left; x < area.right && x < picture.width; x++) {
          if (cell.Contains(x, y)) continue;
          claim(x, y);
          if (picture.At(x, y) == kBackground) continue;
          x0 = std::min(x0, x);
          x1 = std::max(x1, x + 1);
          y0 = std::min(y0, y);
          y1 = std::max(y1, y + 1);
        }
      const auto labels = Labels(band, static_cast<int>(g), character, column);
      bool matched = false;
      std::string wanted;
      for (const std::u16string& text : labels) {
        wanted += (wanted.empty() ? "\"" : ", \"") + Narrow(text) + "\"";
        if (text.empty()) {
          matched = matched || x1 <= x0;
          continue;
        }
        const TextInk& ink = LabelInk(text, group.column_width);
        if (ink.width != x1 - x0 || ink.height != y1 - y0) continue;
        bool same = true;
        for (int y = 0; y < ink.height && same; y++)
          for (int x = 0; x < ink.width && same; x++)
            same = picture.At(x0 + x, y0 + y) ==
                   ink.pixels[static_cast<size_t>(y) * ink.width + x];
        matched = matched || same;
      }
      if (!matched && faults.size() < limit)
        faults.push_back(
            where + "the ink beside the cell (" +
            (x1 > x0
                 ? std::to_string(x1 - x0) + " x " + std::to_string(y1 - y0) +
                       " at " + std::to_string(x0) + ", " + std::to_string(y0)
                 : std::string("none")) +
            ") is not the label " + wanted);
    }
  }
  // Past the last group the row's label again: the same pixels as the one
  // at the row's left end.
  for (int y = top; y < bottom; y++)
    for (int x = b.label_x; x < b.label_x + kLabelWidth && x < picture.width;
         x++) {
      claim(x, y);
      const uint32_t first = picture.At(kMargin + x - b.label_x, y);
      if (picture.At(x, y) != first && faults.size() < limit) {
        faults.push_back(std::string(kWeights[request_.weights[band]]) + " " +
                         code + ": the label at the row's right end differs " +
                         "from its left one at (" + std::to_string(x) + ", " +
                         std::to_string(y) + ")");
        y = bottom;
        break;
      }
    }
  // Between the columns: the background.
  for (int y = top; y < bottom; y++)
    for (int x = left; x < picture.width; x++)
      if (!is_claimed(x, y) && picture.At(x, y) != kBackground &&
          faults.size() < limit)
        faults.push_back(std::string(kWeights[request_.weights[band]]) + " " +
                         code + ": pixel (" + std::to_string(x) + ", " +
                         std::to_string(y) + ") outside every column is " +
                         Hex6(picture.At(x, y)));
  return faults;
}

}  // namespace glyphmere_test
