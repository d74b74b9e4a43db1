// The text table worked out from the fixture fonts' own numbers. The rule
// for a mark: a mark attached to a letter by the letter's anchor A and its
// own anchor M (font units, y upward) has its origin at the letter's origin
// plus (A - M); a meteg attached to the mark before it by that mark's
// mark-to-mark anchor B has its origin at that mark's plus (B - M). In
// pixels at `size` that is units * size / 1000, y turned downward. A line is
// set right to left: its glyphs, in the reverse of the characters' order,
// each at the pen plus its offset, the pen moving by each glyph's advance
// (FreeType's, with the mode's load flags; a mark's is 0).
#include "text_reference.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <fstream>
#include <sstream>

namespace glyphmere_test {

namespace {

constexpr double kUnitsPerEm = 1000;

struct Point {
  int x = 0, y = 0;
};

// scripts/text-fixture.txt as read.
struct TextFixture {
  std::vector<std::string> order;          // glyph names, index order
  std::map<uint32_t, std::string> points;  // the marks' characters
  std::map<std::string, Point> marks;      // a mark's attaching anchor
  std::map<std::pair<std::string, std::string>, Point> bases, mkmk, moved;
  std::string error;
};

const TextFixture& Fixture() {
  static const TextFixture fixture = [] {
    TextFixture f;
    std::ifstream in(std::string(GLYPHMERE_SOURCE_DIR) +
                     "/scripts/text-fixture.txt");
    if (!in) f.error = "cannot read scripts/text-fixture.txt";
    std::string text;
    while (std::getline(in, text)) {
      std::istringstream words(text);
      std::string kind, a, b;
      if (!(words >> kind) || kind[0] == '#') continue;
      words >> a >> b;
      if (kind == "glyph" || kind == "mark") {
        f.order.push_back(a);
        if (kind == "mark") {
          Point p;
          words >> p.x >> p.y;
          f.marks[a] = p;
          f.points[static_cast<uint32_t>(
              std::stoul(b.substr(2), nullptr, 16))] = a;
        }
      } else {
        Point p;
        words >> p.x >> p.y;
        auto& table = kind == "base"   ? f.bases
                      : kind == "mkmk" ? f.mkmk
                                       : f.moved;
        table[{a, b}] = p;
      }
    }
    return f;
  }();
  return fixture;
}

int Index(const std::string& name) {
  const auto& order = Fixture().order;
  for (size_t i = 0; i < order.size(); i++)
    if (order[i] == name) return static_cast<int>(i);
  return -1;
}

}  // namespace

std::string TextFixturePath(const std::string& variant) {
  return std::string(GLYPHMERE_FIXTURE_DIR) + "/text-" + variant + ".ttf";
}

std::u32string CodePoints(const std::string& utf8) {
  std::u32string out;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t value = length == 1 ? c : c & (0x7F >> length);
    for (int k = 1; k < length && i + k < utf8.size(); k++)
      value = (value << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out.push_back(value);
    i += length;
  }
  return out;
}

TextModel::TextModel(int load_flags, int render_mode)
    : load_flags_(load_flags), render_mode_(render_mode) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) == 0) library_ = library;
}

