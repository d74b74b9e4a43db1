// Baseline tables read back strictly (a file that is not one of this
// program's tables is refused at the line that shows it), matched with this
// run's rows by key, and the changes counted, written and summed up.
//
// This run's rows are compared as the tables write them, so that a run
// against its own tables is unchanged to the last figure: diff_sum in the
// table's thousandths, a mark's place in the text table's 64ths.
#include "sheet/baseline/baseline.h"

#include <unicode/uchar.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>

#include "sheet/cli/options.h"
#include "sheet/glyphs/render.h"
#include "sheet/glyphs/table.h"
#include "sheet/io/inputs.h"
#include "sheet/io/row_key.h"
#include "sheet/text/lines.h"
#include "sheet/text/table.h"

namespace sheet {

// clang-format off
const char* ChangeName(Change change) {
  switch (change) {
    case Change::kUnchanged: return "unchanged";
    case Change::kImproved:  return "improved";
    case Change::kRegressed: return "regressed";
    case Change::kNew:       return "new";
    case Change::kGone:      return "gone";
  }
  // Reached only for a value that is none of the enumerators, since each case above returns.
  return "";
}
// clang-format on

namespace {

// The position found serves as data: it is the weight's index in a row and the rank of a status,
// so reordering a name list changes what the numbers mean. "missing" in kGlyphOrder gives 3; a
// name that is not listed gives -1, which callers test as < 0.
template <size_t N>
int IndexOf(const std::string& text, const char* const (&names)[N]) {
  for (size_t i = 0; i < N; i++)
    if (text == names[i]) return static_cast<int>(i);
  return -1;
}

// The reference's own row stands with same: it is measured against itself,
// and only its failing (or its glyph oversized) is worse. A missing
// character is a known gap of a font that is whole; an oversized glyph is a
// damaged outline, one step from a glyph that does not load.
const char* const kGlyphOrder[] = {"same",    "shifted",   "differs",
                                   "missing", "oversized", "failed"};
// A character composed differently is still drawn, which a missing one is
// not; a mark placed elsewhere is nearer the reference than either.
// A letter of another advance is drawn whole, only wider or narrower.
const char* const kTextOrder[] = {"same",     "advance", "moved",
                                  "composed", "missing", "failed"};

// Splits at each comma, with no quoting, so n commas give n + 1 fields. An empty line gives one
// empty field and a trailing comma an empty last one, which lets the field count check see both.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t comma = line.find(',', start);
    // After the last comma, find gives npos and the length becomes far larger than what is left;
    // substr cuts it to the end of the line.
    fields.push_back(line.substr(start, comma - start));
    if (comma == std::string::npos) return fields;
    start = comma + 1;
  }
}

