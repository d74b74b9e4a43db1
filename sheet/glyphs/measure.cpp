// Differences and status of one glyph against the reference's: a pixel of
// the bitmap at column c and row r lies at (left + c, -top + r) from the pen
// origin, and ink is coverage of kInk or more.
#include "sheet/glyphs/measure.h"

#include <algorithm>
#include <cstdlib>

namespace sheet {

const char* StatusName(Status status) {
  // clang-format off
  switch (status) {
    case Status::kReference: return "reference";
    case Status::kFailed:    return "failed";
    case Status::kOversized: return "oversized";
    case Status::kMissing:   return "missing";
    case Status::kSame:      return "same";
    case Status::kShifted:   return "shifted";
    case Status::kDiffers:   return "differs";
  }
  // clang-format on
  return "differs";
}

PlacedRect Placed(const Extents& e) {
  // A glyph not drawn has no bitmap, whatever its outline's box.
  if (!e.Drawn()) return {0, 0, 0, 0};
  return {e.left, -e.top, e.left + e.width, -e.top + e.rows};
}

PlacedRect Union(const PlacedRect& a, const PlacedRect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top),
          std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

namespace {

bool SameCoverage(const Glyph& a, const Glyph& b) {
  return a.extents.width == b.extents.width &&
         a.extents.rows == b.extents.rows && a.coverage == b.coverage;
}

}  // namespace

Difference Compare(const Glyph& a, const Glyph& b) {
  Difference d;
  PlacedRect area = Union(Placed(a.extents), Placed(b.extents));
  for (int y = area.top; y < area.bottom; y++) {
    for (int x = area.left; x < area.right; x++) {
      int va = a.At(x - a.extents.left, y + a.extents.top);
      int vb = b.At(x - b.extents.left, y + b.extents.top);
      if (va != vb) d.pixels++;
      d.sum += static_cast<uint64_t>(std::abs(va - vb));
      bool ia = va >= kInk, ib = vb >= kInk;
      if (ia && ib) d.both++;
      if (ia || ib) d.either++;
    }
  }
  return d;
}

Measured Measure(const Glyph& glyph, const Glyph& reference,
                 bool is_reference) {
  Measured m;
  m.extents = glyph.extents;
  if (glyph.extents.failed) {
    m.status = Status::kFailed;
    return m;
  }
  if (glyph.extents.oversized) {
    m.status = Status::kOversized;
    return m;
  }
  for (uint8_t v : glyph.coverage) m.ink += v;
  if (is_reference) {
    m.status = Status::kReference;
    m.has_difference = true;  // all zero, iou 1
    return m;
  }
  const Extents& e = glyph.extents;
  const Extents& r = reference.extents;
  // A character the font lacks is missing whatever became of the
  // reference's glyph: its index is known before the glyph is loaded. The
  // figures need the reference's pixels.
  m.has_difference = r.Drawn();
  if (m.has_difference) m.difference = Compare(glyph, reference);
  bool placed_alike =
      e.advance == r.advance && e.left == r.left && e.top == r.top;
  if (e.glyph == 0 && r.glyph != 0)
    m.status = Status::kMissing;
  else if (!r.Drawn())
    m.status = Status::kDiffers;
  else if (SameCoverage(glyph, reference))
    m.status = placed_alike ? Status::kSame : Status::kShifted;
  else
    m.status = Status::kDiffers;
  return m;
}

}  // namespace sheet
