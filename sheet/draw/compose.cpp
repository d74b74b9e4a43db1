// The sheet's pixels: each cell is drawn through the layer by the dialog
// view's own DrawGlyph, then magnified by whole pixels into the
// row's strip; overlays are written into the strip pixel by pixel; text goes
// through DrawTextW on a thread's own surface holding a copy of the strip's
// pixels under it, which are then copied back.
#include "sheet/draw/compose.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/draw.h"
#include "engine/geometry.h"
#include "sheet/cli/options.h"
#include "sheet/glyphs/measure.h"

namespace sheet {

namespace {

// A 32-bit top-down DIB section selected into a new memory DC.
HBITMAP CreateSurface(int width, int height, HDC* dc, HGDIOBJ* previous,
                      uint32_t** bits) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* memory = nullptr;
  HBITMAP bitmap =
      CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
  if (bitmap == nullptr) return nullptr;
  *dc = CreateCompatibleDC(nullptr);
  if (*dc == nullptr) {
    DeleteObject(bitmap);
    return nullptr;
  }
  *previous = SelectObject(*dc, bitmap);
  *bits = static_cast<uint32_t*>(memory);
  return bitmap;
}

void ReleaseSurface(HDC dc, HBITMAP bitmap, HGDIOBJ previous) {
  if (dc == nullptr) return;
  SelectObject(dc, previous);
  DeleteDC(dc);
  DeleteObject(bitmap);
}

}  // namespace

Strip::Strip(int width, int height, bool filled)
    : width_(width), height_(height) {
  bitmap_ = CreateSurface(width, height, &dc_, &previous_, &bits_);
  if (bitmap_ == nullptr) {
    dc_ = nullptr;
    bits_ = nullptr;
    return;
  }
  if (filled) Clear();
}

void Strip::Clear() { Clear(0, height_); }

void Strip::Clear(int top, int bottom) {
  if (dc_ == nullptr) return;
  RECT rows = {0, top, width_, bottom};
  FillRect(dc_, &rows, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
}

Strip::~Strip() { ReleaseSurface(dc_, bitmap_, previous_); }

void Strip::Fill(int left, int top, int right, int bottom, uint32_t pixel) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, width_);
  bottom = std::min(bottom, height_);
  for (int y = top; y < bottom; y++)
    std::fill(Row(y) + left, Row(y) + std::max(left, right), pixel);
}

namespace {

// `width` pixels each written `zoom` times in a row; with the zoom known
// when compiled, the copies of a pixel are one unrolled run of stores
// rather than a loop set up for every pixel.
template <int kZoom>
void Repeat(const uint32_t* from, int width, int, uint32_t* to) {
  for (int cx = 0; cx < width; cx++)
    for (int k = 0; k < kZoom; k++) to[cx * kZoom + k] = from[cx];
}

template <>
void Repeat<0>(const uint32_t* from, int width, int zoom, uint32_t* to) {
  for (int cx = 0; cx < width; cx++)
    std::fill_n(to + static_cast<ptrdiff_t>(cx) * zoom, zoom, from[cx]);
}

}  // namespace

void Magnify(const uint32_t* pixels, int stride, int width, int height,
             int zoom, Strip* strip, int x, int y) {
  const int wide = width * zoom;
  int visible_left = std::max(0, -x);
  int visible_right = std::min(wide, strip->width() - x);
  if (visible_left >= visible_right) return;
  // The sheet's zooms are mostly small: 48 px over the size.
  void (*repeat)(const uint32_t*, int, int, uint32_t*) = Repeat<0>;
  switch (zoom) {
    case 1:
      repeat = Repeat<1>;
      break;
    case 2:
      repeat = Repeat<2>;
      break;
    case 3:
      repeat = Repeat<3>;
      break;
    case 4:
      repeat = Repeat<4>;
      break;
    case 5:
      repeat = Repeat<5>;
      break;
    case 6:
      repeat = Repeat<6>;
      break;
    default:
      break;
  }
  // A row seen whole is widened straight into the strip's first row of
  // its zoom and copied from there to the others; one cut at the strip's
  // sides is widened aside first.
  const bool whole = visible_left == 0 && visible_right == wide;
  std::vector<uint32_t> row(whole ? 0 : static_cast<size_t>(wide));
  const size_t bytes = sizeof(uint32_t) * (visible_right - visible_left);
  for (int cy = 0; cy < height; cy++) {
    const uint32_t* source = pixels + static_cast<size_t>(cy) * stride;
    const uint32_t* first = nullptr;
    for (int k = 0; k < zoom; k++) {
      int sy = y + cy * zoom + k;
      if (sy < 0 || sy >= strip->height()) continue;
      uint32_t* to = strip->Row(sy) + x + visible_left;
      if (first != nullptr) {
        std::memcpy(to, first, bytes);
      } else if (whole) {
        repeat(source, width, zoom, to);
      } else {
        repeat(source, width, zoom, row.data());
        std::memcpy(to, row.data() + visible_left, bytes);
      }
      first = to;
    }
  }
}

