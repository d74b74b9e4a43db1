// Each character of the sources' lines against the reference's line of the
// same size, weight and line: its status, a mark's offset as drawn and how
// far its ink lands from where the reference's does; and the lines of a run
// in the table's nesting.
#ifndef GLYPHMERE_SHEET_TEXT_MEASURE_H
#define GLYPHMERE_SHEET_TEXT_MEASURE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sheet/text/shape.h"

namespace sheet {

const char* TextStatusName(TextStatus status);

// A line's place: size group, band (weight), line, source; the table's
// nesting, laid out flat as GlyphGrid does glyphs.
struct LineKey {
  int group = 0, band = 0, line = 0, source = 0;
};
struct TextGrid {
  int groups = 0, bands = 0, lines = 0;
  int sources = 0;  // each line shaped in every source
  size_t Tasks() const { return static_cast<size_t>(groups) * bands * lines; }
  size_t Lines() const { return Tasks() * sources; }
  size_t Index(const LineKey& k) const {
    return ((static_cast<size_t>(k.group) * bands + k.band) * lines + k.line) *
               sources +
           k.source;
  }
  LineKey Key(size_t index) const {
    LineKey k;
    k.source = static_cast<int>(index % sources);
    index /= sources;
    k.line = static_cast<int>(index % lines);
    index /= lines;
    k.band = static_cast<int>(index % bands);
    k.group = static_cast<int>(index / bands);
    return k;
  }
};

struct TextResults {
  TextGrid grid;
  std::vector<ShapedLine> lines;   // in the grid's order
  std::vector<std::string> names;  // the sources' names, grid.sources of them
  void Resize(const TextGrid& g) {
    grid = g;
    lines.assign(grid.Lines(), ShapedLine());
  }
  ShapedLine& At(int group, int band, int line, int source) {
    return lines[grid.Index({group, band, line, source})];
  }
  const ShapedLine& At(int group, int band, int line, int source) const {
    return lines[grid.Index({group, band, line, source})];
  }
};

// The status of every character of the sources' lines of one size,
// weight and line (`count` of them), against the reference's.
void MeasureLines(ShapedLine* lines, int count, int reference);

// The offset of a mark as drawn: the rounded origins' difference.
struct DrawnOffset {
  int64_t dx = 0, dy = 0;
};
DrawnOffset DrawnOffsetOf(const ShapedLine& line, const CharacterRow& row);

// A mark ink that differs by more than this from the reference's, in
// either direction, has moved: half a pixel, in hundredths.
constexpr int64_t kMovedInk = 50;

// How far a mark of a row is from where the reference's row puts it, in
// hundredths of a pixel, the larger of x and y: by their ink when both
// have it (ink = true), else by their offsets as drawn (whole pixels, the
// one measure left where a glyph has no ink); -1 when either has no
// offset.
struct MarkChange {
  int64_t dx = 0, dy = 0;  // this row's less the reference's
  int64_t largest = -1;
  bool ink = false;
};
MarkChange MarkChangeOf(const ShapedLine& line, const CharacterRow& row,
                        const ShapedLine& reference_line,
                        const CharacterRow& reference);

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_TEXT_MEASURE_H
