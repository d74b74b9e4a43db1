// The lines, their shaping and their table. A line is shaped once per
// source, weight and size on a worker: HarfBuzz through hb-ft on the
// worker's own face, with the rendering's load flags so that the advances
// are those of the glyphs drawn; every glyph is then rendered by index
// through the engine's calls (kept in the cache), and each character's row
// found from the clusters.
#include "sheet/text/shape.h"

#include <hb-ft.h>
#include FT_ADVANCES_H
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/raster.h"
#include "sheet/cli/options.h"
#include "sheet/io/inputs.h"
#include "sheet/io/row_key.h"

namespace sheet {

// The built-in lines (sheet/text/lines.txt), compiled in by the build.
extern const char kBuiltInLines[];

bool DecodeLine(std::string_view utf8, std::u32string* line, std::string* why) {
  line->clear();
  // ICU's decoder counts in 32 bits: the length is bounded in the size's
  // own type first, and a character takes at most four bytes.
  if (utf8.size() > 4 * kMaxLineCharacters) {
    *why = "more than " + std::to_string(kMaxLineCharacters) + " characters";
    return false;
  }
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
  int32_t length = static_cast<int32_t>(utf8.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) {
      *why = "invalid UTF-8";
      return false;
    }
    if (c == 0) {
      *why = "a NUL";
      return false;
    }
    if (line->size() == kMaxLineCharacters) {
      *why = "more than " + std::to_string(kMaxLineCharacters) + " characters";
      return false;
    }
    line->push_back(static_cast<char32_t>(c));
  }
  return true;
}

namespace {

// Every line decoded; a bad one named by `name` and its number from 1.
InputError DecodeLines(const std::vector<std::string>& texts,
                       const std::string& name,
                       std::vector<std::u32string>* lines, std::string* error) {
  lines->clear();
  for (size_t i = 0; i < texts.size(); i++) {
    std::u32string line;
    std::string why;
    if (!DecodeLine(texts[i], &line, &why)) {
      *error = name + std::to_string(i + 1) + ": " + why;
      return InputError::kInvalid;
    }
    lines->push_back(line);
  }
  return InputError::kNone;
}

}  // namespace

std::vector<std::u32string> BuiltInLines() {
  std::vector<std::u32string> lines;
  for (const std::string& text : SplitLines(kBuiltInLines)) {
    std::u32string line;
    std::string why;
    // The build's own file: checked by the tests.
    if (DecodeLine(text, &line, &why)) lines.push_back(line);
  }
  return lines;
}

InputError ReadLineFile(const std::string& path,
                        std::vector<std::u32string>* lines,
                        std::string* error) {
  std::string text;
  ReadStatus status = ReadWholeFile(path, &text, error);
  if (status == ReadStatus::kTooLarge) return InputError::kInvalid;
  if (status != ReadStatus::kRead) return InputError::kUnreadable;
  if (SplitLines(text).empty()) {
    *error = path + ": the file is empty";
    return InputError::kInvalid;
  }
  return DecodeLines(SplitLines(text), path + ":", lines, error);
}

InputError LoadLines(const std::vector<std::string>& texts,
                     const std::string& text_file,
                     std::vector<std::u32string>* lines, std::string* error) {
  if (!text_file.empty()) return ReadLineFile(text_file, lines, error);
  if (texts.empty()) {
    *lines = BuiltInLines();
    return InputError::kNone;
  }
  return DecodeLines(texts, "--text ", lines, error);
}

// ---- Shaping

void DestroyShapers(ThreadShapers* shapers) {
  for (auto& fonts : shapers->shaping)
    for (hb_font_t* font : fonts)
      if (font != nullptr) hb_font_destroy(font);
  for (auto& fonts : shapers->font)
    for (hb_font_t* font : fonts)
      if (font != nullptr) hb_font_destroy(font);
  if (shapers->buffer != nullptr) hb_buffer_destroy(shapers->buffer);
  delete shapers;
}

std::shared_ptr<const Glyph> GlyphCache::Get(int source, int bold, int size,
                                             unsigned glyph, FT_Face face,
                                             const RenderingMode& mode) {
  uint64_t key = Key(source, bold, size, glyph);
  Shard& shard = shards_[glyph % kShards];
  {
    std::lock_guard<std::mutex> lock(shard.mutex);
    auto found = shard.glyphs.find(key);
    if (found != shard.glyphs.end()) return found->second;
  }
  if (bytes_.load() >= budget_) return nullptr;
  auto rendered =
      std::make_shared<const Glyph>(RenderGlyphIndex(face, size, glyph, mode));
  std::lock_guard<std::mutex> lock(shard.mutex);
  // Another worker may have rendered it meanwhile: the first one is kept,
  // the same pixels either way.
  auto inserted = shard.glyphs.emplace(key, rendered);
  if (inserted.second) bytes_ += 2 * rendered->coverage.size() + 256;
  return inserted.first->second;
}

