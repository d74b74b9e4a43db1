// Drawing the sheet on surfaces of the layer: strips (32-bit top-down DIB
// sections in memory DCs), cells drawn as the dialog's view draws a glyph
// and magnified into a strip, overlays of two glyphs, and the text of the
// header, the legend and the labels. Cells, overlays and text may be drawn
// from any thread, each thread on its own part of a strip, once the main
// thread has started the toolkit that lays the text out (StartText).
#ifndef GLYPHMERE_SHEET_COMPOSE_H
#define GLYPHMERE_SHEET_COMPOSE_H

#include <windows.h>

#include <cstdint>
#include <string>
#include <unordered_map>

#include "sheet/fonts/fonts.h"
#include "sheet/glyphs/layout.h"
#include "sheet/glyphs/measure.h"
#include "sheet/glyphs/render.h"

namespace sheet {

// Pixel values of the picture, 0x00RRGGBB as the 32-bit surfaces hold them.
constexpr uint32_t kBackground = 0xF0F0F0;     // the dialog's COLOR_BTNFACE
constexpr uint32_t kOnlyReference = 0xE69F00;  // orange
constexpr uint32_t kOnlyOther = 0x0072B2;      // blue
constexpr uint32_t kBoth = 0x404040;           // dark gray
constexpr uint32_t kNeither = 0xFFFFFF;        // white
constexpr uint32_t kOutlinePixel = 0x0000FF;   // the view's pen, blue
// Coverage under the ink threshold (kInk), where neither glyph inks the
// pixel: the same colours, lighter (40 % of the colour on white), so that a
// light point is never an empty box. The figures count only ink.
constexpr uint32_t kFaintReference = 0xF5D999;  // light orange
constexpr uint32_t kFaintOther = 0x99C7E0;      // light blue
constexpr uint32_t kFaintBoth = 0xB3B3B3;       // light gray
// The overlay's pixel for the two coverages at one place.
inline uint32_t OverlayPixel(int reference, int other) {
  const bool a = reference >= kInk, b = other >= kInk;
  return a && b                       ? kBoth
         : a                          ? kOnlyReference
         : b                          ? kOnlyOther
         : reference > 0 && other > 0 ? kFaintBoth
         : reference > 0              ? kFaintReference
         : other > 0                  ? kFaintOther
                                      : kNeither;
}

class Strip {
 public:
  // Filled with the dialog's background colour, or left to be cleared.
  Strip(int width, int height, bool filled = true);
  ~Strip();
  Strip(const Strip&) = delete;
  Strip& operator=(const Strip&) = delete;