// Nothing after `from` is refused, so a lone minus sign or an empty field is not a number.
bool IsDigits(const std::string& text, size_t from) {
  if (from >= text.size()) return false;
  for (size_t i = from; i < text.size(); i++)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

// A whole number as the tables write one: digits, a minus sign allowed.
bool WholeNumber(const std::string& text, long long low, long long high,
                 long long* value) {
  size_t from = !text.empty() && text[0] == '-' ? 1 : 0;
  // Twelve characters, the sign included, stay far inside a long long, so strtoll cannot overflow
  // and the range check below sees the true value.
  if (!IsDigits(text, from) || text.size() > 12) return false;
  long long parsed = std::strtoll(text.c_str(), nullptr, 10);
  if (parsed < low || parsed > high) return false;
  *value = parsed;
  return true;
}

// A figure with exactly `decimals` decimals, as the tables write them.
bool Figure(const std::string& text, int decimals, double* value) {
  // The count of decimals is exact: "12.345" has its point at 2 and size 6, so 6 - 2 - 1 = 3
  // decimals. "12.34" or "12" is refused where 3 are asked for.
  size_t point = text.find('.');
  if (point == std::string::npos ||
      text.size() - point - 1 != static_cast<size_t>(decimals))
    return false;
  // The text holds a point by now, so text[0] exists. At least one digit must stand before the
  // point: ".50" and "-.50" both fail the digits check.
  size_t from = text[0] == '-' ? 1 : 0;
  if (!IsDigits(text.substr(0, point), from) ||
      !IsDigits(text.substr(point + 1), 0) || point > 15)
    return false;
  *value = std::strtod(text.c_str(), nullptr);
  return true;
}

bool Codepoint(const std::string& text, uint32_t* value) {
  // The prefix and four to six digits, as in "U+0041" or "U+1F600".
  if (text.size() < 6 || text.size() > 8 || text.compare(0, 2, "U+") != 0)
    return false;
  for (size_t i = 2; i < text.size(); i++)
    if (std::strchr("0123456789ABCDEF", text[i]) == nullptr) return false;
  unsigned long parsed = std::strtoul(text.c_str() + 2, nullptr, 16);
  // Six digits can go past the last code point: "U+110000" has the right form and is refused here.
  if (parsed > 0x10FFFF) return false;
  *value = static_cast<uint32_t>(parsed);
  return true;
}

// A field that may be empty, checked by `check`.
template <typename Check>
bool Optional(const std::string& text, Check check) {
  return text.empty() || check(text);
}

// For a field of the wrong form or out of its range; Unknown is for a word that is not in its
// list.
std::string Bad(const char* what, const std::string& text) {
  return std::string("bad ") + what + " '" + text + "'";
}

std::string Unknown(const char* what, const std::string& text) {
  return std::string("unknown ") + what + " '" + text + "'";
}

// The key fields both tables begin with, and which field is where.
struct KeyFields {
  // Indexes into the split line, not values: the glyph table has the four keys at 0 to 3, the text
  // table has its line and char between weight and codepoint.
  int size, weight, codepoint, source;
};

// The caller must have checked the field count, as the indexes in `at` are used unchecked. On
// false, `why` holds the reason and the outputs before the bad field are already written, so the
// row must not be used.
bool ParseKey(const std::vector<std::string>& f, const KeyFields& at, int* size,
              int* weight, uint32_t* codepoint, std::string* source,
              std::string* why) {
  long long number = 0;
  if (!WholeNumber(f[at.size], kMinSize, kMaxSize, &number)) {
    *why = Bad("size", f[at.size]);
    return false;
  }
  *size = static_cast<int>(number);
  // Keeps the index in kWeightNames rather than the name, so keys compare as integers.
  if ((*weight = IndexOf(f[at.weight], kWeightNames)) < 0) {
    *why = Unknown("weight", f[at.weight]);
    return false;
  }
  if (!Codepoint(f[at.codepoint], codepoint)) {
    *why = Bad("codepoint", f[at.codepoint]);
    return false;
  }
  if (!ValidSourceName(f[at.source])) {
    *why = Bad("source", f[at.source]);
    return false;
  }
  *source = f[at.source];
  return true;
}

// Gives, for example, "1 field, the table's rows have 15".
std::string FieldCount(size_t count, size_t expected) {
  return std::to_string(count) + (count == 1 ? " field" : " fields") +
         ", the table's rows have " + std::to_string(expected);
}

// What the tables can hold. A mark's place and offset lie within a line of
// 256 characters at 256 px, far inside a million pixels; a glyph's
// difference covers at most the pixels of the box every drawn glyph lies
// in (render.h), each differing by one at most.
constexpr double kMaxOffsetPixels = 1048576;
// Width times height of the box: the slack is added on both sides of the width, and to each half
// of the height before it is doubled.
constexpr int64_t kMaxDiffPixels =
    (static_cast<int64_t>(kBoundEmsLeft + kBoundEmsRight) * kMaxSize +
     2 * kBoundSlack) *
    (2 * (static_cast<int64_t>(kBoundEmsUpDown) * kMaxSize + kBoundSlack));

// For a figure of the right form whose size no table can have. An x of 2000000.00 gives "bad x
// '2000000.00': beyond -1048576.00 to 1048576.00 px, more than a table holds".
std::string Beyond(const char* what, const std::string& text,
                   const std::string& bound) {
  return Bad(what, text) + ": beyond " + bound + ", more than a table holds";
}

// The length limit of WholeNumber is met before these bounds: twelve digits reach 999999999999,
// and 2^40 is 1099511627776.
bool AnyNumber(const std::string& text) {
  long long unused = 0;
  return WholeNumber(text, -(1LL << 40), 1LL << 40, &unused);
}
// Up to 4294967295, the largest 32-bit value.
bool Unsigned(const std::string& text) {
  long long unused = 0;
  return WholeNumber(text, 0, 0xFFFFFFFFLL, &unused);
}

}  // namespace