namespace {

// The font shaped with is a sub-font of hb-ft's that asks FreeType for the
// glyphs' advances and extents itself, for two reasons. The advance must
// be the glyph's as FreeType loads it with the rendering's flags, the
// advance of the glyph drawn: hb-ft asks FT_Get_Advance, which for the
// light hinter gives the unhinted advance where the glyph loaded has a
// rounded one. And hb-ft (HarfBuzz 6.0.0) turns both from FreeType into
// HarfBuzz's int positions through a float, unchecked: a damaged font
// whose glyph advances past 32767 px (FT_Get_Advance gave 3.1e10 in 16.16
// for one at 20 px) makes that conversion undefined, and in practice a
// garbage advance; so both are clamped to kMaxPosition, far past any bound
// a glyph is drawn within. Everything else (the character map, the
// outlines' points, the names) is hb-ft's, through the parent.
constexpr int64_t kMaxPosition = int64_t{1} << 26;  // 26.6: 1048576 px

hb_position_t ClampPosition(int64_t value) {
  return static_cast<hb_position_t>(
      std::min(std::max(value, -kMaxPosition), kMaxPosition));
}

struct Measured {
  FT_Face face;
  FT_Int32 load_flags;
  // Advances asked for at this size, kept as hb-ft keeps them: a line asks
  // for each of its glyphs' several times.
  std::unordered_map<hb_codepoint_t, hb_position_t> advances;
};

void MeasuredAdvances(hb_font_t*, void* font_data, unsigned count,
                      const hb_codepoint_t* first_glyph, unsigned glyph_stride,
                      hb_position_t* first_advance, unsigned advance_stride,
                      void*) {
  Measured* measured = static_cast<Measured*>(font_data);
  const char* glyph = reinterpret_cast<const char*>(first_glyph);
  char* advance = reinterpret_cast<char*>(first_advance);
  for (unsigned i = 0; i < count; i++) {
    hb_codepoint_t index;
    std::memcpy(&index, glyph, sizeof(index));
    auto kept = measured->advances.find(index);
    hb_position_t value;
    if (kept != measured->advances.end()) {
      value = kept->second;
    } else {
      // 26.6; 0 when the glyph cannot be loaded, as in hb-ft.
      value = 0;
      if (FT_Load_Glyph(measured->face, index, measured->load_flags) == 0)
        value = ClampPosition(measured->face->glyph->advance.x);
      measured->advances.emplace(index, value);
    }
    std::memcpy(advance, &value, sizeof(value));
    glyph += glyph_stride;
    advance += advance_stride;
  }
}

hb_bool_t MeasuredExtents(hb_font_t*, void* font_data, hb_codepoint_t glyph,
                          hb_glyph_extents_t* extents, void*) {
  Measured* measured = static_cast<Measured*>(font_data);
  FT_Face face = measured->face;
  if (FT_Load_Glyph(face, glyph, measured->load_flags) != 0) return false;
  const FT_Glyph_Metrics& m = face->glyph->metrics;
  extents->x_bearing = ClampPosition(m.horiBearingX);
  extents->y_bearing = ClampPosition(m.horiBearingY);
  extents->width = ClampPosition(m.width);
  extents->height = ClampPosition(-static_cast<int64_t>(m.height));
  return true;
}

hb_font_funcs_t* MeasuredFuncs() {
  static hb_font_funcs_t* funcs = [] {
    hb_font_funcs_t* f = hb_font_funcs_create();
    hb_font_funcs_set_glyph_h_advances_func(f, MeasuredAdvances, nullptr,
                                            nullptr);
    hb_font_funcs_set_glyph_extents_func(f, MeasuredExtents, nullptr, nullptr);
    hb_font_funcs_make_immutable(f);
    return f;
  }();
  return funcs;
}

// The worker's HarfBuzz font over `face`, told of the size just set.
hb_font_t* ShaperFor(ThreadShapers* shapers, FT_Face face, int source, int bold,
                     int size, FT_Int32 load_flags) {
  hb_font_t*& font = shapers->font[source][bold];
  hb_font_t*& shaping = shapers->shaping[source][bold];
  if (font == nullptr) {
    font = hb_ft_font_create_referenced(face);
    // Without them hb-ft loads unhinted: the points an anchor may name
    // would not be those of the glyphs drawn.
    hb_ft_font_set_load_flags(font, load_flags);
  } else if (shapers->size[source][bold] != size) {
    hb_ft_font_changed(font);
    // The sub-font took its scale from the font at the old size.
    hb_font_destroy(shaping);
    shaping = nullptr;
  }
  shapers->size[source][bold] = size;
  if (shaping == nullptr) {
    shaping = hb_font_create_sub_font(font);
    hb_font_set_funcs(shaping, MeasuredFuncs(),
                      new Measured{face, load_flags, {}},
                      [](void* data) { delete static_cast<Measured*>(data); });
  }
  return shaping;
}

// A glyph's ink as drawn on its line: the sum of its coverage, the
// coverage-weighted centroid of its pixels' centres and the box of the
// pixels it covers at all, in the line's pixels (x from the line's left
// end, y down from the baseline). No ink (weight 0) for a glyph not drawn.
struct Ink {
  uint64_t weight = 0;
  double cx = 0, cy = 0;
  InkBox box;
};

Ink InkOf(const ShapedGlyph& g, const Glyph& glyph) {
  Ink ink;
  const Extents& e = glyph.extents;
  if (!g.drawn || glyph.coverage.empty()) return ink;
  uint64_t sum_x = 0, sum_y = 0;
  int left = e.width, top = e.rows, right = -1, bottom = -1;
  for (int r = 0; r < e.rows; r++) {
    const uint8_t* row = &glyph.coverage[static_cast<size_t>(r) * e.width];
    uint64_t row_weight = 0;
    for (int c = 0; c < e.width; c++) {
      if (row[c] == 0) continue;
      row_weight += row[c];
      // Twice the pixel's centre, so that the sums stay whole.
      sum_x += static_cast<uint64_t>(row[c]) * (2 * c + 1);
      left = std::min(left, c);
      right = std::max(right, c);
    }
    if (row_weight == 0) continue;
    ink.weight += row_weight;
    sum_y += row_weight * (2 * r + 1);
    top = std::min(top, r);
    bottom = r;
  }
  if (ink.weight == 0) return ink;
  // The bitmap's top left pixel is at the origin as drawn plus (left, -top).
  double x0 = static_cast<double>(g.px + e.left);
  double y0 = static_cast<double>(g.py - e.top);
  ink.cx = x0 + static_cast<double>(sum_x) / (2.0 * ink.weight);
  ink.cy = y0 + static_cast<double>(sum_y) / (2.0 * ink.weight);
  ink.box = {x0 + left, y0 + top, x0 + right + 1, y0 + bottom + 1};
  return ink;
}

// The inks of a line's glyphs, each measured when first asked for: only
// marks and their bases are.
class LineInks {
 public:
  LineInks(const ShapedLine& line,
           const std::vector<std::shared_ptr<const Glyph>>& rendered)
      : line_(line), rendered_(rendered), inks_(rendered.size()) {}
  const Ink& Of(int glyph) {
    if (!measured_[glyph]) {
      inks_[glyph] = InkOf(line_.glyphs[glyph], *rendered_[glyph]);
      measured_[glyph] = true;
    }
    return inks_[glyph];
  }

