// The report's part of the run: its folder opened with the other outputs,
// its pictures of cells and its parts of data written on the workers as
// each size is drawn, and its page and index written once the baselines
// are compared.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sheet/io/row_key.h"
#include "sheet/product.h"
#include "sheet/report/parts.h"
#include "sheet/report/report.h"

namespace sheet {

namespace {

// What the report badges: each row's change by name, and the rows gone, as
// the tables key them. Empty without a baseline.
ReportChanges ReportChangesOf(const Changes& changes) {
  ReportChanges names;
  if (changes.glyphs.compared) {
    for (const RowChange& row : changes.glyphs.rows)
      names.glyphs.push_back(ChangeName(row.change));
    for (const RowChange& row : changes.glyphs.gone) {
      const GlyphRow& r = changes.glyphs.baseline[row.before];
      names.glyphs_gone.push_back(
          GlyphRowKey(r.size, r.weight, r.codepoint, r.source));
    }
  }
  if (changes.text.compared) {
    for (const RowChange& row : changes.text.rows)
      names.text.push_back(ChangeName(row.change));
    for (const RowChange& row : changes.text.gone) {
      const TextRow& r = changes.text.baseline[row.before];
      names.text_gone.push_back(TextRowKey(r.size, r.weight, r.line,
                                           r.character, r.codepoint, r.source));
    }
  }
  return names;
}

// What the report reads of the run (its index also the fonts' names and
// the changes, added when it is written).
ReportInput ReportInputOf(const RunResults& run) {
  ReportInput input;
  input.options = &run.options;
  input.results = &run.glyph_pass.results;
  input.layout = &run.glyph_pass.layout;
  input.characters = &run.characters;
  input.text = &run.text_pass.results;
  input.lines = &run.text_pass.lines;
  input.sources = &run.sources;
  return input;
}

// The report's parts, written on the workers as each size group and band
// is drawn, straight to their files: neither the run nor the page ever
// holds every size's pixels.
struct Parts {
  Parts(RunResults& run, ReportFolder* folder)
      : options(run.options),
        source_count(run.source_count),
        timings(run.timings),
        mode(run.mode),
        characters(run.characters),
        pool(*run.pool),
        grid(run.glyph_pass.grid),
        kept(run.glyph_pass.kept),
        is_kept(run.glyph_pass.is_kept),
        cache(run.text_pass.cache),
        input(ReportInputOf(run)),
        folder(folder) {}

  const Options& options;
  const int source_count;
  Timings* timings;
  const RenderingMode& mode;
  const std::u16string& characters;
  WorkerPool& pool;
  const GlyphGrid& grid;
  const std::vector<Glyph>& kept;
  const std::vector<uint8_t>& is_kept;
  GlyphCache& cache;
  const ReportInput input;
  ReportFolder* folder;

  // A part's files, one a kind ("atlas" its picture of cells), made by
  // `write(faces, group, band, files, error)` on a worker.
  using PartTask = std::function<bool(const ThreadFaces&, int, int,
                                      std::FILE* const*, std::string*)>;

  // Every size group and band's parts of `kinds`, a part a task, the
  // largest size first; a batch of parts at a time, each batch's files
  // closed before the next is opened, so that a run of many sizes holds
  // few files open. False with the first reason in `error`.
  bool Write(const std::vector<std::string>& kinds, const PartTask& write,
             std::string* error) {
    constexpr size_t kBatch = 64;
    const int bands = static_cast<int>(options.weights.size());
    const size_t parts = options.sizes.size() * options.weights.size();
    for (size_t first = 0; first < parts; first += kBatch) {
      const size_t count = std::min(kBatch, parts - first);
      std::vector<std::FILE*> files;
      for (size_t k = 0; k < count; k++) {
        size_t part = parts - 1 - (first + k);
        int g = static_cast<int>(part) / bands;
        int b = static_cast<int>(part) % bands;
        int size = options.sizes[g], weight = options.weights[b];
        for (const std::string& kind : kinds) {
          files.push_back(folder->Add(
              kind == "atlas" ? AtlasName(g, size, weight)
                              : PartName(kind.c_str(), g, size, weight),
              error));
          if (files.back() == nullptr) return false;
        }
      }
      std::vector<std::string> errors(count);
      pool.Run(count, [&](const ThreadFaces& faces, size_t k) {
        size_t part = parts - 1 - (first + k);
        write(faces, static_cast<int>(part) / bands,
              static_cast<int>(part) % bands, &files[k * kinds.size()],
              &errors[k]);
      });
      for (const std::string& reason : errors)
        if (!reason.empty()) {
          *error = reason;
          return false;
        }
      if (!folder->CloseParts(error)) return false;
    }
    return true;
  }