  bool Valid() const { return bits_ != nullptr; }
  HDC dc() const { return dc_; }
  int width() const { return width_; }
  int height() const { return height_; }
  uint32_t* Row(int y) const { return bits_ + static_cast<size_t>(y) * width_; }
  // The dialog's background all over, or on rows [top, bottom) only.
  void Clear();
  void Clear(int top, int bottom);
  // Fills part of the strip (clipped) with a pixel value.
  void Fill(int left, int top, int right, int bottom, uint32_t pixel);

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  uint32_t* bits_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

// Copies a width x height block of pixels (rows `stride` pixels apart) into
// the strip at (x, y), each pixel as a zoom x zoom square, clipped to the
// strip.
void Magnify(const uint32_t* pixels, int stride, int width, int height,
             int zoom, Strip* strip, int x, int y);

// The glyph as the dialog's view draws it at `size` (white advance box,
// gray glyph image, blue outline), unmagnified, on this thread's canvas of
// `box` around the pen origin, filled with `fill` first. Returns the
// canvas' pixels, rows `*stride` pixels apart, valid until the thread draws
// on it again; null when the canvas cannot be made. A glyph not drawn
// leaves the fill.
const uint32_t* DrawGlyphCanvas(const Glyph& glyph, int size,
                                const CellBox& box, uint32_t fill, int* stride);

// The glyph as the dialog's view draws it at `size` (dialog background,
// white advance box, gray glyph image, blue outline), in a cell of `box`
// around the pen origin, magnified `zoom` times into `strip` with its
// top-left corner at (x, y); above zoom 1 the outline is drawn one picture
// pixel wide on the advance box's edges, over no more than one row or
// column of any glyph pixel. A failed glyph leaves the background.
bool DrawCell(const Glyph& glyph, int size, const CellBox& box, int zoom,
              Strip* strip, int x, int y);

// What DrawCell magnifies above zoom 1, at one pixel a pixel into `strip`
// at (x, y): the view with the pixels under its outline given back what
// was there before the outline, so that whoever magnifies it draws the
// outline on the advance box's edges as DrawCell does. A glyph not drawn
// gives the view itself, which DrawCell magnifies as it is.
bool DrawCellUnderOutline(const Glyph& glyph, int size, const CellBox& box,
                          Strip* strip, int x, int y);

// The ink of `reference` and `other` at one pen origin: only the reference,
// only the other, both, neither (white) over the union of the two bitmaps,
// the background elsewhere.
void DrawOverlay(const Glyph& reference, const Glyph& other, const CellBox& box,
                 int zoom, Strip* strip, int x, int y);

// Starts the toolkit that lays out and draws the labels; only the main
// thread can, so it calls this before any worker draws or measures text.
void StartText();

// Text in the dialog's label font, black, on the strip, with the pixels
// DrawTextW gives on the strip's own DC. From any thread: no other thread
// may draw in the rectangle meanwhile.
void DrawLabel(Strip* strip, const std::u16string& text, int left, int top,
               int right, int bottom, UINT format);

// The word under a source's cell for a glyph not drawn or lacking
// ("failed", "missing", "oversized"); empty for the rest.
std::u16string CellLabel(const Measured& m);
// The text under an overlay: diff_sum and the status where it says more,
// or why there is no figure.
std::u16string OverlayLabel(const Measured& m, const Measured& reference);
// A DC with the label font and no surface: text laid out, never drawn.
class LabelMeasure {
 public:
  LabelMeasure();
  ~LabelMeasure();
  LabelMeasure(const LabelMeasure&) = delete;
  LabelMeasure& operator=(const LabelMeasure&) = delete;

  // The width of `text` in one line, as DrawLabel draws it.
  int Width(const std::u16string& text) const;

 private:
  HDC dc_;
  HGDIOBJ previous_ = nullptr;
};

// The widths of the characters the cells' and overlays' labels are made of
// (the status names' letters, the figures' digits and point), each laid
// out alone, as GroupLabelWidth estimates labels by; measured once here,
// so that the workers need not each start laying out text for them.
using LabelCharacters = std::unordered_map<char16_t, int>;
LabelCharacters MeasureLabelCharacters();

// The width the widest label of a group needs, of its cells' and overlays'
// labels in every row; 0 when every one fits in `room` pixels. `known`
// widths of characters, when given, are not measured again.
int GroupLabelWidth(const Results& results, int group, int band, int reference,
                    int room, const LabelCharacters* known = nullptr);

// A row's text, in parts over pixels of their own, so that each may be
// drawn by another thread at once: part 0 is the rule above the row and the
// character's code point and name, part 1 + g the labels under the cells
// and overlays of the band's group g. `band_index` and `character` are the
// results', as are the groups' own.
int RowTextParts(const BandLayout& band);
void DrawRowText(Strip* strip, const BandLayout& band, int band_index,
                 int character, char16_t ch, const Results& results,
                 int reference, int part);

// A colour swatch of the legend at (x, y) and its meaning beside it, in a
// room `width` pixels wide; returns the x after it.
int DrawSwatch(Strip* strip, int x, int y, uint32_t pixel,
               const std::u16string& text, int width);

// A source's line of a picture's header: "NAME (reference): regular
// family, version;  bold family, version" (no bold part for a source
// without a bold file).
std::u16string SourceLine(const std::string& source,
                          const std::array<FontName, 2>& names, bool reference);
// The picture's header: the sources' fonts, the reference, the rendering
// mode, the legend (HeaderHeight(sources.size()) tall).
void DrawHeader(Strip* strip, const std::vector<std::string>& sources,
                const FontNames& names, int reference,
                const std::u16string& mode);
// A band's header: its weight, and each group's size, zoom and columns.
void DrawBandHeader(Strip* strip, const BandLayout& band,
                    const std::vector<std::string>& sources, int reference);

std::u16string Widen(const std::string& text);

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_COMPOSE_H
