// The products of one file, and the products a run makes, one for each
// output of the list the options name.
#include "sheet/product.h"

#include "sheet/baseline/baseline.h"
#include "sheet/cli/exit_codes.h"
#include "sheet/cli/output_list.h"
#include "sheet/glyphs/picture.h"
#include "sheet/glyphs/table.h"
#include "sheet/io/summary.h"
#include "sheet/report/report.h"
#include "sheet/text/picture.h"
#include "sheet/text/table.h"

namespace sheet {

namespace {

// Closes `file`; false with "cannot write FILE: why" when it was not
// `written` (`reason` says why, or the close does) or the close failed.
bool CloseFile(OutputFile* file, bool written, const std::string& reason,
               std::string* error) {
  std::string closing;
  // The close comes before the test of `written`, so the stream is closed even when the caller's
  // write has already failed. The caller's reason then wins over the close's, since the earlier
  // failure is the likelier cause.
  bool closed = file->Close(&closing);
  if (closed && written) return true;
  *error = "cannot write " + file->path() + ": " +
           (!reason.empty()    ? reason
            : !closing.empty() ? closing
                               : "a write failed");
  return false;
}

}  // namespace

bool FileProduct::Open(std::string* error) {
  std::string reason;
  if (file_.Open(&reason)) return true;
  *error = CannotWrite(reason);
  return false;
}

bool FileProduct::Close(bool written, const std::string& reason,
                        std::string* error) {
  return CloseFile(&file_, written, reason, error);
}

// Comes after Close: the rename moves the temporary file as it stands and flushes nothing. For a
// target written in place it succeeds without a rename.
bool FileProduct::Commit(std::string* error) {
  std::string reason;
  if (file_.Commit(&reason)) return true;
  *error = CannotWrite(reason);
  return false;
}

// Entry 0 is the product's own file, which Open handles, so both loops start at 1. All names are
// checked before the first page is opened, so a refused name leaves no temporary page behind.
bool PagedProduct::OpenPages(RunResults& run, const char* option,
                             const char* picture,
                             const std::vector<PageEntry>& entries,
                             std::string* error) {
  for (size_t p = 1; p < entries.size(); p++) {
    const std::string& page = entries[p].path;
    std::string conflict = PageNameConflict(run.options, option, page);
    std::string font = run.sources.FontFileAt(page);
    if (conflict.empty() && !font.empty())
      conflict = std::string("the page '") + page + "' of " + option +
                 " names the font file '" + font + "'";
    // These are pages of pictures opened earlier in the run; this picture's own names join the
    // list only once all have passed. The first conflict found is the one reported.
    for (const std::string& other : run.page_names)
      if (conflict.empty() && SameFile(page, other))
        conflict = std::string("the page '") + page + "' of " + option +
                   " and a page of another picture, '" + other +
                   "', name the same file";
    if (!conflict.empty()) {
      *error = conflict;
      // Set only for a name conflict, which tells a usage error from a page that could not be
      // opened.
      run.refused = kExitUsage;
      return false;
    }
  }
  for (size_t p = 1; p < entries.size(); p++) {
    run.page_names.push_back(entries[p].path);
    // Entry p lands at pages_[p - 1], which ClosePage relies on. The page is owned here before it
    // is opened, so after a failure the destructors remove the temporary files made so far.
    pages_.push_back(std::make_unique<OutputFile>(entries[p].path));
    std::string reason;
    if (!pages_.back()->Open(&reason)) {
      *error = "cannot write " + entries[p].path + ": " + reason;
      return false;
    }
  }
  // A picture that fits in one file is not listed.
  if (entries.size() > 1) run.pages.emplace_back(picture, entries);
  return true;
}

bool PagedProduct::ClosePage(size_t page, bool written,
                             const std::string& reason, std::string* error) {
  // With three entries, page 0 is the product's own file and page 2 is pages_[1].
  if (page == 0) return Close(written, reason, error);
  return CloseFile(pages_[page - 1].get(), written, reason, error);
}

bool PagedProduct::Commit(std::string* error) {
  if (!FileProduct::Commit(error)) return false;
  for (const std::unique_ptr<OutputFile>& page : pages_) {
    std::string reason;
    if (!page->Commit(&reason)) {
      *error = "cannot write " + page->path() + ": " + reason;
      return false;
    }
  }
  return true;
}

namespace {

std::unique_ptr<Product> MakeProduct(OutputKind kind, const std::string& path) {
  // A new OutputKind needs a case here, or MakeProducts would put a null product in its list.
  switch (kind) {
    case OutputKind::kReport:
      return MakeReport(path);
    case OutputKind::kGlyphPicture:
      return MakeGlyphPicture(path);
    case OutputKind::kGlyphTable:
      return MakeGlyphTable(path);
    case OutputKind::kTextPicture:
      return MakeTextPicture(path);
    case OutputKind::kTextTable:
      return MakeTextTable(path);
    case OutputKind::kChangesTable:
      return MakeChangesTable(path);
  }
  return nullptr;
}

}  // namespace

std::vector<std::unique_ptr<Product>> MakeProducts(const Options& options,
                                                   bool quiet) {
  std::vector<std::unique_ptr<Product>> products;
  for (const OutputEntry& output : kOutputs)
    if (output.made(options))
      products.push_back(MakeProduct(output.kind, output.Path(options)));
  // The summary has no OutputKind and takes no path, so it is added apart from the table, after
  // the products that kOutputs gives in its order.
  if (!quiet) products.push_back(MakeSummary());
  return products;
}

}  // namespace sheet
