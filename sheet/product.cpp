// The products of one file, and the products a run makes, one for each
// output of the list the options name.
#include "sheet/product.h"

#include "sheet/baseline/baseline.h"
#include "sheet/cli/output_list.h"
#include "sheet/glyphs/picture.h"
#include "sheet/glyphs/table.h"
#include "sheet/io/summary.h"
#include "sheet/report/report.h"
#include "sheet/text/picture.h"
#include "sheet/text/table.h"

namespace sheet {

bool FileProduct::Open(std::string* error) {
  std::string reason;
  if (file_.Open(&reason)) return true;
  *error = CannotWrite(reason);
  return false;
}

bool FileProduct::Close(bool written, const std::string& reason,
                        std::string* error) {
  std::string closing;
  bool closed = file_.Close(&closing);
  if (closed && written) return true;
  *error = CannotWrite(!reason.empty()    ? reason
                       : !closing.empty() ? closing
                                          : "a write failed");
  return false;
}

bool FileProduct::Commit(std::string* error) {
  std::string reason;
  if (file_.Commit(&reason)) return true;
  *error = CannotWrite(reason);
  return false;
}

namespace {

std::unique_ptr<Product> MakeProduct(OutputKind kind, const std::string& path) {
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
  if (!quiet) products.push_back(MakeSummary());
  return products;
}

}  // namespace sheet