 private:
  const ShapedLine& line_;
  const std::vector<std::shared_ptr<const Glyph>>& rendered_;
  std::vector<Ink> inks_;
  std::vector<bool> measured_ = std::vector<bool>(inks_.size(), false);
};

}  // namespace

void InkPlace(double cx, double cy, const InkBox& base, int64_t* ink_dx,
              int64_t* ink_dy) {
  double x = cx - (base.left + base.right) / 2;
  double y = cy > base.bottom ? cy - base.bottom
             : cy < base.top  ? cy - base.top
                              : cy - (base.top + base.bottom) / 2;
  *ink_dx = std::llround(x * 100);
  *ink_dy = std::llround(y * 100);
}

ShapedLine ShapeLine(const ThreadFaces& faces, int source, int bold, int size,
                     const std::u32string& line, const RenderingMode& mode,
                     GlyphCache* cache) {
  ShapedLine shaped;
  FT_Face face = faces.face[source][bold];
  ThreadShapers* shapers = faces.shapers;
  SetFaceSize(face, size);
  SelectCharmap(face);
  hb_font_t* font =
      ShaperFor(shapers, face, source, bold, size, mode.load_flags);
  if (shapers->buffer == nullptr) shapers->buffer = hb_buffer_create();
  hb_buffer_t* buffer = shapers->buffer;
  hb_buffer_reset(buffer);
  hb_buffer_set_cluster_level(buffer, HB_BUFFER_CLUSTER_LEVEL_CHARACTERS);
  hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(line.data()),
                      static_cast<int>(line.size()), 0,
                      static_cast<int>(line.size()));
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(font, buffer, nullptr, 0);

  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* position =
      hb_buffer_get_glyph_positions(buffer, &count);
  shaped.glyphs.resize(count);
  int64_t pen_x = 0, pen_y = 0;
  for (unsigned i = 0; i < count; i++) {
    ShapedGlyph& g = shaped.glyphs[i];
    g.glyph = info[i].codepoint;
    g.cluster = info[i].cluster;
    g.x = pen_x + position[i].x_offset;
    g.y = -(pen_y + position[i].y_offset);
    g.advance = position[i].x_advance;
    pen_x += position[i].x_advance;
    pen_y += position[i].y_advance;
  }
  shaped.width = pen_x;

  // Each glyph rendered, and placed as drawn: at its origin rounded to
  // whole pixels. A glyph placed past the bound of its size (its box moved
  // by its offset from the pen, or its advance) is not drawn, and the pen
  // does not move by its advance, so that a damaged font's absurd positions
  // do not make the picture absurd.
  // The rendered glyphs are held until the marks' ink is measured.
  std::vector<std::shared_ptr<const Glyph>> rendered(count);
  int64_t exact_pen = 0, drawn_pen = 0;
  for (unsigned i = 0; i < count; i++) {
    ShapedGlyph& g = shaped.glyphs[i];
    std::shared_ptr<const Glyph> kept =
        cache != nullptr ? cache->Get(source, bold, size, g.glyph, face, mode)
                         : nullptr;
    if (kept == nullptr)
      kept = std::make_shared<const Glyph>(
          RenderGlyphIndex(face, size, g.glyph, mode));
    g.extents = kept->extents;
    rendered[i] = std::move(kept);
    int64_t offset_x = RoundPixels(g.x) - RoundPixels(exact_pen);
    int64_t offset_y = RoundPixels(g.y);
    int64_t advance =
        RoundPixels(exact_pen + g.advance) - RoundPixels(exact_pen);
    exact_pen += g.advance;
    const Extents& e = g.extents;
    bool bounded = WithinBound(size, static_cast<long>(e.left + offset_x),
                               static_cast<long>(e.top - offset_y), e.width,
                               e.rows, static_cast<long>(advance));
    g.drawn = e.Drawn() && bounded;
    g.px = drawn_pen + offset_x;
    g.py = offset_y;
    if (bounded) drawn_pen += advance;
  }
  shaped.drawn_width = drawn_pen;

  // The characters: each one's own glyph (the first of its cluster in
  // logical order), or the glyph of the earlier character it is drawn in.
  shaped.characters.resize(line.size());
  bool backward = HB_DIRECTION_IS_BACKWARD(hb_buffer_get_direction(buffer));
  for (unsigned k = 0; k < count; k++) {
    unsigned i = backward ? count - 1 - k : k;
    uint32_t cluster = shaped.glyphs[i].cluster;
    if (cluster < line.size() && shaped.characters[cluster].own < 0)
      shaped.characters[cluster].own = static_cast<int>(i);
  }
  LineInks inks(shaped, rendered);
  int drawing = -1;
  int base = -1;  // the glyph drawing the last character that is not a mark
  for (size_t c = 0; c < line.size(); c++) {
    CharacterRow& row = shaped.characters[c];
    row.codepoint = line[c];
    row.mark = u_charType(static_cast<UChar32>(line[c])) == U_NON_SPACING_MARK;
    if (row.own >= 0) drawing = row.own;
    // A character with no glyph of its own is drawn within an earlier
    // one's: a mark (a dagesh composed with its letter) within its base's,
    // whatever marks came between; any other within the glyph before it.
    row.drawn_by = row.own >= 0 || !row.mark ? drawing : base;
    if (row.mark && row.own >= 0 && base >= 0) {
      row.has_offset = true;
      row.dx = shaped.glyphs[row.own].x - shaped.glyphs[base].x;
      row.dy = shaped.glyphs[row.own].y - shaped.glyphs[base].y;
      const Ink& mark = inks.Of(row.own);
      const Ink& letter = inks.Of(base);
      if (mark.weight > 0 && letter.weight > 0) {
        row.has_ink = true;
        InkPlace(mark.cx, mark.cy, letter.box, &row.ink_dx, &row.ink_dy);
      }
    }
    if (!row.mark) base = row.drawn_by;
  }
  return shaped;
}