// Lower is better. "reference" shares rank 0 with "same", so a row that goes from one to the other
// counts as neither better nor worse. The parser also relies on -1 to refuse a status it does not
// know.
int GlyphStatusRank(const std::string& status) {
  if (status == "reference") return 0;
  return IndexOf(status, kGlyphOrder);
}

// Ranks count within their own table: 3 is "composed" here but "missing" for glyphs, so the two
// must not be compared with each other.
int TextStatusRank(const std::string& status) {
  if (status == "reference") return 0;
  return IndexOf(status, kTextOrder);
}

// Checks all fifteen fields but keeps only the key, the status, diff_sum and the line itself. Rows
// from a file and rows of this run both pass through here, which is what makes their figures
// comparable. On false the row may be partly filled.
bool ParseGlyphRow(const std::string& line, GlyphRow* row, std::string* why) {
  // size,weight,codepoint,source,glyph,advance,left,top,width,rows,ink,
  // status,diff_pixels,diff_sum,iou
  std::vector<std::string> f = Fields(line);
  if (f.size() != 15) {
    *why = FieldCount(f.size(), 15);
    return false;
  }
  if (!ParseKey(f, {0, 1, 2, 3}, &row->size, &row->weight, &row->codepoint,
                &row->source, why))
    return false;
  const char* const names[] = {"glyph", "advance", "left", "top",
                               "width", "rows",    "ink"};
  // Fields 4 to 10 are checked for form and then dropped. Each may be empty; glyph must not be
  // negative, ink has three decimals, and the rest are whole numbers that may be negative.
  for (int i = 4; i <= 10; i++) {
    double unused = 0;
    bool ok = i == 4    ? Optional(f[i], Unsigned)
              : i == 10 ? Optional(f[i],
                                   [&](const std::string& t) {
                                     return Figure(t, 3, &unused);
                                   })
                        : Optional(f[i], AnyNumber);
    if (!ok) {
      *why = Bad(names[i - 4], f[i]);
      return false;
    }
  }
  if (GlyphStatusRank(f[11]) < 0) {
    *why = Unknown("status", f[11]);
    return false;
  }
  row->status = f[11];
  if (!Optional(f[12], Unsigned)) {
    *why = Bad("diff_pixels", f[12]);
    return false;
  }
  // Unsigned has passed, so strtoll reads the whole field without overflow.
  if (!f[12].empty() &&
      std::strtoll(f[12].c_str(), nullptr, 10) > kMaxDiffPixels) {
    *why = Beyond("diff_pixels", f[12], std::to_string(kMaxDiffPixels));
    return false;
  }
  double diff_sum = 0, iou = 0;
  // An empty field and 0.000 are different things: without a sum the row is compared by status
  // alone.
  row->has_diff_sum = !f[13].empty();
  if (row->has_diff_sum && (!Figure(f[13], 3, &diff_sum) || diff_sum < 0)) {
    *why = Bad("diff_sum", f[13]);
    return false;
  }
  if (diff_sum > static_cast<double>(kMaxDiffPixels)) {
    *why = Beyond("diff_sum", f[13], std::to_string(kMaxDiffPixels) + ".000");
    return false;
  }
  // Rounded rather than cut, because a decimal such as 12.345 has no exact double and the product
  // may lie just below 12345.
  row->diff_sum = std::llround(diff_sum * 1000);
  if (!f[14].empty() && (!Figure(f[14], 3, &iou) || iou < 0 || iou > 1)) {
    *why = Bad("iou", f[14]);
    return false;
  }
  // The whole line is kept so that ReadBaseline can tell a repeated row from one that contradicts
  // it.
  row->text = line;
  return true;
}

