// fuzz_inputs: a libFuzzer target for the sheet's readers of the user's
// files. The first byte chooses the reader (a --text-file, a glyph
// baseline, a text baseline) and the reference source; the rest is the
// file, read from a memory file through its path as the run reads one
// (ReadWholeFile, its lines split by SplitLines). Checked: a file read has
// only what its reader promises (lines of at most 256 characters of valid
// code points and no NUL; rows of known keys with figures within what the
// tables hold); a baseline compared with itself changes no row; a refusal
// is one line of a reason of its own kind, printable once escaped. A broken
// check aborts the run.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "sheet/baseline/baseline.h"
#include "sheet/fonts/sources.h"
#include "sheet/io/input_error.h"
#include "sheet/io/inputs.h"
#include "sheet/text/lines.h"

namespace {

void Check(bool ok, const char* what) {
  if (ok) return;
  fprintf(stderr, "fuzz_inputs: %s\n", what);
  abort();
}

// The memory file the input is written to, and its path.
const std::string& InputPath() {
  static std::string path = [] {
    int fd = memfd_create("fuzz_inputs", MFD_CLOEXEC);
    if (fd < 0) abort();
    return "/proc/self/fd/" + std::to_string(fd);
  }();
  return path;
}

void WriteInput(const uint8_t* data, size_t size) {
  FILE* file = fopen(InputPath().c_str(), "wb");
  if (file == nullptr) abort();
  if (size > 0 && fwrite(data, 1, size, file) != size) abort();
  fclose(file);
}

// A refusal: a reason of its own kind, and one line of printable text once
// the user's bytes in it are escaped.
void CheckRefusal(sheet::InputError read, const std::string& error) {
  Check(read == sheet::InputError::kInvalid ||
            read == sheet::InputError::kUnreadable,
        "a refusal of another kind");
  Check(!error.empty(), "a refusal without a reason");
  for (unsigned char c : sheet::Escaped(error))
    Check(c >= 0x20 && c != 0x7F, "a control character in a message");
}

void TextFile(const std::string& bytes) {
  std::vector<std::u32string> lines;
  std::string error;
  sheet::InputError read = sheet::ReadLineFile(InputPath(), &lines, &error);
  if (read != sheet::InputError::kNone) {
    CheckRefusal(read, error);
    return;
  }
  size_t ends = 0;
  for (char c : bytes) ends += c == '\n' || c == '\r';
  Check(!lines.empty() && lines.size() <= ends + 1, "lines not of the file");
  for (const std::u32string& line : lines) {
    Check(line.size() <= sheet::kMaxLineCharacters, "a line too long");
    for (char32_t c : line)
      Check(c != 0 && c <= 0x10FFFF && (c < 0xD800 || c >= 0xE000),
            "a code point no UTF-8 holds");
  }
  Check(lines[0].empty() || lines[0][0] != 0xFEFF ||
            bytes.compare(0, 6, "\xEF\xBB\xBF\xEF\xBB\xBF") == 0,
        "the byte-order mark read as a character");
}

template <typename Row>
void CheckKey(const Row& row) {
  Check(row.size >= 1 && row.size <= 256, "a size out of range");
  Check(row.weight == 0 || row.weight == 1, "a weight out of range");
  Check(sheet::ValidSourceName(row.source), "a source of no valid name");
  Check(row.codepoint <= 0x10FFFF, "a code point out of range");
}

void GlyphBaseline(const std::string& reference) {
  sheet::TableChanges<sheet::GlyphRow> table;
  std::string error;
  sheet::InputError read =
      sheet::ReadGlyphBaseline(InputPath(), reference, &table.baseline, &error);
  if (read != sheet::InputError::kNone) {
    CheckRefusal(read, error);
    return;
  }
  // 3600 x 2064 px at most, each a whole 1.000 apart, in thousandths.
  const int64_t most = int64_t{3600} * 2064 * 1000;
  for (const sheet::GlyphRow& row : table.baseline) {
    CheckKey(row);
    Check(row.diff_sum >= 0 && row.diff_sum <= most, "a diff_sum out of range");
  }
  table.compared = true;
  table.now = table.baseline;
  sheet::CompareGlyphTables(0, &table);
  Check(!table.Regressed(), "a table regressed against itself");
  Check(table.counts[static_cast<int>(sheet::Change::kImproved)] == 0,
        "a table improved on itself");
  sheet::Changes changes;
  changes.glyphs = table;
  FILE* null = fopen("/dev/null", "w");
  Check(sheet::WriteChangesTable(null, changes), "the changes not written");
  sheet::PrintChangesSummary(null, changes);
  fclose(null);
}

void TextBaseline(const std::string& reference) {
  sheet::TableChanges<sheet::TextRow> table;
  std::string error;
  sheet::InputError read =
      sheet::ReadTextBaseline(InputPath(), reference, &table.baseline, &error);
  if (read != sheet::InputError::kNone) {
    CheckRefusal(read, error);
    return;
  }
  // A million pixels, in 64ths.
  const int64_t most = int64_t{1048576} * 64;
  for (const sheet::TextRow& row : table.baseline) {
    CheckKey(row);
    for (int64_t v : {row.x, row.y, row.dx, row.dy})
      Check(v >= -most && v <= most, "a position out of range");
  }
  table.compared = true;
  table.now = table.baseline;
  sheet::CompareTextTables(&table);
  Check(!table.Regressed(), "a table regressed against itself");
  Check(table.counts[static_cast<int>(sheet::Change::kImproved)] == 0,
        "a table improved on itself");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  int reader = (data[0] & 3) % 3;
  // The six files' sources by the names their tables give them.
  static const char* const kReferences[] = {"Win", "Ros", "Wine"};
  const std::string reference = kReferences[(data[0] >> 2) % 3];
  WriteInput(data + 1, size - 1);
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  if (reader == 0)
    TextFile(bytes);
  else if (reader == 1)
    GlyphBaseline(reference);
  else
    TextBaseline(reference);
  return 0;
}