TextModel::~TextModel() {
  for (auto& face : faces_)
    if (face.second != nullptr) FT_Done_Face(static_cast<FT_Face>(face.second));
  if (library_ != nullptr) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

void* TextModel::Face(const std::string& variant) {
  auto found = faces_.find(variant);
  if (found != faces_.end()) return found->second;
  FT_Face face = nullptr;
  if (FT_New_Face(static_cast<FT_Library>(library_),
                  TextFixturePath(variant).c_str(), 0, &face) != 0)
    face = nullptr;
  faces_[variant] = face;
  return face;
}

double TextModel::Advance(const std::string& variant, int size,
                          unsigned glyph) {
  FT_Face face = static_cast<FT_Face>(Face(variant));
  if (face == nullptr) return 0;
  FT_Set_Pixel_Sizes(face, 0, size);
  if (FT_Load_Glyph(face, glyph, load_flags_) != 0) return 0;
  return face->glyph->advance.x / 64.0;
}

TextModel::Ink TextModel::GlyphInk(const std::string& variant, int size,
                                   unsigned glyph) {
  Ink ink;
  FT_Face face = static_cast<FT_Face>(Face(variant));
  if (face == nullptr) return ink;
  FT_Set_Pixel_Sizes(face, 0, size);
  if (FT_Load_Glyph(face, glyph, load_flags_) != 0 ||
      FT_Render_Glyph(face->glyph, static_cast<FT_Render_Mode>(render_mode_)) !=
          0)
    return ink;
  const FT_Bitmap& bitmap = face->glyph->bitmap;
  double sum_x = 0, sum_y = 0;
  int left = 1 << 30, top = 1 << 30, right = -(1 << 30), bottom = -(1 << 30);
  for (unsigned r = 0; r < bitmap.rows; r++)
    for (unsigned c = 0; c < bitmap.width; c++) {
      const unsigned char* row = bitmap.buffer + r * bitmap.pitch;
      // One bit a pixel in mono, the most significant first.
      int value = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                      ? (row[c / 8] >> (7 - c % 8)) & 1
                      : row[c];
      if (value == 0) continue;
      const int x = face->glyph->bitmap_left + static_cast<int>(c);
      const int y = static_cast<int>(r) - face->glyph->bitmap_top;
      ink.weight += value;
      sum_x += value * (x + 0.5);
      sum_y += value * (y + 0.5);
      left = std::min(left, x);
      right = std::max(right, x + 1);
      top = std::min(top, y);
      bottom = std::max(bottom, y + 1);
    }
  if (ink.weight == 0) return ink;
  ink.cx = sum_x / ink.weight;
  ink.cy = sum_y / ink.weight;
  ink.left = left;
  ink.top = top;
  ink.right = right;
  ink.bottom = bottom;
  return ink;
}

std::vector<ExpectedCharacter> TextModel::Line(const std::string& variant,
                                               int size,
                                               const std::u32string& line,
                                               std::string* error) {
  const TextFixture& fixture = Fixture();
  std::vector<ExpectedCharacter> rows(line.size());
  *error = fixture.error;
  FT_Face face = static_cast<FT_Face>(Face(variant));
  if (face == nullptr) *error = "cannot open " + TextFixturePath(variant);
  if (!error->empty()) return rows;
  FT_Set_Pixel_Sizes(face, 0, size);
  const bool composes = variant == "composed" || variant == "nodagesh" ||
                        variant == "composedfailed";
  const bool positions = variant != "unpositioned";
  // Points drawn where they land, at the pen: no offsets at all.
  const bool offsets = variant != "drawn";
  std::map<std::pair<std::string, std::string>, Point> bases = fixture.bases;
  if (variant == "moved")
    for (const auto& change : fixture.moved) {
      bases[change.first].x += change.second.x;
      bases[change.first].y += change.second.y;
    }

  // Glyphs from the font's own character map; bet takes a dagesh among the
  // marks after it into one glyph where the font composes them.
  std::vector<std::string> names(line.size());
  for (size_t c = 0; c < line.size(); c++) {
    ExpectedCharacter& row = rows[c];
    row.codepoint = line[c];
    row.mark = fixture.points.count(line[c]) != 0;
    row.glyph = FT_Get_Char_Index(face, line[c]);
    if (row.glyph >= fixture.order.size()) {
      *error = "a glyph outside the fixture";
      return rows;
    }
    names[c] = fixture.order[row.glyph];
  }
  for (size_t c = 0; c < line.size() && composes; c++) {
    if (names[c] != "bet") continue;
    for (size_t m = c + 1; m < line.size() && rows[m].mark; m++)
      if (names[m] == "dagesh") {
        rows[m].composed = true;
        rows[c].glyph = static_cast<unsigned>(Index("betdagesh"));
        names[c] = "betdagesh";
        break;
      }
  }
  // A mark glyph is one the font classes as a mark: a character it lacks is
  // drawn with .notdef, which is not.
  auto is_mark_glyph = [&](size_t c) {
    return fixture.marks.count(names[c]) != 0;
  };

  // The order the shaper takes the characters in: the points after a
  // letter sorted (stably) as Hebrew's marks are before shaping, shin dot
  // first, then dagesh, holam, the vowels under the letter and meteg last;
  // whatever order they were typed in.
  auto rank = [&](size_t c) {
    static const std::map<uint32_t, int> ranks = {
        {0x05C1, 10}, {0x05BC, 12}, {0x05B9, 14}, {0x05B7, 20},
        {0x05B8, 21}, {0x05B4, 23}, {0x05BD, 25}};
    auto found = ranks.find(line[c]);
    return found != ranks.end() ? found->second : 0;
  };
  std::vector<size_t> seq;
  for (size_t c = 0; c < line.size(); c++) {
    size_t at = seq.size();
    if (rows[c].mark)
      while (at > 0 && rows[seq[at - 1]].mark && rank(seq[at - 1]) > rank(c))
        at--;
    seq.insert(seq.begin() + static_cast<long>(at), c);
  }
  std::vector<size_t> shaped;  // the glyphs, in that order
  for (size_t c : seq)
    if (!rows[c].composed) shaped.push_back(c);

  // Each glyph's offset from the pen, in font units, y upward: a mark on the
  // nearest earlier glyph that is not a mark, when that glyph has an anchor
  // for it; a meteg on the mark glyph just before it, by that one's
  // mark-to-mark anchor.
  std::vector<Point> offset(line.size());
  std::vector<bool> placed(line.size(), true);
  for (size_t p = 0; p < shaped.size(); p++) {
    const size_t c = shaped[p];
    if (!is_mark_glyph(c)) continue;
    if (!positions) {
      placed[c] = false;
      continue;
    }
    if (!offsets) continue;
    const Point own = fixture.marks.at(names[c]);
    if (p > 0 && is_mark_glyph(shaped[p - 1])) {
      const size_t previous = shaped[p - 1];
      auto on_mark = fixture.mkmk.find({names[previous], names[c]});
      if (on_mark != fixture.mkmk.end()) {
        offset[c] = {offset[previous].x + on_mark->second.x - own.x,
                     offset[previous].y + on_mark->second.y - own.y};
        continue;
      }
    }
    size_t base = p;
    while (base > 0 && is_mark_glyph(shaped[base - 1])) base--;
    if (base == 0) continue;
    auto anchor = bases.find({names[shaped[base - 1]], names[c]});
    if (anchor != bases.end())
      offset[c] = {anchor->second.x - own.x, anchor->second.y - own.y};
  }

  // Set right to left. What the shaper takes for the advance of a glyph
  // that does not load is its own affair: the glyphs right of one are left
  // unplaced.
  const double scale = size / kUnitsPerEm;
  double pen = 0;
  bool known = true;
  for (size_t p = shaped.size(); p-- > 0;) {
    const size_t k = shaped[p];
    ExpectedCharacter& row = rows[k];
    row.failed = FT_Load_Glyph(face, row.glyph, load_flags_) != 0;
    if (!row.failed)
      row.advance = is_mark_glyph(k) ? 0 : face->glyph->advance.x / 64.0;
    row.failed =
        row.failed || FT_Render_Glyph(face->glyph, static_cast<FT_Render_Mode>(
                                                       render_mode_)) != 0;
    row.placed = placed[k] && known;
    row.x = pen + offset[k].x * scale;
    row.y = -offset[k].y * scale;
    pen += row.advance;
    if (row.failed) known = false;
  }
  // A mark's offset from the glyph that draws its base character.
  int base = -1;
  for (size_t c = 0; c < line.size(); c++) {
    int drawing = static_cast<int>(c);
    while (drawing >= 0 && rows[drawing].composed) drawing--;
    if (!rows[c].mark) {
      base = drawing;
    } else if (!rows[c].composed && base >= 0) {
      rows[c].has_offset = true;
      rows[c].dx = rows[c].x - rows[base].x;
      rows[c].dy = rows[c].y - rows[base].y;
      rows[c].placed = rows[c].placed && rows[base].placed;
    }
  }
  return rows;
}

}  // namespace glyphmere_test