namespace {

// A surface of a thread's own, kept from one use to the next and made
// larger when what it is asked to hold does not fit: a 32-bit DIB section
// in a memory DC of its own, whose state its owner sets up again whenever
// it is made anew.
class GrowingSurface {
 public:
  ~GrowingSurface() { Release(); }

  // True when the surface there is holds width x height.
  bool Holds(int width, int height) const {
    return dc != nullptr && width <= width_ && height <= height_;
  }
  // At least width x height, made anew (larger than any before) when the
  // one there is does not hold it; false when it cannot be made.
  bool Fit(int width, int height) {
    if (Holds(width, height)) return true;
    Release();
    width = std::max(width, width_);
    height = std::max(height, height_);
    surface_ = CreateSurface(width, height, &dc, &previous_, &bits);
    if (surface_ == nullptr) {
      dc = nullptr;
      return false;
    }
    width_ = width;
    height_ = height;
    return true;
  }
  void Release() {
    ReleaseSurface(dc, surface_, previous_);
    dc = nullptr;
    surface_ = nullptr;
    bits = nullptr;
  }

  int stride() const { return width_; }
  uint32_t* Row(int y) const { return bits + static_cast<size_t>(y) * width_; }

  HDC dc = nullptr;
  uint32_t* bits = nullptr;

 private:
  HBITMAP surface_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

// A thread's objects for drawing cells, kept from one cell to the next so
// that a cell costs only the view's own drawing calls: the cell surface
// with the hollow brush selected, the blue pen, and a memory DC for the
// glyph images.
class CellCanvas {
 public:
  ~CellCanvas() { Release(); }

  // A surface of at least width x height; false when it cannot be made.
  bool Fit(int width, int height) {
    if (surface_.Holds(width, height)) return true;
    // The pen, the images' DC and the brush belong to the surface there
    // was.
    Release();
    if (!surface_.Fit(width, height)) return false;
    dc = surface_.dc;
    bits = surface_.bits;
    pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    images = CreateCompatibleDC(dc);
    if (pen == nullptr || images == nullptr) {
      Release();
      return false;
    }
    // The outline is drawn by Rectangle, which must not fill.
    previous_brush_ = SelectObject(dc, GetStockObject(NULL_BRUSH));
    return true;
  }

  int stride() const { return surface_.stride(); }

  HDC dc = nullptr;
  HDC images = nullptr;
  HPEN pen = nullptr;
  uint32_t* bits = nullptr;

 private:
  void Release() {
    if (dc != nullptr && previous_brush_ != nullptr)
      SelectObject(dc, previous_brush_);
    previous_brush_ = nullptr;
    if (pen != nullptr) DeleteObject(pen);
    if (images != nullptr) DeleteDC(images);
    surface_.Release();
    dc = images = nullptr;
    pen = nullptr;
    bits = nullptr;
  }

