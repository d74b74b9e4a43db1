// Reading the comparison sheet's picture back: the PNG decoded to its last
// row, and what each part of it must hold, worked out apart from the
// program: the glyphs from FreeType directly (reference.h), the drawing of a
// cell and of an overlay and the layout of rows and groups by the rules
// written out in picture.cpp. Only the columns' widths are read from the
// picture itself (the rule under each group's captions), since they follow
// the labels' text.
#ifndef GLYPHMERE_TESTS_SHEET_PICTURE_H
#define GLYPHMERE_TESTS_SHEET_PICTURE_H

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "reference.h"

namespace glyphmere_test {

// The picture as decoded, pixels 0x00RRGGBB row by row.
struct Picture {
  // "" when every row decoded and the image data ended where it should
  // (the stream's end and its checksum read); else what libpng said.
  std::string error;
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const {
    return pixels[static_cast<size_t>(y) * width + x];
  }
};
Picture DecodePng(const std::filesystem::path& path);

// The picture's colours.
constexpr uint32_t kBackground = 0xF0F0F0;  // the dialog's button face
constexpr uint32_t kAdvanceBox = 0xFFFFFF;
constexpr uint32_t kOutline = 0x0000FF;
constexpr uint32_t kOnlyReference = 0xE69F00;
constexpr uint32_t kOnlyOther = 0x0072B2;
constexpr uint32_t kBoth = 0x404040;
constexpr uint32_t kNeither = 0xFFFFFF;
// An overlay's colour for coverage under 128 where neither glyph inks the
// pixel: 40 % of the colour on white, each channel to the nearest.
constexpr uint32_t Lighter(uint32_t colour) {
  auto channel = [](uint32_t c) { return (4 * c + 6 * 255 + 5) / 10; };
  return channel(colour >> 16) << 16 | channel((colour >> 8) & 0xFF) << 8 |
         channel(colour & 0xFF);
}
constexpr uint32_t kFaintReference = Lighter(kOnlyReference);
constexpr uint32_t kFaintOther = Lighter(kOnlyOther);
constexpr uint32_t kFaintBoth = Lighter(kBoth);

// A cell around the pen origin, unzoomed, y downward from the baseline;
// right and bottom exclusive.
struct CellBox {
  int left = 0, top = 0, right = 1, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

// What a run was asked for.
struct SheetRequest {
  std::array<std::string, 6> fonts;  // kLocalNames order
  // Sources named on the command line instead of the six fonts (those then
  // unused), in column order.
  std::vector<TestSource> sources;
  std::vector<int> sizes;    // as the run takes them
  std::vector<int> weights;  // 0 regular, 1 bold
  int reference = 0;
  int zoom = 0;  // 0: each size its own
};

// One group's place in a band.
struct GroupPlace {
  int x = 0;             // left edge of its first column
  int column_width = 0;  // read from the picture
  int zoom = 1;
  CellBox box;
};

struct BandPlace {
  int y = 0;         // top of the band's header
  int baseline = 0;  // from a row's top
  int row_height = 0;
  int label_x = 0;  // the row labels again, a group gap past the last group
  std::vector<GroupPlace> groups;
  // A row's top, past the band header and its repeats above the row
  // (before rows 14, 27 and 40); the band's end, under its last row.
  int RowTop(int character) const;
  int Bottom() const;
};

// A rectangle of the picture; right and bottom exclusive.
struct Area {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Contains(int x, int y) const {
    return x >= left && x < right && y >= top && y < bottom;
  }
};

// The sheet a request must give: every glyph rendered by FreeType, the
// cells, zooms and rows worked out, and the columns read from the picture.
class ExpectedSheet {
 public:
  ExpectedSheet(Renderer& renderer, const SheetRequest& request);

  // Finds each band's groups by the rules under their captions, and checks
  // them and the picture's size against the layout; "" when all agree.
  std::string Place(const Picture& picture);

  const SheetRequest& request() const { return request_; }
  const std::vector<BandPlace>& bands() const { return bands_; }
  // Every source's column, then an overlay of each but the reference.
  int Sources() const { return static_cast<int>(request_.sources.size()); }
  int Columns() const { return 2 * Sources() - 1; }
  // The source drawn in a column, and for an overlay the other source.
  int SourceOf(int column) const;
  bool IsOverlay(int column) const { return column >= Sources(); }
  const Rendered& Glyph(int band, int group, int character, int source) const;

  // Where column `column` of group `group` lies in a row, and its zoomed
  // cell.
  Area ColumnArea(int band, int group, int character, int column) const;
  Area CellArea(int band, int group, int character, int column) const;
  // The cell's pixels unzoomed, box.Width() x box.Height(), row by row;
  // a source's cell without its outline when `outline` is false.
  std::vector<uint32_t> Cell(int band, int group, int character, int column,
                             bool outline = true) const;
  // Whether the picture pixel (x, y) of a magnified source cell, from its
  // pen origin, lies on its outline: one picture pixel wide on the advance
  // box's edges, the picture column where its left and right edges begin
  // and the row where its top and bottom edges begin.
  bool OnZoomedOutline(int band, int group, int character, int column, int x,
                       int y) const;
  // The texts the column's label line may show ("" for none).
  std::vector<std::u16string> Labels(int band, int group, int character,
                                     int column) const;

  // Every pixel of one row right of the row labels: the cells, the labels
  // (matched against the same text drawn by the layer), the background
  // everywhere else. Messages for at most `limit` faults.
  std::vector<std::string> CheckRow(const Picture& picture, int band,
                                    int character, size_t limit) const;

 private:
  SheetRequest request_;
  std::vector<ExpectedRow> table_;
  // glyphs_[((band * groups + group) * characters + character) * sources +
  // source]
  std::vector<Rendered> glyphs_;
  std::vector<BandPlace> bands_;
};

// The cell the view's drawing gives for `glyph` at `size`, and the overlay
// of two glyphs, unzoomed in `box`.
std::vector<uint32_t> DrawnCell(const Rendered& glyph, int size,
                                const CellBox& box, bool outline = true);
std::vector<uint32_t> DrawnOverlay(const Rendered& reference,
                                   const Rendered& other, const CellBox& box);

// Text as the sheet draws a label: the dialog's label font, black, on the
// background, centred on one line in a rectangle `width` pixels wide and
// one line high. Only its inked part is kept.
struct TextInk {
  int width = 0, height = 0;  // 0 x 0 for no ink
  std::vector<uint32_t> pixels;
};
const TextInk& LabelInk(const std::u16string& text, int width);

std::u16string Widen(const std::string& text);

}  // namespace glyphmere_test

#endif  // GLYPHMERE_TESTS_SHEET_PICTURE_H
