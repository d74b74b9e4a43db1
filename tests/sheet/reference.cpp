// The comparison sheet's table computed apart from the program: FreeType's
// bitmaps at exact pixel sizes, placed at one pen origin and compared pixel
// by pixel, and the rules that turn that into a status.
#include "reference.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace glyphmere_test {

// The position here is the source's number: SourceIndex returns it, and the six-file ExpectedTable
// reads that source's fonts at s * 2 and s * 2 + 1.
const char* const kSources[3] = {"Win", "Ros", "Wine"};
const char* const kWeights[2] = {"regular", "bold"};
// In the order of ExpectedRow::fields, so f[11] is the status and f[13] the diff_sum. Mismatches
// names a faulty field by the same index, so a column added or moved here must move there too.
const char* const kColumns[15] = {
    "size",    "weight", "codepoint",   "source",   "glyph",
    "advance", "left",   "top",         "width",    "rows",
    "ink",     "status", "diff_pixels", "diff_sum", "iou"};

// 20 points and marks, 5 ligatures and punctuation signs and 27 letters: the 52 characters the
// picture tests loop over. The list order is also the row order of the table, and ties in the
// ranking fall back on it.
const std::vector<uint32_t>& SheetCharacters() {
  // The points and marks, the Yiddish ligatures and punctuation, then the
  // letters alef to tav.
  static const std::vector<uint32_t> characters = [] {
    std::vector<uint32_t> list;
    for (uint32_t c = 0x05B0; c <= 0x05C3; c++) list.push_back(c);
    for (uint32_t c = 0x05F0; c <= 0x05F4; c++) list.push_back(c);
    for (uint32_t c = 0x05D0; c <= 0x05EA; c++) list.push_back(c);
    return list;
  }();
  return characters;
}

namespace {

// The cell of `image` at (x, y) in pen-origin coordinates, y growing down:
// the bitmap's column c and row r lie at (left + c, -top + r).
int CoverageAt(const Rendered& image, int x, int y) {
  // With top 7, y = -7 is row 0 and y = -1 is row 6, just above the baseline. A place outside the
  // bitmap has coverage 0, so bitmaps of different extents can be compared. Inside the box the
  // pixels must exist, so an oversized glyph, which has a box but no coverage, must not come here.
  const int column = x - image.left;
  const int row = y + image.top;
  if (column < 0 || column >= image.width || row < 0 || row >= image.rows)
    return 0;
  return image.At(column, row);
}

bool Empty(const Rendered& image) {
  return image.width <= 0 || image.rows <= 0;
}

std::string Number(long value) { return std::to_string(value); }

// Three decimals of units / 255: never half-way, as 255 has no factor 2.
std::string Decimals(long units) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", units / 255.0);
  return text;
}

// Takes whole thousandths, not negative, so no floating point rounding enters: 62 gives "0.062"
// and 1000 gives "1.000".
std::string Thousandths(long thousandths) {
  char text[64];
  std::snprintf(text, sizeof text, "%ld.%03ld", thousandths / 1000,
                thousandths % 1000);
  return text;
}

}  // namespace

// Walks the smallest box holding both bitmaps, each at its own offset from the pen origin. The
// gimel of picture_test.cpp, 3 x 7 and moved one right and one up, gives a 4 x 8 box: 12 pixels
// inked in both and 9 in each alone, so 18 differ, the intersection is 12 and the union 30.
Difference Compare(const Rendered& reference, const Rendered& other) {
  Difference d;
  int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  bool any = false;
  for (const Rendered* image : {&reference, &other}) {
    if (Empty(*image)) continue;
    const int left = image->left, right = image->left + image->width;
    const int upper = -image->top, lower = -image->top + image->rows;
    x0 = any ? std::min(x0, left) : left;
    x1 = any ? std::max(x1, right) : right;
    y0 = any ? std::min(y0, upper) : upper;
    y1 = any ? std::max(y1, lower) : lower;
    any = true;
  }
  // Two empty bitmaps leave the union at 0, which ExpectedTable must test before it divides.
  if (!any) return d;
  for (int y = y0; y < y1; y++) {
    for (int x = x0; x < x1; x++) {
      const int a = CoverageAt(reference, x, y);
      const int b = CoverageAt(other, x, y);
      // Any unequal coverage counts as one differing pixel, but ink starts at 128. Coverage 127
      // against 128 adds 1 to pixels, 1 to sum and 1 to united, and nothing to intersection.
      if (a != b) d.pixels++;
      d.sum += std::abs(a - b);
      if (a >= 128 && b >= 128) d.intersection++;
      if (a >= 128 || b >= 128) d.united++;
    }
  }
  return d;
}