bool ParseTextRow(const std::string& line, TextRow* row, std::string* why,
                  bool old) {
  // size,weight,line,char,codepoint,source,glyph,x,y,advance,dx,dy,
  // ink_dx,ink_dy,status; without ink_dx and ink_dy in an old table.
  std::vector<std::string> f = Fields(line);
  // The old table lacks the two ink columns before the status, so its status is field 12 instead
  // of 14.
  const size_t fields = old ? 13 : 15;
  if (f.size() != fields) {
    *why = FieldCount(f.size(), fields);
    return false;
  }
  if (!ParseKey(f, {0, 1, 4, 5}, &row->size, &row->weight, &row->codepoint,
                &row->source, why))
    return false;
  long long number = 0;
  // Lines count from 1, while characters below count from 0.
  if (!WholeNumber(f[2], 1, 1LL << 30, &number)) {
    *why = Bad("line", f[2]);
    return false;
  }
  row->line = static_cast<int>(number);
  if (!WholeNumber(f[3], 0, kMaxLineCharacters - 1, &number)) {
    *why = Bad("char", f[3]);
    return false;
  }
  row->character = static_cast<int>(number);
  if (!Optional(f[6], Unsigned)) {
    *why = Bad("glyph", f[6]);
    return false;
  }
  const char* const names[] = {"x",  "y",      "advance", "dx",
                               "dy", "ink_dx", "ink_dy"};
  // The ink figures come last in `names`, so an old row just stops after dy and their values stay
  // 0.
  const int figures = old ? 5 : 7;
  double values[7] = {};
  // An empty field leaves its value at 0 and passes the bounds check too. The has_ flags set below
  // tell such a 0 from a written one.
  for (int i = 0; i < figures; i++)
    if (!f[7 + i].empty() && !Figure(f[7 + i], 2, &values[i])) {
      *why = Bad(names[i], f[7 + i]);
      return false;
    } else if (std::fabs(values[i]) > kMaxOffsetPixels) {
      *why = Beyond(names[i], f[7 + i], "-1048576.00 to 1048576.00 px");
      return false;
    }
  const std::string& status = f[fields - 1];
  if (TextStatusRank(status) < 0) {
    *why = Unknown("status", status);
    return false;
  }
  row->status = status;
  row->has_advance = !f[9].empty();
  // Two decimals are enough to get the 64th back: they are off by at most 0.005 px, which is 0.32
  // of a 64th. 661/64 is 10.328125, written 10.33; 10.33 * 64 = 661.12, which rounds to 661.
  row->advance = std::llround(values[2] * 64);
  // A mark's offset needs its origin too.
  row->has_offset =
      !f[10].empty() && !f[11].empty() && !f[7].empty() && !f[8].empty();
  row->x = std::llround(values[0] * 64);
  row->y = std::llround(values[1] * 64);
  row->dx = std::llround(values[3] * 64);
  row->dy = std::llround(values[4] * 64);
  // Testing `old` first matters: in an old row field 12 is the status and field 13 does not exist.
  row->has_ink = !old && !f[12].empty() && !f[13].empty();
  // Ink offsets stay in hundredths of a pixel, unlike the 64ths above, so the two kinds must not
  // be mixed.
  row->ink_dx = std::llround(values[5] * 100);
  row->ink_dy = std::llround(values[6] * 100);
  row->text = line;
  return true;
}

namespace {

using TextKey = std::tuple<int, int, int, int, uint32_t>;
// Leaves the source out, so that a row of one source finds the reference's row for the same
// character of the same line.
TextKey KeyWithoutSource(const TextRow& r) {
  return {r.size, r.weight, r.line, r.character, r.codepoint};
}

// The offset in whole pixels as drawn. `position - offset` is the origin; both ends are rounded on
// their own, so the result can differ by a pixel from rounding the offset itself.
int64_t Drawn(int64_t position, int64_t offset) {
  return RoundPixels(position) - RoundPixels(position - offset);
}

}  // namespace