// ---- The text table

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
      row.status = s == reference ? TextStatus::kReference
                   : FailedRow(lines[s], row)
                       ? TextStatus::kFailed
                       : StatusOf(lines[s], row, r, r.characters[c]);
    }
}

const char kTextCsvHeader[] =
    "size,weight,line,char,codepoint,source,glyph,x,y,advance,dx,dy,ink_dx,"
    "ink_dy,status";
const char kOldTextCsvHeader[] =
    "size,weight,line,char,codepoint,source,glyph,x,y,advance,dx,dy,status";

namespace {

// 26.6 in pixels with two decimals.
void AppendPixels(std::string* text, int64_t value) {
  char number[32];
  int n = std::snprintf(number, sizeof(number), "%.2f", value / 64.0);
  text->append(number, n);
}

// Hundredths of a pixel with two decimals, exactly.
void AppendHundredths(std::string* text, int64_t value) {
  char number[32];
  int64_t whole = std::llabs(value);
  int n = std::snprintf(
      number, sizeof(number), "%s%lld.%02lld", value < 0 ? "-" : "",
      static_cast<long long>(whole / 100), static_cast<long long>(whole % 100));
  text->append(number, n);
}

}  // namespace

std::string TextCsvLine(int size, int weight, int line, size_t character,
                        const std::string& source, const ShapedLine& shaped) {
  const CharacterRow& row = shaped.characters[character];
  std::string text =
      TextRowKey(size, weight, line + 1, static_cast<int>(character),
                 row.codepoint, source) +
      ",";
  if (row.status == TextStatus::kFailed || row.Composed()) {
    text += ",,,,,,,";
  } else {
    const ShapedGlyph& glyph = shaped.glyphs[row.own];
    text += std::to_string(glyph.glyph) + ",";
    AppendPixels(&text, glyph.x);
    text += ",";
    AppendPixels(&text, glyph.y);
    text += ",";
    AppendPixels(&text, glyph.advance);
    text += ",";
    if (row.has_offset) {
      AppendPixels(&text, row.dx);
      text += ",";
      AppendPixels(&text, row.dy);
    } else {
      text += ",";
    }
    text += ",";
    if (row.has_ink) {
      AppendHundredths(&text, row.ink_dx);
      text += ",";
      AppendHundredths(&text, row.ink_dy);
    } else {
      text += ",";
    }
  }
  text += ",";
  text += TextStatusName(row.status);
  return text;
}