  GrowingSurface surface_;
  HGDIOBJ previous_brush_ = nullptr;
};

thread_local CellCanvas canvas;

// A bitmap is selected into one DC at a time, as on Windows: the layer
// refuses to select one that another DC holds, and DrawGlyph would then
// copy from the memory DC's own empty bitmap (black). A glyph in the cache
// is shared by the workers, so drawing its image takes a lock of its own,
// one of a few chosen by the bitmap's handle.
std::mutex& ImageLock(HBITMAP image) {
  static std::mutex locks[64];
  size_t key = reinterpret_cast<uintptr_t>(image);
  return locks[(key ^ (key >> 6) ^ (key >> 12)) % 64];
}

}  // namespace

const uint32_t* DrawGlyphCanvas(const Glyph& glyph, int size,
                                const CellBox& box, uint32_t fill,
                                int* stride) {
  if (!canvas.Fit(box.Width(), box.Height())) return nullptr;
  for (int y = 0; y < box.Height(); y++)
    std::fill_n(canvas.bits + static_cast<size_t>(y) * canvas.stride(),
                box.Width(), fill);
  if (glyph.extents.Drawn()) {
    POINT origin = {-box.left, -box.top};
    const Extents& e = glyph.extents;
    GlyphImage drawn = {e.advance, e.left, e.top, e.width, e.rows, glyph.image};
    std::lock_guard<std::mutex> lock(ImageLock(glyph.image));
    DrawGlyph(canvas.dc, canvas.images, canvas.pen, &drawn, origin, size);
  }
  *stride = canvas.stride();
  return canvas.bits;
}

namespace {

// The cell's pixels unmagnified, as the magnified cell shows them: the
// view's, and for a drawn glyph with `outline` false the view's with each
// pixel under its outline given back what the view put there before the
// outline (the glyph's image, else the white advance box). False when the
// canvas cannot be made.
bool CellPixels(const Glyph& glyph, int size, const CellBox& box, bool outline,
                std::vector<uint32_t>* out) {
  int stride = 0;
  const uint32_t* pixels =
      DrawGlyphCanvas(glyph, size, box, kBackground, &stride);
  if (pixels == nullptr) return false;
  const Extents& e = glyph.extents;
  const int width = box.Width(), height = box.Height();
  std::vector<uint32_t>& under = *out;
  under.resize(static_cast<size_t>(width) * height);
  for (int r = 0; r < height; r++)
    std::copy_n(pixels + static_cast<size_t>(r) * stride, width,
                &under[static_cast<size_t>(r) * width]);
  if (outline || !e.Drawn()) return true;
  const POINT origin = {-box.left, -box.top};
  const RECT advance_box = GetAdvanceBox(origin, size, e.advance);
  const RECT frame = GetOutlineRect(origin, size, e.advance);
  const POINT corner = GetGlyphImageOrigin(origin, e.left, e.top);
  auto restore = [&](int px, int py) {
    if (px < 0 || py < 0 || px >= width || py >= height) return;
    uint32_t value = kBackground;
    int column = px - corner.x, row = py - corner.y;
    if (glyph.image != nullptr && column >= 0 && row >= 0 && column < e.width &&
        row < e.rows) {
      value = static_cast<uint32_t>(255 - glyph.At(column, row)) * 0x010101u;
    } else if (px >= advance_box.left && px < advance_box.right &&
               py >= advance_box.top && py < advance_box.bottom) {
      value = kNeither;  // the box's white
    }
    under[static_cast<size_t>(py) * width + px] = value;
  };
  for (int px = frame.left; px < frame.right; px++) {
    restore(px, frame.top);
    restore(px, frame.bottom - 1);
  }
  for (int py = frame.top; py < frame.bottom; py++) {
    restore(frame.left, py);
    restore(frame.right - 1, py);
  }
  return true;
}

}  // namespace

bool DrawCell(const Glyph& glyph, int size, const CellBox& box, int zoom,
              Strip* strip, int x, int y) {
  // Magnified, the view's outline would be a glyph pixel wide and hide the
  // ink of the glyph pixels under it (bet's base stroke on the baseline
  // row). So the view is magnified without it and the outline is drawn one
  // picture pixel wide on the advance box's edges: on the picture column
  // where each of its left and right edges begins and the picture row
  // where each of its top and bottom edges begins, so that every glyph
  // pixel keeps its ink in all but one of its rows or columns. At zoom 1
  // and for a glyph not drawn the cell is the dialog's view itself.
  const Extents& e = glyph.extents;
  const bool view = zoom == 1 || !e.Drawn();
  std::vector<uint32_t> pixels;
  if (!CellPixels(glyph, size, box, view, &pixels)) return false;
  const int width = box.Width(), height = box.Height();
  Magnify(pixels.data(), width, width, height, zoom, strip, x, y);
  if (view) return true;
  // The box's edges in the strip, clipped to the cell.
  const RECT advance_box =
      GetAdvanceBox({-box.left, -box.top}, size, e.advance);
  const int left = x + advance_box.left * zoom;
  const int right = x + advance_box.right * zoom;
  const int top = y + advance_box.top * zoom;
  const int bottom = y + advance_box.bottom * zoom;
  const int cell_right = x + width * zoom, cell_bottom = y + height * zoom;
  auto line = [&](int l, int t, int r, int b) {
    strip->Fill(std::max(l, x), std::max(t, y), std::min(r, cell_right),
                std::min(b, cell_bottom), kOutlinePixel);
  };
  line(left, top, right + 1, top + 1);
  line(left, bottom, right + 1, bottom + 1);
  line(left, top, left + 1, bottom + 1);
  line(right, top, right + 1, bottom + 1);
  return true;
}

bool DrawCellUnderOutline(const Glyph& glyph, int size, const CellBox& box,
                          Strip* strip, int x, int y) {
  std::vector<uint32_t> pixels;
  if (!CellPixels(glyph, size, box, false, &pixels)) return false;
  Magnify(pixels.data(), box.Width(), box.Width(), box.Height(), 1, strip, x,
          y);
  return true;
}

void DrawOverlay(const Glyph& reference, const Glyph& other, const CellBox& box,
                 int zoom, Strip* strip, int x, int y) {
  std::vector<uint32_t> pixels(static_cast<size_t>(box.Width()) * box.Height(),
                               kBackground);
  // The union of the two bitmaps, around the pen origin, inside the cell.
  PlacedRect area = Union(Placed(reference.extents), Placed(other.extents));
  for (int py = std::max(area.top, box.top);
       py < std::min(area.bottom, box.bottom); py++) {
    for (int px = std::max(area.left, box.left);
         px < std::min(area.right, box.right); px++) {
      auto level = [&](const Glyph& g) {
        return g.At(px - g.extents.left, py + g.extents.top);
      };
      uint32_t pixel = OverlayPixel(level(reference), level(other));
      pixels[static_cast<size_t>(py - box.top) * box.Width() +
             (px - box.left)] = pixel;
    }
  }
  Magnify(pixels.data(), box.Width(), box.Width(), box.Height(), zoom, strip, x,
          y);
}

namespace {

// A thread's surface for text, with the label font and colours selected,
// made larger when a label's rectangle does not fit. A DC's state belongs
// to one thread at a time, and the toolkit paints an image from one thread
// at a time, so text is never drawn on a strip's own DC from a worker.
class TextCanvas {
 public:
  ~TextCanvas() { Release(); }

