// The report's data by size group and band, each part written while the
// run goes and dropped once written: the glyphs' rows and coverage beside
// the picture of their cells, and the text's shaped lines and glyph
// images. The page loads a part only when it shows that size and weight,
// so neither the run nor the browser ever holds every size's pixels.
//
// A part is a script that hands its object to the page's registration
// function, `glyphmereReportPart({...});`, since a page opened from
// file:// may not fetch a file beside it; the object is JSON.
#ifndef GLYPHMERE_SHEET_REPORT_PARTS_H
#define GLYPHMERE_SHEET_REPORT_PARTS_H

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sheet/draw/compose.h"
#include "sheet/draw/png_settings.h"
#include "sheet/draw/png_writer.h"
#include "sheet/glyphs/render.h"
#include "sheet/report/report.h"

namespace sheet {

// A number as the glyph table writes it: three decimals.
std::string Fixed3(double value);

// A size group and band's picture of cells (a row per character, the
// sources' cells then the overlays, at one pixel a pixel) and its part of
// glyph rows, written a character at a time: only one row of cells is
// drawn at once, whatever the size.
class CellsPart {
 public:
  CellsPart(const ReportInput& input, int group, int band);

  // Why the picture cannot be made; empty when it can.
  std::string TooLarge() const;
  // Writes both files' beginnings; false with the reason in `error`.
  bool Start(std::FILE* picture, std::FILE* data, std::string* error);
  // Character `c`'s glyphs, one a source in the sources' order.
  bool Row(int c, const std::vector<const Glyph*>& glyphs, std::string* error);
  bool Finish(std::string* error);

 private:
  const ReportInput& input_;
  const int group_, band_;
  const GroupLayout& layout_;
  int sources_ = 0;
  std::unique_ptr<Strip> strip_;
  PngSettings settings_;
  PngWriter png_;
  std::FILE* data_ = nullptr;
  std::string text_;  // a row's text, reused
};

// The image of a glyph of the text, by source and glyph index: kept by the
// text's pass or rendered again; null for one that cannot be rendered.
using TextGlyphImage =
    std::function<std::shared_ptr<const Glyph>(int source, unsigned glyph)>;

// A size group and band's part of the text: each line's shaped glyphs and
// characters in every source, and the images of the glyphs they use, each
// glyph of a source once.
bool WriteTextPart(std::FILE* file, const ReportInput& input, int group,
                   int band, const TextGlyphImage& image, std::string* error);

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_REPORT_PARTS_H