  // The pictures of the cells, drawn by the sheet's painter at one pixel a
  // pixel (the page magnifies them; above zoom 1 without the outline,
  // which the page draws), and the parts of the glyphs' rows and coverage,
  // with the glyphs of pass 1 where they were kept.
  bool Cells(std::string* error) {
    Stopwatch watch(&timings->report);
    return Write(
        {"atlas", "cells"},
        [&](const ThreadFaces& faces, int g, int b, std::FILE* const* files,
            std::string* reason) {
          CellsPart part(input, g, b);
          if (!part.Start(files[0], files[1], reason)) return false;
          int weight = options.weights[b];
          std::vector<Glyph> rendered(source_count);
          std::vector<const Glyph*> row(source_count);
          for (int c = 0; c < grid.characters; c++) {
            for (int s = 0; s < source_count; s++) {
              size_t index = grid.Index({g, b, c, s});
              if (is_kept[index]) {
                row[s] = &kept[index];
              } else {
                rendered[s] =
                    RenderGlyph(faces.face[s][weight], options.sizes[g],
                                characters[c], mode);
                row[s] = &rendered[s];
              }
            }
            if (!part.Row(c, row, reason)) return false;
          }
          return part.Finish(reason);
        },
        error);
  }

  // The parts of the text, the images of its glyphs taken from the text
  // pass's cache where it kept them.
  bool Text(std::string* error) {
    Stopwatch watch(&timings->report);
    return Write(
        {"text"},
        [&](const ThreadFaces& faces, int g, int b, std::FILE* const* files,
            std::string* reason) {
          int weight = options.weights[b], size = options.sizes[g];
          auto image = [&](int s, unsigned index) {
            FT_Face face = faces.face[s][weight];
            std::shared_ptr<const Glyph> glyph =
                cache.Get(s, weight, size, index, face, mode);
            if (glyph == nullptr)
              glyph = std::make_shared<const Glyph>(
                  RenderGlyphIndex(face, size, index, mode));
            return glyph;
          };
          return WriteTextPart(files[0], input, g, b, image, reason);
        },
        error);
  }
};

class Report : public Product {
 public:
  explicit Report(const std::string& dir) : folder_(dir) {}

  // The folder and its page's files; the parts are opened a batch at a
  // time as they are drawn.
  bool Open(std::string* error) override {
    std::string reason;
    if (folder_.Open(&reason)) return true;
    *error = CannotWrite(reason);
    return false;
  }

  // A size whose row of cells cannot be drawn stops the run before any
  // picture is.
  bool Check(RunResults& run, std::string* error) override {
    const ReportInput input = ReportInputOf(run);
    for (int g = 0; g < run.glyph_pass.grid.groups; g++)
      for (int b = 0; b < run.glyph_pass.grid.bands; b++) {
        std::string too_large = CellsPart(input, g, b).TooLarge();
        if (!too_large.empty()) {
          *error = CannotWrite(too_large);
          return false;
        }
      }
    return true;
  }

  bool Draw(RunResults& run, std::string* error) override {
    Parts parts(run, &folder_);
    std::string reason;
    if (!parts.Cells(&reason)) {
      *error = CannotWrite(reason);
      return false;
    }
    // Without the glyph picture, the glyphs kept from pass 1 have served:
    // their memory goes before the text's parts take theirs.
    if (!MakesGlyphs(run.options)) {
      std::vector<Glyph>().swap(run.glyph_pass.kept);
      run.glyph_pass.is_kept.assign(run.glyph_pass.is_kept.size(), 0);
    }
    if (!parts.Text(&reason)) {
      *error = CannotWrite(reason);
      return false;
    }
    return true;
  }

  bool Write(RunResults& run, std::string* error) override {
    ReportInput input = ReportInputOf(run);
    changes_ = ReportChangesOf(run.changes);
    input.changes = &changes_;
    input.names = ReadFontNames(run.source_count);
    Stopwatch watch(&run.timings->report);
    std::string reason;
    bool written = folder_.WritePage(input, &reason);
    std::string closing;
    if (!folder_.Close(&closing) && written) {
      written = false;
      reason = closing;
    }
    if (!written) *error = CannotWrite(reason);
    return written;
  }

  bool Commit(std::string* error) override {
    std::string reason;
    if (folder_.Commit(&reason)) return true;
    *error = CannotWrite(reason);
    return false;
  }

 private:
  std::string CannotWrite(const std::string& reason) const {
    return "cannot write " + folder_.dir() + ": " + reason;
  }

  ReportFolder folder_;
  ReportChanges changes_;
};

}  // namespace

std::unique_ptr<Product> MakeReport(const std::string& dir) {
  return std::make_unique<Report>(dir);
}

}  // namespace sheet
