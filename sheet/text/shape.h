// Hebrew as it is read: lines of text shaped with HarfBuzz on a worker's
// own FreeType faces, each glyph rendered by the engine's calls at the
// size, and each character's row of the text table (where its glyph's
// origin is, its advance, a mark's offset from its base) measured against
// the reference source's row of the same size, weight, line and character.
//
// Positions are kept as HarfBuzz gives them, in 26.6 fixed point (1/64
// pixel), from the left end of the line's baseline, x to the right and y
// downward; a glyph is drawn at its origin rounded to whole pixels
// (RoundPixels).
#ifndef GLYPHMERE_SHEET_TEXT_H
#define GLYPHMERE_SHEET_TEXT_H

#include <hb.h>

#include <array>
#include <atomic>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sheet/fonts/fonts.h"
#include "sheet/glyphs/render.h"
#include "sheet/io/input_error.h"
#include "sheet/pool.h"

namespace sheet {

// The most characters (code points) a line may have.
constexpr size_t kMaxLineCharacters = 256;

// ---- The lines

// The built-in lines, from the data file compiled in (sheet/text/lines.txt).
std::vector<std::u32string> BuiltInLines();
// One line of UTF-8 as code points; false with the reason ("invalid
// UTF-8", "a NUL", "more than 256 characters") in `why`.
// A line of any length is checked: one of more bytes than 256 characters
// can take is too long before it is decoded.
bool DecodeLine(std::string_view utf8, std::u32string* line, std::string* why);
// The lines of a UTF-8 file, one a line (a last line's end and CR LF ends
// allowed). Returns kNone, or with a one-line message naming the file (and
// the line) in `error`: kUnreadable for a file that cannot be read,
// kInvalid for one that is empty or has a bad line.
InputError ReadLineFile(const std::string& path,
                        std::vector<std::u32string>* lines, std::string* error);
// The run's lines: --text's, the --text-file's, or the built-in ones.
// Returns kNone, or what went wrong with the message in `error` (the --text
// lines named "--text N").
InputError LoadLines(const std::vector<std::string>& texts,
                     const std::string& text_file,
                     std::vector<std::u32string>* lines, std::string* error);

// ---- Shaping

// Rounds a 26.6 position to whole pixels as the glyphs are drawn: to the
// nearest pixel, halves upward.
inline int64_t RoundPixels(int64_t position) { return (position + 32) >> 6; }

// A worker's shaping objects (ThreadFaces::shapers): one HarfBuzz font
// over each of its faces, made when first used (after the face's size
// is set), and one buffer. Destroyed before the faces (CloseThreadFaces).
// Each hb-ft font is shaped through a sub-font of it that gives the
// glyphs' advances and extents as FreeType loads them (sheet/text/shape.cpp),
// made again at each size.
struct ThreadShapers {
  explicit ThreadShapers(int sources)
      : font(sources, {nullptr, nullptr}),
        shaping(sources, {nullptr, nullptr}),
        size(sources, {0, 0}) {}
  std::vector<std::array<hb_font_t*, 2>> font;
  std::vector<std::array<hb_font_t*, 2>> shaping;
  // The size each font was last told of.
  std::vector<std::array<int, 2>> size;
  hb_buffer_t* buffer = nullptr;
};

// One glyph of a shaped line, in the line's visual order (left to right).
struct ShapedGlyph {
  unsigned glyph = 0;    // the glyph index
  uint32_t cluster = 0;  // the character it is the glyph of (its index)
  int64_t x = 0, y = 0;  // the origin, 26.6, y downward
  int64_t advance = 0;   // 26.6
  // The rendered glyph, as the dialog's view would draw it (Extents'
  // failed and oversized as in the glyph sheet).
  Extents extents;
  // False when the glyph is not drawn in the picture: not rendered, or
  // placed (offset or advance) past the bound of its size, as a damaged
  // font's absurd positions are.
  bool drawn = false;
  // Where it is drawn, in whole pixels from the left end of the baseline:
  // RoundPixels(x), RoundPixels(y), less the advances of the glyphs before
  // it that are past the bound.
  int64_t px = 0, py = 0;
};

// One character's row of the text table.
enum class TextStatus {
  kReference,
  kFailed,
  kMissing,
  kComposed,
  kSame,
  kMoved,    // a mark whose ink lands elsewhere on its letter
  kAdvance,  // a character other than a mark with another advance
};
const char* TextStatusName(TextStatus status);

struct CharacterRow {
  char32_t codepoint = 0;
  bool mark = false;  // general category Mn
  // The glyph (an index into ShapedLine::glyphs) that starts at this
  // character, -1 when it is drawn within an earlier character's glyph
  // (composed); and the glyph that draws it either way (-1 when there is
  // none).
  int own = -1;
  int drawn_by = -1;
  // A mark with a glyph of its own and a base: its origin minus that of the
  // glyph drawing its base (the nearest earlier character that is not a
  // mark), 26.6.
  bool has_offset = false;
  int64_t dx = 0, dy = 0;
  // A mark with an offset whose glyph and base's glyph both put ink on the
  // line: its ink centroid against its base's ink box, in hundredths of a
  // pixel as drawn, x right and y down (InkPlace).
  bool has_ink = false;
  int64_t ink_dx = 0, ink_dy = 0;
  TextStatus status = TextStatus::kMoved;