std::string CompareStatus(const Rendered& reference, const Rendered& other) {
  // Width and rows are compared as well as the coverage, because the flat array alone cannot tell
  // a blank 2 x 6 from a blank 3 x 4. The image is judged before the placing: a glyph both moved
  // and redrawn is "differs", and equal pixels with another advance are "shifted".
  const bool same_image = reference.width == other.width &&
                          reference.rows == other.rows &&
                          reference.coverage == other.coverage;
  if (!same_image) return "differs";
  if (reference.advance == other.advance && reference.left == other.left &&
      reference.top == other.top)
    return "same";
  return "shifted";
}

// Owns one open face and closes it when the record goes. A null face marks a font that could not
// be opened.
struct Renderer::FaceRecord {
  FT_Face face = nullptr;
  ~FaceRecord() {
    if (face != nullptr) FT_Done_Face(face);
  }
};

// An interpreter of 0 leaves FreeType's own default version in place. library_ is set last, after
// each step has worked, so a library whose property is refused has to be released here; the
// destructor would not know of it.
Renderer::Renderer(int load_flags, int render_mode, int interpreter)
    : load_flags_(load_flags), render_mode_(render_mode) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return;
  FT_UInt version = static_cast<FT_UInt>(interpreter);
  if (interpreter != 0 &&
      FT_Property_Set(library, "truetype", "interpreter-version", &version) !=
          0) {
    FT_Done_FreeType(library);
    return;
  }
  library_ = library;
}

