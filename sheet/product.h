// The run's products: each picture, each table, the report and the
// summary, behind one interface. The run (sheet/run.cpp) only stages the
// work and hands every product what the stages found; a product opens its
// files, draws or formats what it shows, writes it and puts it in place
// when the whole run has succeeded. A new output is a new product and a
// line of the outputs' list (sheet/cli/output_list.h).
#ifndef GLYPHMERE_SHEET_PRODUCT_H
#define GLYPHMERE_SHEET_PRODUCT_H

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "sheet/baseline/baseline.h"
#include "sheet/cli/options.h"
#include "sheet/fonts/sources.h"
#include "sheet/glyphs/pass.h"
#include "sheet/glyphs/render.h"
#include "sheet/io/outputs.h"
#include "sheet/io/timing.h"
#include "sheet/pool.h"
#include "sheet/text/pass.h"

namespace sheet {

// What the stages found, filled in as the run goes.
struct RunResults {
  RunResults(const Options& o, Timings* t)
      : options(o),
        source_count(o.sources.Count()),
        timings(t),
        mode(ModeOf(o.hinting)),
        text_pass(MakesText(o) ? GlyphCache::kKeptBytes : kReportTextBytes) {}

  const Options& options;
  const int source_count;
  Timings* timings;
  RenderingMode mode;
  // The sources with the paths their faces were found at.
  Sources sources;
  std::u16string characters;
  // The workers, from the passes to the end of the products' drawing.
  std::unique_ptr<WorkerPool> pool;
  // Which passes the products need.
  bool glyphs = false;
  bool text = false;
  GlyphPass glyph_pass;
  // Without the text's picture, the glyphs the text's pass keeps serve only
  // that pass and the report's parts, which render the others again: a
  // smaller budget keeps a report of many sizes in bounded memory.
  static constexpr size_t kReportTextBytes = 64u << 20;
  TextPass text_pass;
  // Each row against the baselines' (empty tables without them).
  Changes changes;
};

// Each stage is called for every product in turn, in the outputs' order;
// a stage that fails ends the run with its one-line message in `error`
// ("cannot write FILE: reason"), and no product is put in place.
class Product {
 public:
  virtual ~Product() = default;
  // Opens the product's files, before any work is spent.
  virtual bool Open(std::string* error) = 0;
  // After the passes, before anything is drawn: false when the product
  // cannot be made at all (a picture too large), so that no time is spent
  // on the others.
  virtual bool Check(RunResults&, std::string*) { return true; }
  // While the workers run: pictures drawn and encoded, rows formatted.
  virtual bool Draw(RunResults&, std::string*) { return true; }
  // Once the workers are gone and the baselines compared: the rest
  // written, and the product's files closed.
  virtual bool Write(RunResults&, std::string*) { return true; }
  // Puts the product's files in place (the summary: prints it).
  virtual bool Commit(std::string* error) = 0;
};

// A product of one file (sheet/io/outputs.h).
class FileProduct : public Product {
 public:
  explicit FileProduct(const std::string& path) : file_(path) {}
  bool Open(std::string* error) override;
  bool Commit(std::string* error) override;

 protected:
  std::FILE* stream() const { return file_.stream(); }
  const std::string& path() const { return file_.path(); }
  // Closes the file; false with the message when `written` is false
  // (`reason` says why, or the file's own error does) or the close failed.
  bool Close(bool written, const std::string& reason, std::string* error);
  // The message of a file that cannot be written.
  std::string CannotWrite(const std::string& reason) const {
    return "cannot write " + path() + ": " + reason;
  }

 private:
  OutputFile file_;
};

// The products a run of `options` makes, in the outputs' order, and the
// summary last unless `quiet`.
std::vector<std::unique_ptr<Product>> MakeProducts(const Options& options,
                                                   bool quiet);

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_PRODUCT_H