  bool Fit(int width, int height) {
    if (surface_.Holds(width, height)) return true;
    Release();
    if (!surface_.Fit(width, height)) return false;
    dc = surface_.dc;
    bits = surface_.bits;
    previous_font_ = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    return true;
  }

  uint32_t* Row(int y) const { return surface_.Row(y); }

  HDC dc = nullptr;
  uint32_t* bits = nullptr;

 private:
  void Release() {
    if (dc != nullptr && previous_font_ != nullptr)
      SelectObject(dc, previous_font_);
    previous_font_ = nullptr;
    surface_.Release();
    dc = nullptr;
    bits = nullptr;
  }

  GrowingSurface surface_;
  HGDIOBJ previous_font_ = nullptr;
};

thread_local TextCanvas text_canvas;

// Labels drawn on a plain background, kept by each thread: most labels
// repeat (the sources' names and the line numbers on every row, the same
// sizes' captions), and each costs the toolkit's layout and painting. The
// pixels of a label depend only on its text, its format, its rectangle's
// size and where it is cut, and the pixels under it.
class DrawnLabels {
 public:
  using Key =
      std::tuple<std::u16string, UINT, int, int, int, int, int, int, uint32_t>;

  const std::vector<uint32_t>* Find(const Key& key) const {
    auto found = labels_.find(key);
    return found != labels_.end() ? &found->second : nullptr;
  }

  void Keep(Key key, std::vector<uint32_t> pixels) {
    // A share of memory for them; past it they are forgotten and kept
    // anew.
    if (bytes_ + pixels.size() * sizeof(uint32_t) > kKeptBytes) {
      labels_.clear();
      bytes_ = 0;
    }
    bytes_ += pixels.size() * sizeof(uint32_t);
    labels_.emplace(std::move(key), std::move(pixels));
  }