Renderer::~Renderer() {
  // The faces must go first: FT_Done_FreeType also destroys the faces still open, and closing them
  // after that would touch freed memory.
  faces_.clear();
  if (library_ != nullptr) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

// failed starts true and is cleared at just two places, for an oversized glyph and for one whose
// pixels were all copied. An early return therefore reports a failure, though the glyph index, and
// later the box, may already be filled in.
Rendered Renderer::Render(const std::string& path, int size, uint32_t codepoint,
                          int index) {
  Rendered out;
  out.failed = true;
  // Faces are kept by path and face index and shared by all sizes, so the size has to be set again
  // on each call. A font that fails to open is remembered too, and is not tried again.
  auto& record = faces_[path + "#" + std::to_string(index)];
  if (!record) {
    record = std::make_shared<FaceRecord>();
    if (FT_New_Face(static_cast<FT_Library>(library_), path.c_str(), index,
                    &record->face) != 0) {
      record->face = nullptr;
    } else {
      // The first Unicode or symbol charmap that FreeType takes.
      for (int i = 0; i < record->face->num_charmaps; i++) {
        FT_CharMap map = record->face->charmaps[i];
        if ((map->encoding == FT_ENCODING_UNICODE ||
             map->encoding == FT_ENCODING_MS_SYMBOL) &&
            FT_Set_Charmap(record->face, map) == 0)
          break;
      }
    }
  }
  FT_Face face = record->face;
  if (face == nullptr) return out;
  // A width of 0 means the same as the height. The error is held back until the glyph index is
  // looked up, because ExpectedTable needs the index of a failed reference to tell "missing" from
  // "differs".
  FT_Error sized = FT_Set_Pixel_Sizes(face, 0, size);
  out.glyph = FT_Get_Char_Index(face, codepoint);
  // Symbol fonts keep their characters in the private-use page.
  if (out.glyph == 0) out.glyph = FT_Get_Char_Index(face, codepoint + 0xF000);
  // A font of strikes only has no glyph between its sizes.
  if (sized != 0) return out;
  // Glyph 0 is not a failure: the font's .notdef is loaded and drawn like any other glyph.
  if (FT_Load_Glyph(face, out.glyph, load_flags_) != 0) return out;
  // The slot belongs to the face and the next load overwrites it, so everything needed is copied
  // into out.
  FT_GlyphSlot slot = face->glyph;
  if (FT_Render_Glyph(slot, static_cast<FT_Render_Mode>(render_mode_)) != 0)
    return out;
  const FT_Bitmap& bitmap = slot->bitmap;
  const long advance = slot->advance.x;  // 26.6, floored to whole pixels
  // C++ division cuts towards zero, so negative advances need their own branch to be floored: -65
  // gives -((65 + 63) / 64) = -2, while 65 gives 1.
  out.advance =
      static_cast<int>(advance >= 0 ? advance / 64 : -((-advance + 63) / 64));
  out.left = slot->bitmap_left;
  out.top = slot->bitmap_top;
  out.width = static_cast<int>(bitmap.width);
  out.rows = static_cast<int>(bitmap.rows);
  // The sheet's bound on how far a glyph of `size` pixels reaches from its
  // pen origin, each edge with 8 px more: 4 em to the left, 10 em to the
  // right (the box and the advance), 4 em up or down. Past it, the glyph
  // keeps its box and advance and no pixels.
  const long left = -(4L * size + 8), right = 10L * size + 8;
  // At 10 px the limits are -48 to 108 across and -48 to 48 up and down, the end values included.
  const long up_down = 4L * size + 8;
  auto within = [](long v, long low, long high) {
    return low <= v && v <= high;
  };
  if (!within(out.left, left, right) ||
      !within(out.left + out.width, left, right) ||
      !within(out.top, -up_down, up_down) ||
      !within(out.top - out.rows, -up_down, up_down) ||
      !within(out.advance, left, right)) {
    // Not failed, yet without coverage: callers must test oversized as well before they read
    // pixels.
    out.oversized = true;
    out.failed = false;
    return out;
  }
  // A blank glyph such as a space has no buffer; it skips the loop and still succeeds, with empty
  // coverage.
  out.coverage.assign(static_cast<size_t>(out.width) * out.rows, 0);
  for (int r = 0; r < out.rows && bitmap.buffer != nullptr; r++) {
    // A negative pitch stores the rows bottom up.
    const unsigned char* line =
        bitmap.pitch >= 0 ? bitmap.buffer + r * bitmap.pitch
                          : bitmap.buffer + (out.rows - 1 - r) * -bitmap.pitch;
    for (int c = 0; c < out.width; c++) {
      uint8_t value = 0;
      // Gray bytes are taken as they are. Mono packs eight pixels to a byte, the leftmost in the
      // highest bit: column 10 is byte 1 shifted right by 5. A set bit becomes 255, so both modes
      // share one scale and one ink threshold.
      if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
        value = line[c];
      else if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
        value = (line[c / 8] >> (7 - c % 8)) & 1 ? 255 : 0;
      else
        return out;  // no other mode comes from these calls
      out.coverage[static_cast<size_t>(r) * out.width + c] = value;
    }
  }
  out.failed = false;
  return out;
}

std::vector<ExpectedRow> ExpectedTable(Renderer& renderer,
                                       const std::array<std::string, 6>& fonts,
                                       const std::vector<int>& sizes,
                                       const std::vector<int>& weights,
                                       int reference) {
  std::vector<TestSource> sources(3);
  for (int s = 0; s < 3; s++) {
    sources[s].name = kSources[s];
    // The files come as regular then bold for each source: Ros bold is fonts[1 * 2 + 1], the
    // fourth.
    for (int w = 0; w < 2; w++) sources[s].path[w] = fonts[s * 2 + w];
  }
  return ExpectedTable(renderer, sources, sizes, weights, reference,
                       SheetCharacters());
}

// Rows run by size, then weight, character and source, the reference's own row among them.
// Mismatches pairs rows by position, so this order is part of what is checked. `reference` is an
// index into `sources`, and a weight is an index into a source's two paths.
std::vector<ExpectedRow> ExpectedTable(
    Renderer& renderer, const std::vector<TestSource>& sources,
    const std::vector<int>& sizes, const std::vector<int>& weights,
    int reference, const std::vector<uint32_t>& characters) {
  std::vector<ExpectedRow> table;
  auto render = [&](int source, int weight, int size, uint32_t codepoint) {
    const TestSource& s = sources[source];
    return renderer.Render(s.path[weight], size, codepoint, s.index[weight]);
  };
  for (int size : sizes) {
    for (int weight : weights) {
      for (uint32_t codepoint : characters) {
        const Rendered base = render(reference, weight, size, codepoint);
        for (int source = 0; source < static_cast<int>(sources.size());
             source++) {
          const Rendered own = render(source, weight, size, codepoint);
          ExpectedRow row;
          auto& f = row.fields;
          char code[16];
          std::snprintf(code, sizeof code, "U+%04X", codepoint);
          f[0] = Number(size);
          f[1] = kWeights[weight];
          f[2] = code;
          f[3] = sources[source].name;
          // A glyph past the bound has its box and no pixels to count.
          if (own.oversized || !own.failed) {
            f[4] = Number(own.glyph);
            f[5] = Number(own.advance);
            f[6] = Number(own.left);
            f[7] = Number(own.top);
            f[8] = Number(own.width);
            f[9] = Number(own.rows);
          }
          if (!own.oversized && !own.failed) {
            long ink = 0;
            for (uint8_t value : own.coverage) ink += value;
            f[10] = Decimals(ink);
          }
          // The order of the branches decides the status where several would fit: oversized comes
          // before reference, and failed before missing. Only a pair that both have pixels may be
          // measured; otherwise the last three fields stay blank, except in the reference's own
          // row.
          bool measured = false;
          const bool base_drawn = !base.failed && !base.oversized;
          if (own.oversized) {
            f[11] = "oversized";
          } else if (source == reference) {
            f[11] = "reference";
            row.failed_reference = own.failed;
            f[12] = "0";
            f[13] = "0.000";
            f[14] = "1.000";
          } else if (own.failed) {
            f[11] = "failed";
          } else if (own.glyph == 0 && base.glyph != 0) {
            f[11] = "missing";
            // The .notdef is measured against the reference's glyph. In picture_test.cpp's bold
            // dalet, 20 pixels are inked in both and 8 in the .notdef alone, so diff_pixels is 8
            // and iou 20 / 28, "0.714".
            measured = base_drawn;
          } else if (!base_drawn) {
            f[11] = "differs";
          } else {
            f[11] = CompareStatus(base, own);
            measured = true;
          }
          if (measured) {
            const Difference d = Compare(base, own);
            f[12] = Number(d.pixels);
            f[13] = Decimals(d.sum);
            // Kept as a number for the ranking test to sort by; as text, "10.000" would sort below
            // "9.000".
            row.diff_sum = d.sum / 255.0;
            // No ink in either glyph counts as full agreement, and avoids a division by zero.
            if (d.united == 0) {
              f[14] = "1.000";
            } else {
              // Rounds to the nearest thousandth in whole numbers: 2 of 3 gives (4000 + 3) / 6 =
              // 667. An exact half shows as an odd count of half-thousandths: 1 of 16 gives 2000 /
              // 16 = 125, so 0.062 is expected and 0.063 is kept in iou_tie, and Mismatches takes
              // either.
              const long twice = 2000 * d.intersection;
              f[14] = Thousandths((1000 * d.intersection * 2 + d.united) /
                                  (2 * d.united));
              if (twice % d.united == 0 && (twice / d.united) % 2 == 1) {
                const long k = twice / d.united;
                f[14] = Thousandths((k - 1) / 2);
                row.iou_tie = Thousandths((k + 1) / 2);
              }
            }
          }
          table.push_back(row);
        }
      }
    }
  }
  return table;
}

// Returns one line for each fault, and an empty list when the tables agree. A wrong row count is
// reported and the rows both tables have are still compared, so one lost row also makes those
// after it mismatch.
std::vector<std::string> Mismatches(
    const std::vector<std::vector<std::string>>& rows,
    const std::vector<ExpectedRow>& expected) {
  std::vector<std::string> out;
  if (rows.size() != expected.size())
    out.push_back("rows: expected " + std::to_string(expected.size()) +
                  ", got " + std::to_string(rows.size()));
  for (size_t i = 0; i < rows.size() && i < expected.size(); i++) {
    const auto& got = rows[i];
    const ExpectedRow& want = expected[i];
    std::string line = "row " + std::to_string(i + 1) + " (";
    for (int k = 0; k < 4; k++) line += (k ? " " : "") + want.fields[k];
    line += "): ";
    // Without this check a short row would be read past its end below.
    if (got.size() != want.fields.size()) {
      out.push_back(line + std::to_string(got.size()) + " fields");
      continue;
    }
    for (size_t k = 0; k < want.fields.size(); k++) {
      bool ok = got[k] == want.fields[k] ||
                (k == 14 && !want.iou_tie.empty() && got[k] == want.iou_tie);
      if (want.failed_reference) {
        // Unsettled: whether the failed glyph's own row says reference or
        // failed, and whether it shows the index and the differences.
        if (k == 4 || k >= 12) ok = true;
        if (k == 11) ok = got[k] == "reference" || got[k] == "failed";
      }
      if (!ok)
        out.push_back(line + kColumns[k] + " expected \"" + want.fields[k] +
                      "\", got \"" + got[k] + "\"");
    }
  }
  return out;
}

const FontSet& FindFontSet(const std::string& name) {
  // clang-format off
  static const FontSet sets[] = {
      // name          Win regular  Win bold  Ros regular Ros bold   Wine regular Wine bold
      {"Identical",    {"base",     "base",   "base",     "base",    "base",      "base"}},
      {"Variants",     {"base",     "base",   "same",     "differs", "shifted",   "missing"}},
      {"FailedStrike", {"base",     "failed", "failed",   "strike",  "strike",    "symbol"}},
      {"Differs",      {"base",     "base",   "differs",  "base",    "base",      "base"}},
      {"MissingUnderFailedReference", {"failed-dalet", "failed-dalet", "missing", "missing", "base", "base"}},
      {"Bound",        {"base",     "base",   "bound",    "bound",   "base",      "base"}},
      {"Threshold",    {"edges",    "edges",  "base",     "base",    "edges",     "edges"}},
      {"Ranked",       {"base",     "base",   "ranked",   "ranked",  "base",      "base"}},
      {"BitmapOnly",   {"base",     "base",   "bitmap-only", "base", "base",      "base"}},
  };
  // clang-format on
  for (const FontSet& set : sets)
    if (name == set.name) return set;
  // An unknown name gives this set instead of an error, so tests compare the returned name with
  // the one they asked for.
  static const FontSet none = {"none", {}};
  return none;
}

// The match is exact, case included. The ranking test relies on -1 for other words to find the
// source named on a summary line.
int SourceIndex(const std::string& name) {
  for (int i = 0; i < 3; i++)
    if (name == kSources[i]) return i;
  return -1;
}

}  // namespace glyphmere_test