// Needs the whole table at once, as a row is measured against the reference's row wherever that
// stands. The map points into `rows`, so nothing may be added or removed while it is in use; the
// loops write only the two distance fields.
void SetOffsetsFromReference(std::vector<TextRow>* rows,
                             const std::string& reference) {
  std::map<TextKey, const TextRow*> references;
  for (const TextRow& r : *rows)
    if (r.source == reference) references.emplace(KeyWithoutSource(r), &r);
  for (TextRow& r : *rows) {
    // -1 means not measurable, and the comparison tests for it. A distance itself is 0 or more,
    // and 0 for the reference's own row.
    r.from_reference = -1;
    auto found = references.find(KeyWithoutSource(r));
    if (!r.has_offset || found == references.end() ||
        !found->second->has_offset)
      continue;
    const TextRow& ref = *found->second;
    int64_t x = std::abs(Drawn(r.x, r.dx) - Drawn(ref.x, ref.dx));
    int64_t y = std::abs(Drawn(r.y, r.dy) - Drawn(ref.y, ref.dy));
    // The larger of the two axes, not their sum: 1 pixel across and 3 down give 3.
    r.from_reference = std::max(x, y);
  }
  // A pass of its own, because a row can have the ink figures without the offset, or the other way
  // round.
  for (TextRow& r : *rows) {
    r.ink_from_reference = -1;
    auto found = references.find(KeyWithoutSource(r));
    if (!r.has_ink || found == references.end() || !found->second->has_ink)
      continue;
    const TextRow& ref = *found->second;
    r.ink_from_reference = std::max(std::abs(r.ink_dx - ref.ink_dx),
                                    std::abs(r.ink_dy - ref.ink_dy));
  }
}

// Turns "moved" on characters other than nonspacing marks into "same" or "advance", by comparing
// advances with the reference's row. Left as they were, such rows would have rank 2 against this
// run's 0 or 1 and count as improved.
void ReadOldLetterStatuses(std::vector<TextRow>* rows,
                           const std::string& reference) {
  std::map<TextKey, const TextRow*> references;
  for (const TextRow& r : *rows)
    if (r.source == reference) references.emplace(KeyWithoutSource(r), &r);
  for (TextRow& r : *rows) {
    if (r.status != "moved" ||
        u_charType(static_cast<UChar32>(r.codepoint)) == U_NON_SPACING_MARK)
      continue;
    auto found = references.find(KeyWithoutSource(r));
    // Equal once rounded to whole pixels is enough. When the reference's row or either advance is
    // absent, nothing shows them equal and the row becomes "advance".
    bool same = found != references.end() && r.has_advance &&
                found->second->has_advance &&
                RoundPixels(r.advance) == RoundPixels(found->second->advance);
    r.status = same ? "same" : "advance";
  }
}