std::vector<std::string> TextTableBlocks(const TextResults& results,
                                         const std::vector<int>& sizes,
                                         const std::vector<int>& weights,
                                         WorkerPool* pool) {
  const TextGrid& grid = results.grid;
  std::vector<std::string> blocks(grid.Tasks());
  auto format = [&](size_t task) {
    LineKey k = grid.Key(task * grid.sources);
    std::string& block = blocks[task];
    size_t characters =
        results.At(k.group, k.band, k.line, 0).characters.size();
    for (size_t c = 0; c < characters; c++)
      for (int s = 0; s < grid.sources; s++) {
        block += TextCsvLine(sizes[k.group], weights[k.band], k.line, c,
                             results.names[s],
                             results.At(k.group, k.band, k.line, s));
        block += '\n';
      }
  };
  if (pool != nullptr)
    pool->Run(blocks.size(),
              [&](const ThreadFaces&, size_t task) { format(task); });
  else
    for (size_t task = 0; task < blocks.size(); task++) format(task);
  return blocks;
}

bool WriteTextTable(std::FILE* file, const std::vector<std::string>& blocks) {
  std::fprintf(file, "%s\n", kTextCsvHeader);
  for (const std::string& block : blocks)
    std::fwrite(block.data(), 1, block.size(), file);
  return std::ferror(file) == 0;
}

bool WriteTextTable(std::FILE* file, const TextResults& results,
                    const std::vector<int>& sizes,
                    const std::vector<int>& weights) {
  return WriteTextTable(file, TextTableBlocks(results, sizes, weights));
}

}  // namespace sheet