  bool Composed() const { return own < 0; }
};

struct ShapedLine {
  std::vector<ShapedGlyph> glyphs;
  std::vector<CharacterRow> characters;  // in logical order
  int64_t width = 0;                     // the sum of the advances, 26.6
  int64_t drawn_width = 0;  // in whole pixels, as drawn (ShapedGlyph::px)
  bool Failed(const CharacterRow& row) const {
    return row.own >= 0 && glyphs[row.own].extents.failed;
  }
};

// Rendered glyphs of a run, kept by source, weight, size and glyph index,
// so that a glyph used many times is rendered once and drawn from here.
// Safe to use from any thread. Keeps up to `budget` bytes (kKeptBytes
// unless told); past that, Find returns nothing for glyphs not kept and
// they are rendered again.
class GlyphCache {
 public:
  static constexpr size_t kKeptBytes = 256u << 20;
  explicit GlyphCache(size_t budget = kKeptBytes) : budget_(budget) {}
  // The glyph, rendered with `mode` from `face` at `size` when not kept.
  // Null when it could not be kept (the caller renders it itself).
  std::shared_ptr<const Glyph> Get(int source, int bold, int size,
                                   unsigned glyph, FT_Face face,
                                   const RenderingMode& mode);

 private:
  static uint64_t Key(int source, int bold, int size, unsigned glyph) {
    return (static_cast<uint64_t>(source * 2 + bold) << 40) |
           (static_cast<uint64_t>(size) << 32) | glyph;
  }
  // Glyphs kept in shards by glyph index, each under a lock of its own,
  // so that the workers of a line seldom wait on each other.
  static constexpr size_t kShards = 16;
  struct Shard {
    std::mutex mutex;
    std::unordered_map<uint64_t, std::shared_ptr<const Glyph>> glyphs;
  };
  Shard shards_[kShards];
  const size_t budget_;
  std::atomic<size_t> bytes_{0};
};

// `line` shaped on the worker's face of `source` and `bold` at `size`:
// the face's size is set, the HarfBuzz font told of it and given the
// rendering's load flags, the direction, script and language guessed from
// the text, each character kept its own cluster; then every glyph is
// rendered (through `cache`) and its row measured, all but the status.
ShapedLine ShapeLine(const ThreadFaces& faces, int source, int bold, int size,
                     const std::u32string& line, const RenderingMode& mode,
                     GlyphCache* cache);

// ---- The text table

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

// Where a mark's ink lands on its letter, in hundredths of a pixel: the
// centroid (cx, cy) of the mark's coverage, pixel centres weighted by
// their coverage, against the box [left, right) x [top, bottom) of the
// pixels its base's glyph covers at all; both in the line's pixels as
// drawn, y down. x from the box's horizontal centre; y from the bottom
// edge for a centroid below the box, from the top edge for one above it,
// and from the vertical centre for one inside it (a dagesh), so that a
// point keeps its place on a letter that is taller or wider in one font.
struct InkBox {
  double left = 0, top = 0, right = 0, bottom = 0;
};
void InkPlace(double cx, double cy, const InkBox& base, int64_t* ink_dx,
              int64_t* ink_dy);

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

extern const char kTextCsvHeader[];
// The table as written before marks were judged by their ink: without
// ink_dx and ink_dy, and with "moved" for a letter whose advance differs.
// Read as a baseline still.
extern const char kOldTextCsvHeader[];
// The row of `character` of `shaped`, a line of `source`, without the line
// end; `line` counts from 0 here and from 1 in the row.
std::string TextCsvLine(int size, int weight, int line, size_t character,
                        const std::string& source, const ShapedLine& shaped);
// The rows of each line's characters in every source, one string a
// size, weight and line in the table's order; formatted on `pool`'s
// workers when one is given.
std::vector<std::string> TextTableBlocks(const TextResults& results,
                                         const std::vector<int>& sizes,
                                         const std::vector<int>& weights,
                                         WorkerPool* pool = nullptr);
bool WriteTextTable(std::FILE* file, const TextResults& results,
                    const std::vector<int>& sizes,
                    const std::vector<int>& weights);
// The same with the blocks formatted already.
bool WriteTextTable(std::FILE* file, const std::vector<std::string>& blocks);

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_TEXT_H