namespace {

// Reads `path`'s lines; kNone or kUnreadable with the reason. A table kept
// with CR LF ends (a checkout on Windows) is the same table.
InputError ReadLines(const std::string& path, std::vector<std::string>* lines,
                     std::string* error) {
  std::string text;
  ReadStatus status = ReadWholeFile(path, &text, error);
  // A file refused for its size counts as bad input, like a damaged table, and not as one that
  // cannot be read.
  if (status == ReadStatus::kTooLarge) return InputError::kInvalid;
  if (status != ReadStatus::kRead) return InputError::kUnreadable;
  *lines = SplitLines(text);
  return InputError::kNone;
}

// The checks both tables share: the header, each row parsed, the reference
// source's rows and only they with status reference, a key given twice only
// with the same line.
template <typename Row, typename Parse, typename KeyOf>
InputError ReadBaseline(const std::string& path, const char* header,
                        const char* old_header, const char* kind,
                        const std::string& reference,
                        bool (*may_not_be_reference)(const Row&), Parse parse,
                        KeyOf key_of, std::vector<Row>* rows, bool* old,
                        std::string* error) {
  // Stops at the first bad line, with the rows before it already in `rows`; callers must go by the
  // returned error.
  std::vector<std::string> lines;
  InputError read = ReadLines(path, &lines, error);
  if (read != InputError::kNone) return read;
  // Indexes count from 0 and messages from 1: index 4 is reported as "path:5: ...".
  auto fail = [&](size_t index, const std::string& why) {
    *error = path + ":" + std::to_string(index + 1) + ": " + why;
    return InputError::kInvalid;
  };
  *old = !lines.empty() && old_header != nullptr && lines[0] == old_header;
  // An empty file is refused here as well, and testing for it first keeps lines[0] valid.
  if (lines.empty() || (lines[0] != header && !*old))
    return fail(0, std::string("not ") + kind +
                       " of glyphmere-sheet (its "
                       "header is not \"" +
                       header + "\")");
  // Maps a key to its place in `rows`, not to its line: the header and skipped repeats make the
  // two differ, which is why each row carries file_line.
  std::map<decltype(key_of(Row())), size_t> seen;
  for (size_t i = 1; i < lines.size(); i++) {
    Row row;
    std::string why;
    if (!parse(lines[i], &row, &why, *old)) return fail(i, why);
    row.file_line = static_cast<int>(i + 1);
    bool says_reference = row.status == "reference";
    // Figures measured against another reference cannot be compared with this run's, so one such
    // row refuses the whole table.
    if (says_reference && row.source != reference)
      return fail(i, "a row of another reference, " + row.source +
                         ", than this run's, " + reference);
    // The other direction: a row of this run's reference without that status shows a table made
    // against another source, unless the status is one the reference's own row can have.
    if (!says_reference && row.source == reference &&
        !may_not_be_reference(row))
      return fail(i, reference +
                         ", this run's reference, is measured against "
                         "another source here");
    // The size before the push is the index this row will get. If the key is already there,
    // emplace changes nothing and gives the earlier entry.
    auto found = seen.emplace(key_of(row), rows->size());
    if (!found.second) {
      if ((*rows)[found.first->second].text != row.text)
        return fail(i,
                    "the key of line " +
                        std::to_string((*rows)[found.first->second].file_line) +
                        " again, with other values");
      continue;
    }
    rows->push_back(std::move(row));
  }
  return InputError::kNone;
}

using GlyphKeyTuple = std::tuple<int, int, uint32_t, std::string>;
// The source is part of the key here, unlike in KeyWithoutSource: rows are matched between tables
// source by source.
GlyphKeyTuple KeyOf(const GlyphRow& r) {
  return {r.size, r.weight, r.codepoint, r.source};
}
using TextKeyTuple = std::tuple<int, int, int, int, uint32_t, std::string>;
TextKeyTuple KeyOf(const TextRow& r) {
  return {r.size, r.weight, r.line, r.character, r.codepoint, r.source};
}

}  // namespace

InputError ReadGlyphBaseline(const std::string& path,
                             const std::string& reference,
                             std::vector<GlyphRow>* rows, std::string* error) {
  // The reference's glyph can fail or be too large to draw.
  auto may = [](const GlyphRow& r) {
    return r.status == "failed" || r.status == "oversized";
  };
  // Glyph tables have no old header, so ReadBaseline sets this to false and the parser ignores it.
  bool old = false;
  return ReadBaseline<GlyphRow>(
      path, kCsvHeader, nullptr, "a glyph table", reference, +may,
      [](const std::string& line, GlyphRow* row, std::string* why, bool) {
        return ParseGlyphRow(line, row, why);
      },
      [](const GlyphRow& r) { return KeyOf(r); }, rows, &old, error);
}

InputError ReadTextBaseline(const std::string& path,
                            const std::string& reference,
                            std::vector<TextRow>* rows, std::string* error) {
  // No exception for text: each row of the reference source must have the status "reference".
  auto may = [](const TextRow&) { return false; };
  // A table written before the ink columns is read too, its letters'
  // statuses as this run gives them.
  bool old = false;
  InputError read = ReadBaseline<TextRow>(
      path, kTextCsvHeader, kOldTextCsvHeader, "a text table", reference, +may,
      ParseTextRow, [](const TextRow& r) { return KeyOf(r); }, rows, &old,
      error);
  if (read != InputError::kNone) return read;
  // Done before the rows leave this function, so that the comparison sees statuses of one meaning
  // on both sides.
  if (old) ReadOldLetterStatuses(rows, reference);
  SetOffsetsFromReference(rows, reference);
  return InputError::kNone;
}

