// The characters' statuses: a mark by where its ink lands on its letter, a
// letter by its own advance as drawn, either by whether it has a glyph of
// its own.
#include "sheet/text/measure.h"

#include <algorithm>
#include <cstdlib>

namespace sheet {

// clang-format off
const char* TextStatusName(TextStatus status) {
  switch (status) {
    case TextStatus::kReference: return "reference";
    case TextStatus::kFailed:    return "failed";
    case TextStatus::kMissing:   return "missing";
    case TextStatus::kComposed:  return "composed";
    case TextStatus::kSame:      return "same";
    case TextStatus::kMoved:     return "moved";
    case TextStatus::kAdvance:   return "advance";
  }
  return "";
}
// clang-format on

DrawnOffset DrawnOffsetOf(const ShapedLine& line, const CharacterRow& row) {
  DrawnOffset offset;
  if (!row.has_offset) return offset;
  // The base's glyph is the one drawing the nearest earlier character
  // that is not a mark; the offset as drawn is that of the rounded origins.
  const ShapedGlyph& mark = line.glyphs[row.own];
  offset.dx = RoundPixels(mark.x) - RoundPixels(mark.x - row.dx);
  offset.dy = RoundPixels(mark.y) - RoundPixels(mark.y - row.dy);
  return offset;
}

namespace {

bool FailedRow(const ShapedLine& line, const CharacterRow& row) {
  return row.drawn_by >= 0 && line.glyphs[row.drawn_by].extents.failed;
}

// A mark on a base, in this row or the reference's.
bool OnBase(const CharacterRow& row, const CharacterRow& reference) {
  return row.mark && (row.has_offset || reference.has_offset);
}

TextStatus StatusOf(const ShapedLine& line, const CharacterRow& row,
                    const ShapedLine& reference_line,
                    const CharacterRow& reference) {
  if (FailedRow(line, row)) return TextStatus::kFailed;
  unsigned glyph = row.Composed() ? 1 : line.glyphs[row.own].glyph;
  unsigned reference_glyph =
      reference.Composed() ? 1 : reference_line.glyphs[reference.own].glyph;
  // A character the font lacks is missing whether or not the reference
  // composes it.
  if (glyph == 0 && reference_glyph != 0) return TextStatus::kMissing;
  if (row.Composed() != reference.Composed()) return TextStatus::kComposed;
  if (row.Composed()) return TextStatus::kSame;
  if (FailedRow(reference_line, reference))
    return OnBase(row, reference) ? TextStatus::kMoved : TextStatus::kAdvance;
  if (OnBase(row, reference)) {
    if (row.has_offset != reference.has_offset) return TextStatus::kMoved;
    MarkChange change = MarkChangeOf(line, row, reference_line, reference);
    // Ink within half a pixel of the reference's; without ink on one side,
    // the offsets as drawn, whole pixels, equal.
    int64_t allowed = change.ink ? kMovedInk : 0;
    return change.largest > allowed ? TextStatus::kMoved : TextStatus::kSame;
  }
  // Any other character by its own advance as drawn: where earlier letters
  // put it is theirs.
  int64_t advance = RoundPixels(line.glyphs[row.own].advance);
  int64_t reference_advance =
      RoundPixels(reference_line.glyphs[reference.own].advance);
  return advance == reference_advance ? TextStatus::kSame
                                      : TextStatus::kAdvance;
}

}  // namespace

MarkChange MarkChangeOf(const ShapedLine& line, const CharacterRow& row,
                        const ShapedLine& reference_line,
                        const CharacterRow& reference) {
  MarkChange change;
  if (!row.has_offset || !reference.has_offset) return change;
  if (row.has_ink && reference.has_ink) {
    change.ink = true;
    change.dx = row.ink_dx - reference.ink_dx;
    change.dy = row.ink_dy - reference.ink_dy;
  } else {
    DrawnOffset a = DrawnOffsetOf(line, row);
    DrawnOffset b = DrawnOffsetOf(reference_line, reference);
    change.dx = (a.dx - b.dx) * 100;
    change.dy = (a.dy - b.dy) * 100;
  }
  change.largest = std::max(std::abs(change.dx), std::abs(change.dy));
  return change;
}

void MeasureLines(ShapedLine* lines, int count, int reference) {
  const ShapedLine& r = lines[reference];
  for (int s = 0; s < count; s++)
    for (size_t c = 0; c < lines[s].characters.size(); c++) {
      CharacterRow& row = lines[s].characters[c];
      // A glyph that could not be drawn is failed in the reference too,
      // as in the glyphs' table: its row is no reference to trust.
      row.status = FailedRow(lines[s], row) ? TextStatus::kFailed
                   : s == reference
                       ? TextStatus::kReference
                       : StatusOf(lines[s], row, r, r.characters[c]);
    }
}

}  // namespace sheet