 private:
  static constexpr size_t kKeptBytes = 1u << 20;
  std::map<Key, std::vector<uint32_t>> labels_;
  size_t bytes_ = 0;
};

thread_local DrawnLabels drawn_labels;

}  // namespace

void DrawLabel(Strip* strip, const std::u16string& text, int left, int top,
               int right, int bottom, UINT format) {
  // Text changes pixels only inside its rectangle, and there only as the
  // pixels under it and its own layout decide; the layout depends on the
  // rectangle's size, not on where it is. So the visible part of the
  // rectangle is copied to the canvas, the text drawn there at the same
  // offset, and the part copied back: the pixels are those of the text
  // drawn on the strip itself.
  int l = std::max(left, 0), t = std::max(top, 0);
  int r = std::min(right, strip->width()),
      b = std::min(bottom, strip->height());
  if (l >= r || t >= b) return;
  const int width = r - l, height = b - t;
  size_t row_bytes = sizeof(uint32_t) * width;
  // On one colour, a label drawn before on the same is copied as it was.
  const uint32_t background = strip->Row(t)[l];
  bool plain = true;
  for (int y = t; y < b && plain; y++)
    plain = std::all_of(strip->Row(y) + l, strip->Row(y) + r,
                        [&](uint32_t pixel) { return pixel == background; });
  DrawnLabels::Key key;
  if (plain) {
    key = {text,       format, left - l, top - t,   right - l,
           bottom - t, width,  height,   background};
    if (const std::vector<uint32_t>* kept = drawn_labels.Find(key)) {
      for (int y = t; y < b; y++)
        std::memcpy(strip->Row(y) + l, kept->data() + (y - t) * width,
                    row_bytes);
      return;
    }
  }
  if (!text_canvas.Fit(width, height)) return;
  for (int y = t; y < b; y++)
    std::memcpy(text_canvas.Row(y - t), strip->Row(y) + l, row_bytes);
  RECT rect = {left - l, top - t, right - l, bottom - t};
  DrawTextW(text_canvas.dc, reinterpret_cast<LPCWSTR>(text.c_str()),
            static_cast<int>(text.size()), &rect, format | DT_NOPREFIX);
  std::vector<uint32_t> drawn;
  if (plain) drawn.resize(static_cast<size_t>(width) * height);
  bool changed = false;
  for (int y = t; y < b; y++) {
    const uint32_t* from = text_canvas.Row(y - t);
    std::memcpy(strip->Row(y) + l, from, row_bytes);
    if (plain) {
      std::memcpy(drawn.data() + (y - t) * width, from, row_bytes);
      changed = changed || std::any_of(from, from + width, [&](uint32_t p) {
                  return p != background;
                });
    }
  }
  // Only a label that drew something: a thread that draws text before
  // the toolkit is started draws nothing, and nothing is no label to keep.
  if (plain && changed) drawn_labels.Keep(std::move(key), std::move(drawn));
}

std::u16string Widen(const std::string& text) {
  return std::u16string(text.begin(), text.end());
}

std::u16string CellLabel(const Measured& m) {
  if (m.status == Status::kFailed || m.status == Status::kMissing ||
      m.status == Status::kOversized)
    return Widen(StatusName(m.status));
  return u"";
}

std::u16string OverlayLabel(const Measured& m, const Measured& reference) {
  if (m.status == Status::kFailed || m.status == Status::kOversized ||
      (m.status == Status::kMissing && !m.has_difference))
    return Widen(StatusName(m.status));
  if (!m.has_difference)
    return u"reference " + Widen(StatusName(reference.status));
  char text[64];
  std::snprintf(text, sizeof(text), "%.3f", m.DiffSum());
  std::string label = text;
  if (m.status != Status::kDiffers)
    label += std::string(" ") + StatusName(m.status);
  return Widen(label);
}

LabelMeasure::LabelMeasure() : dc_(CreateCompatibleDC(nullptr)) {
  if (dc_ != nullptr)
    previous_ = SelectObject(dc_, GetStockObject(DEFAULT_GUI_FONT));
}

LabelMeasure::~LabelMeasure() {
  if (dc_ == nullptr) return;
  SelectObject(dc_, previous_);
  DeleteDC(dc_);
}

int LabelMeasure::Width(const std::u16string& text) const {
  if (dc_ == nullptr || text.empty()) return 0;
  RECT rect = {0, 0, 0, 0};
  DrawTextW(dc_, reinterpret_cast<LPCWSTR>(text.c_str()),
            static_cast<int>(text.size()), &rect,
            DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  return rect.right - rect.left;
}

void StartText() {
  // The first text laid out on the main thread starts the toolkit.
  LabelMeasure().Width(u"0");
}

LabelCharacters MeasureLabelCharacters() {
  std::u16string alphabet = u"0123456789.- ";
  for (Status status :
       {Status::kReference, Status::kFailed, Status::kOversized,
        Status::kMissing, Status::kSame, Status::kShifted, Status::kDiffers})
    alphabet += Widen(StatusName(status));
  LabelMeasure measure;
  LabelCharacters widths;
  for (char16_t c : alphabet)
    if (widths.count(c) == 0) widths[c] = measure.Width(std::u16string(1, c));
  return widths;
}

int GroupLabelWidth(const Results& results, int group, int band, int reference,
                    int room, const LabelCharacters* known) {
  LabelMeasure measure;
  // A label is laid out only when the sum of its characters' widths (each
  // laid out alone and rounded up, so no less than the label's own width
  // but for kerning, which kLabelSlack covers) leaves it short of `room`:
  // most labels are far narrower than their column, and laying out every
  // one would cost more than drawing them.
  constexpr int kLabelSlack = 2;
  std::unordered_map<char16_t, int> characters;
  std::unordered_map<std::u16string, int> widths;
  int widest = 0;
  auto include = [&](const std::u16string& text) {
    if (text.empty()) return;
    int estimate = kLabelSlack;
    for (char16_t c : text) {
      if (known != nullptr) {
        auto given = known->find(c);
        if (given != known->end()) {
          estimate += given->second;
          continue;
        }
      }
      auto found = characters.find(c);
      estimate += found != characters.end()
                      ? found->second
                      : (characters[c] = measure.Width(std::u16string(1, c)));
    }
    if (estimate <= room) return;
    auto found = widths.find(text);
    int width = found != widths.end() ? found->second
                                      : (widths[text] = measure.Width(text));
    widest = std::max(widest, width);
  };
  for (int c = 0; c < results.grid.characters; c++) {
    const Measured& base = results.At(group, band, c, reference);
    for (int s = 0; s < results.grid.sources; s++) {
      const Measured& m = results.At(group, band, c, s);
      include(CellLabel(m));
      if (s != reference) include(OverlayLabel(m, base));
    }
  }
  return widest;
}

namespace {

std::u16string RowLabel(char16_t ch) {
  char name[128] = "";
  UErrorCode error = U_ZERO_ERROR;
  u_charName(ch, U_UNICODE_CHAR_NAME, name, sizeof(name), &error);
  if (U_FAILURE(error)) name[0] = '\0';
  char code[16];
  std::snprintf(code, sizeof(code), "U+%04X ", static_cast<unsigned>(ch));
  return Widen(std::string(code) + name);
}

}  // namespace

int RowTextParts(const BandLayout& band) {
  return 1 + static_cast<int>(band.groups.size());
}

void DrawRowText(Strip* strip, const BandLayout& band, int band_index,
                 int character, char16_t ch, const Results& results,
                 int reference, int part) {
  if (part == 0) {
    // A rule between rows, so that the figures under a row's overlays are
    // not read as the next row's. The labels below start under it.
    strip->Fill(kMargin, 0, band.width - kMargin, 1, 0xD0D0D0);
    for (int x : {kMargin, band.label_x})
      DrawLabel(strip, RowLabel(ch), x, kRowPadding, x + kLabelWidth - 8,
                band.row_height, DT_LEFT | DT_WORDBREAK);
    return;
  }
  // A group's labels lie within its columns, on the line under its cells.
  const GroupLayout& group = band.groups[part - 1];
  const int g = group.group;
  int text_top = band.row_height - kRowPadding - kLineHeight;
  int column = 0;
  for (int s = 0; s < results.grid.sources; s++, column++) {
    std::u16string label = CellLabel(results.At(g, band_index, character, s));
    if (label.empty()) continue;
    int x = group.ColumnX(column);
    DrawLabel(strip, label, x, text_top, x + group.column_width,
              text_top + kLineHeight, DT_CENTER | DT_SINGLELINE);
  }
  for (int s = 0; s < results.grid.sources; s++) {
    if (s == reference) continue;
    int x = group.ColumnX(column);
    DrawLabel(strip,
              OverlayLabel(results.At(g, band_index, character, s),
                           results.At(g, band_index, character, reference)),
              x, text_top, x + group.column_width, text_top + kLineHeight,
              DT_CENTER | DT_SINGLELINE);
    column++;
  }
}

int DrawSwatch(Strip* strip, int x, int y, uint32_t pixel,
               const std::u16string& text, int width) {
  strip->Fill(x, y + 2, x + 12, y + 14, 0x000000);
  strip->Fill(x + 1, y + 3, x + 11, y + 13, pixel);
  DrawLabel(strip, text, x + 18, y, x + width, y + kLineHeight, DT_LEFT);
  return x + width;
}

std::u16string SourceLine(const std::string& source,
                          const std::array<FontName, 2>& names,
                          bool reference) {
  std::u16string line = Widen(source);
  line += reference ? u" (reference): " : u": ";
  for (int bold = 0; bold < 2; bold++) {
    if (bold == 1 && names[1].family.empty() && names[1].version.empty()) break;
    line += bold == 0 ? u"regular " : u";  bold ";
    line += names[bold].family + u", " + names[bold].version;
  }
  return line;
}

void DrawHeader(Strip* strip, const std::vector<std::string>& sources,
                const FontNames& names, int reference,
                const std::u16string& mode) {
  int left = kMargin, right = strip->width() - kMargin;
  int y = kMargin;
  DrawLabel(strip,
            u"Glyphmere comparison sheet: each cell as the dialog draws it "
            u"(white advance box, gray glyph, blue outline), all cells of a "
            u"row at one baseline and pen origin",
            left, y, right, y + kLineHeight, DT_LEFT | DT_SINGLELINE);
  y += kLineHeight;
  for (size_t source = 0; source < sources.size(); source++) {
    DrawLabel(strip,
              SourceLine(sources[source], names[source],
                         static_cast<int>(source) == reference),
              left, y, right, y + kLineHeight, DT_LEFT | DT_SINGLELINE);
    y += kLineHeight;
  }
  DrawLabel(strip, u"Rendering: " + mode, left, y, right, y + kLineHeight,
            DT_LEFT | DT_SINGLELINE);
  y += kLineHeight;
  y += kLineHeight / 2;
  std::u16string ref = Widen(sources[reference]);
  DrawLabel(strip,
            u"Overlays (\u2206) against " + ref +
                u", ink is coverage of 128 or more; the figure under an "
                u"overlay is diff_sum:",
            left, y, right, y + kLineHeight, DT_LEFT | DT_SINGLELINE);
  y += kLineHeight + 2;
  int x = left;
  x = DrawSwatch(strip, x, y, kOnlyReference, u"orange: only " + ref, 180);
  x = DrawSwatch(strip, x, y, kOnlyOther, u"blue: only the other source", 220);
  x = DrawSwatch(strip, x, y, kBoth, u"dark gray: both", 150);
  x = DrawSwatch(strip, x, y, kNeither, u"white: neither", 130);
  DrawSwatch(strip, x, y, kFaintOther, u"lighter: under 128", 150);
}

void DrawBandHeader(Strip* strip, const BandLayout& band,
                    const std::vector<std::string>& sources, int reference) {
  int top = kLineHeight / 2;
  DrawLabel(strip, band.weight == 0 ? u"Regular" : u"Bold", kMargin, top,
            kMargin + kLabelWidth, top + kLineHeight, DT_LEFT | DT_SINGLELINE);
  for (const GroupLayout& group : band.groups) {
    std::u16string title = Widen(std::to_string(group.size)) + u" px \u00D7" +
                           Widen(std::to_string(group.zoom));
    DrawLabel(strip, title, group.x, top, group.x + group.Width(),
              top + kLineHeight, DT_CENTER | DT_SINGLELINE);
    int column = 0;
    const int count = static_cast<int>(sources.size());
    for (int source = 0; source < count; source++, column++) {
      int x = group.ColumnX(column);
      DrawLabel(strip, Widen(sources[source]), x, top + kLineHeight,
                x + group.column_width, top + 2 * kLineHeight,
                DT_CENTER | DT_SINGLELINE);
    }
    for (int source = 0; source < count; source++) {
      if (source == reference) continue;
      int x = group.ColumnX(column);
      DrawLabel(
          strip,
          Widen(sources[source]) + u" \u2206 " + Widen(sources[reference]), x,
          top + kLineHeight, x + group.column_width, top + 2 * kLineHeight,
          DT_CENTER | DT_SINGLELINE);
      column++;
    }
    // A rule under the captions, as wide as the group.
    strip->Fill(group.x, top + 2 * kLineHeight + 4, group.x + group.Width(),
                top + 2 * kLineHeight + 5, 0xA0A0A0);
  }
}

}  // namespace sheet