// Writes each result as its table line and parses that back, so the figures carry the table's
// rounding. Row i belongs to results.rows[i].
std::vector<GlyphRow> GlyphRows(const Results& results,
                                const std::vector<int>& sizes,
                                const std::vector<int>& weights,
                                const std::u16string& characters) {
  std::vector<GlyphRow> rows(results.rows.size());
  for (size_t i = 0; i < results.rows.size(); i++) {
    GlyphKey k = results.grid.Key(i);
    std::string why;
    ParseGlyphRow(
        CsvLine(sizes[k.group], weights[k.band], characters[k.character],
                results.names[k.source], results.rows[i]),
        &rows[i], &why);
  }
  return rows;
}

// The order of the loops is a contract: characters within a line, and sources within a character.
// IndexTextRows and Changes::TextAt compute row numbers from it, so a change here must be made
// there too.
std::vector<TextRow> TextRows(const TextResults& results,
                              const std::vector<int>& sizes,
                              const std::vector<int>& weights, int reference) {
  std::vector<TextRow> rows;
  const TextGrid& grid = results.grid;
  for (int g = 0; g < grid.groups; g++)
    for (int b = 0; b < grid.bands; b++)
      for (int l = 0; l < grid.lines; l++) {
        // Source 0's count stands for the line in all sources; IndexTextRows counts the same way.
        size_t characters = results.At(g, b, l, 0).characters.size();
        for (size_t c = 0; c < characters; c++)
          for (int s = 0; s < grid.sources; s++) {
            TextRow row;
            std::string why;
            ParseTextRow(TextCsvLine(sizes[g], weights[b], l, c,
                                     results.names[s], results.At(g, b, l, s)),
                         &row, &why);
            rows.push_back(std::move(row));
          }
      }
  // Only after the last push_back, as the function needs the reference's rows and keeps pointers
  // into the vector.
  SetOffsetsFromReference(&rows, results.names[reference]);
  return rows;
}

namespace {

Change ByRank(int before, int after) {
  if (after > before) return Change::kRegressed;
  if (after < before) return Change::kImproved;
  return Change::kUnchanged;
}

}  // namespace

// The status decides first; diff_sum counts only between rows of the very same status.
Change CompareGlyphRows(const GlyphRow& before, const GlyphRow& after,
                        double tolerance) {
  Change change =
      ByRank(GlyphStatusRank(before.status), GlyphStatusRank(after.status));
  // Equal rank is not enough: "reference" and "same" are both 0, but their sums are not measured
  // alike, so such a pair stays unchanged.
  if (change != Change::kUnchanged || before.status != after.status ||
      !before.has_diff_sum || !after.has_diff_sum)
    return change;
  // In the table's thousandths, so that the figures compared are the ones
  // a reader of both tables sees.
  double grown = static_cast<double>(after.diff_sum - before.diff_sum);
  // The tolerance is in units of diff_sum and must be exceeded: with 0.5, growing from 12345 to
  // 12845 is 500 and unchanged, to 12846 is 501 and regressed.
  if (grown > tolerance * 1000) return Change::kRegressed;
  if (-grown > tolerance * 1000) return Change::kImproved;
  return Change::kUnchanged;
}

// Goes from coarse to fine: the status, then the ink distance if both rows have one, else the
// distance in whole pixels. A baseline from an old table has no ink, so its rows take the last
// way.
Change CompareTextRows(const TextRow& before, const TextRow& after) {
  Change change =
      ByRank(TextStatusRank(before.status), TextStatusRank(after.status));
  if (change != Change::kUnchanged || before.status != after.status)
    return change;
  if (before.ink_from_reference >= 0 && after.ink_from_reference >= 0) {
    // The table's hundredths: a change a reader of both tables sees.
    int64_t grown = after.ink_from_reference - before.ink_from_reference;
    // Growth of exactly kMovedInk, in either direction, is still unchanged.
    if (grown > kMovedInk) return Change::kRegressed;
    if (-grown > kMovedInk) return Change::kImproved;
    return Change::kUnchanged;
  }
  // With the distance unknown on either side, equal statuses are all there is to go by, and
  // `change` is kUnchanged here.
  if (before.from_reference < 0 || after.from_reference < 0) return change;
  // Whole pixels as drawn: any growth is a pixel or more.
  return ByRank(static_cast<int>(before.from_reference),
                static_cast<int>(after.from_reference));
}

