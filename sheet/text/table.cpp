// The text table's rows: figures in pixels with two decimals, formatted on
// the workers a line at a time, written in order.
#include "sheet/text/table.h"

#include <cstdlib>

#include "sheet/io/row_key.h"
#include "sheet/product.h"

namespace sheet {

// The column order is tied to TextCsvLine: the row key fills the columns up to source, then come
// eight figures, then the status. A column added here needs its field there, in the branch for
// empty figures too.
const char kTextCsvHeader[] =
    "size,weight,line,char,codepoint,source,glyph,x,y,advance,dx,dy,ink_dx,"
    "ink_dy,status";
const char kOldTextCsvHeader[] =
    "size,weight,line,char,codepoint,source,glyph,x,y,advance,dx,dy,status";

namespace {

// 26.6 in pixels with two decimals.
void AppendPixels(std::string* text, int64_t value) {
  char number[32];
  // The division is in floating point so that the fraction survives: 97 gives 1.515625, written
  // 1.52.
  int n = std::snprintf(number, sizeof(number), "%.2f", value / 64.0);
  text->append(number, n);
}

// Hundredths of a pixel with two decimals, exactly.
void AppendHundredths(std::string* text, int64_t value) {
  char number[32];
  // The sign is written apart from the digits, since integer division would lose it for values
  // under one pixel: -5 gives 0 and 5, written -0.05.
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
  // A composed character has own at -1, so this test must come before the glyph is looked up. The
  // seven commas part eight empty figures, which keeps the status in its column.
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
    // A row without an offset still gets the comma between dx and dy, so both fields stay, empty;
    // the ink pair below is treated alike.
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
    // A task is one size, weight and line in all its sources, while the grid's keys count each
    // source: with 3 sources, task 2 starts at key 6.
    LineKey k = grid.Key(task * grid.sources);
    std::string& block = blocks[task];
    // The first source's count serves for all, as ShapeLine makes one row per character of the
    // line, whatever glyphs the font gives.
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
  // Each task writes only its own string in a vector sized beforehand, so the workers need no lock
  // and the order they finish in does not matter.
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
  // The stream's error flag stays set once a write fails, so one test at the end covers the header
  // and every block.
  return std::ferror(file) == 0;
}

bool WriteTextTable(std::FILE* file, const TextResults& results,
                    const std::vector<int>& sizes,
                    const std::vector<int>& weights) {
  return WriteTextTable(file, TextTableBlocks(results, sizes, weights));
}

namespace {

class TextTable : public FileProduct {
 public:
  using FileProduct::FileProduct;

  // The rows are many (a word list's hundreds of thousands): formatted on
  // the workers, written in order once they are gone.
  bool Draw(RunResults& run, std::string*) override {
    // Draw must run before Write, which takes its rows from blocks_ alone.
    blocks_ = TextTableBlocks(run.text_pass.results, run.options.sizes,
                              run.options.weights, run.pool.get());
    return true;
  }

  bool Write(RunResults&, std::string* error) override {
    return Close(WriteTextTable(stream(), blocks_), "", error);
  }

 private:
  std::vector<std::string> blocks_;
};

}  // namespace

std::unique_ptr<Product> MakeTextTable(const std::string& path) {
  return std::make_unique<TextTable>(path);
}

}  // namespace sheet