namespace {

// Matches by key, so the order of the baseline's rows does not matter. The result keeps this run's
// order: rows[i] describes now[i], which Changes::TextAt depends on. Baseline rows left unmatched
// go to `gone`.
template <typename Row, typename Compare>
void CompareTables(TableChanges<Row>* table, Compare compare) {
  std::map<decltype(KeyOf(Row())), int> baseline;
  for (size_t i = 0; i < table->baseline.size(); i++)
    baseline.emplace(KeyOf(table->baseline[i]), static_cast<int>(i));
  std::vector<bool> matched(table->baseline.size(), false);
  table->rows.assign(table->now.size(), RowChange());
  for (size_t i = 0; i < table->now.size(); i++) {
    RowChange& change = table->rows[i];
    change.after = static_cast<int>(i);
    auto found = baseline.find(KeyOf(table->now[i]));
    if (found == baseline.end()) {
      change.change = Change::kNew;
    } else {
      change.before = found->second;
      matched[found->second] = true;
      change.change = compare(table->baseline[found->second], table->now[i]);
    }
    // Adds to what the counts hold, so they must be zero when the table comes in.
    table->counts[static_cast<int>(change.change)]++;
  }
  table->gone.clear();
  for (size_t i = 0; i < matched.size(); i++)
    if (!matched[i]) {
      // Has a place in the baseline but none in this run, hence the -1.
      table->gone.push_back({Change::kGone, static_cast<int>(i), -1});
      table->counts[static_cast<int>(Change::kGone)]++;
    }
}

}  // namespace

void CompareGlyphTables(double tolerance, TableChanges<GlyphRow>* table) {
  CompareTables(table, [&](const GlyphRow& a, const GlyphRow& b) {
    return CompareGlyphRows(a, b, tolerance);
  });
}

void CompareTextTables(TableChanges<TextRow>* table) {
  CompareTables(table, CompareTextRows);
}

// Records where each line's rows start, as lines differ in length. With 3 sources and lines of 10
// and 4 characters, the first three starts are 0, 30 and 42.
void IndexTextRows(const TextResults& results, Changes* changes) {
  const TextGrid& grid = results.grid;
  changes->text_first.clear();
  size_t row = 0;
  for (int g = 0; g < grid.groups; g++)
    for (int b = 0; b < grid.bands; b++)
      for (int l = 0; l < grid.lines; l++) {
        changes->text_first.push_back(row);
        row += results.At(g, b, l, 0).characters.size() * grid.sources;
      }
}

// Needs text_first from IndexTextRows and text.rows from a comparison of the same results; without
// them the indexes point nowhere.
const RowChange& Changes::TextAt(const TextGrid& grid, const LineKey& key,
                                 size_t character) const {
  size_t line =
      (static_cast<size_t>(key.group) * grid.bands + key.band) * grid.lines +
      key.line;
  return text.rows[text_first[line] + character * grid.sources + key.source];
}

void PrintChangesSummary(std::FILE* stream, const Changes& changes) {
  auto line = [&](const char* what, const std::string& path,
                  const int(&counts)[kChanges]) {
    std::fprintf(stream, "changes in the %s against %s:", what,
                 Escaped(path).c_str());
    // The enumerator's value is the index CompareTables counted under, so name and count belong
    // together.
    for (int k = 0; k < kChanges; k++)
      std::fprintf(stream, "  %s %d", ChangeName(static_cast<Change>(k)),
                   counts[k]);
    std::fputc('\n', stream);
  };
  // A table that was not compared gets no line, rather than one of zeros.
  if (changes.glyphs.compared)
    line("glyphs", changes.glyphs.path, changes.glyphs.counts);
  if (changes.text.compared)
    line("text", changes.text.path, changes.text.counts);
}

}  // namespace sheet
