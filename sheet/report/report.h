// The report to read in a browser (--html DIR): index.html, the page's
// script and style (compiled in from sheet/report/), a small index of the
// run (data.js: sources, sizes, the summary's counts and each cell's
// status and figures), and for each size and weight a picture of its cells
// and overlays drawn by the sheet's own painter at one pixel a pixel, which
// the page magnifies (above zoom 1 without the cells' outlines, which the
// page draws on the magnified cells one screen pixel wide), with the parts
// of data the page loads when it shows that size and weight
// (sheet/report/parts.h).
//
// The folder's files go as the run's other outputs do: each to a temporary
// file in DIR, renamed over its target only when the whole run succeeded.
// DIR is made when it does not exist (and removed again, if still empty,
// when the run fails). Once a run has put its files in place, the files of
// an earlier report that this one did not write (a picture or a part of a
// size no longer asked for) are removed: only names the report itself
// writes (IsReportName), never anything else in DIR.
#ifndef GLYPHMERE_SHEET_REPORT_H
#define GLYPHMERE_SHEET_REPORT_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sheet/cli/options.h"
#include "sheet/draw/compose.h"
#include "sheet/fonts/fonts.h"
#include "sheet/glyphs/layout.h"
#include "sheet/glyphs/measure.h"
#include "sheet/io/outputs.h"
#include "sheet/text/measure.h"

namespace sheet {

// What a baseline found for the rows of this run (sheet/baseline/baseline.h
// fills it): one change name ("unchanged", "improved", "regressed", "new") per
// row, in the order of Results::rows and of the text table's rows
// (TextResults' lines, then characters, then sources as WriteTextTable
// writes them), and the rows of the baseline that are gone. Empty when
// there is no baseline: the page then shows no badges and no change filter.
struct ReportChanges {
  std::vector<std::string> glyphs;
  std::vector<std::string> text;
  // "size,weight,codepoint,source" of each glyph row gone.
  std::vector<std::string> glyphs_gone;
  std::vector<std::string> text_gone;
};

// Everything the page shows, held by the run.
struct ReportInput {
  const Options* options = nullptr;
  const Results* results = nullptr;
  const SheetLayout* layout = nullptr;
  const std::u16string* characters = nullptr;
  const TextResults* text = nullptr;  // null: no text
  const std::vector<std::u32string>* lines = nullptr;
  // The sources with their files as opened, and their faces' names,
  // [source][bold].
  const Sources* sources = nullptr;
  FontNames names;
  const ReportChanges* changes = nullptr;
};

// The picture of a size group's cells in one band: a row per character,
// the sources' cells then the overlays, each box.Width() x box.Height();
// above zoom 1 the sources' cells without their outlines.
// Named by the group's place too, as a size may be given twice.
std::string AtlasName(int group, int size, int weight);

// The name of a part of the data (sheet/report/parts.h), a size group and
// band's: "cells-1-12px-regular.js", "text-1-12px-regular.js".
std::string PartName(const char* kind, int group, int size, int weight);

// True for a name the report writes in its folder: the page's four files,
// a picture of cells or a part.
bool IsReportName(const std::string& name);

class ReportFolder {
 public:
  explicit ReportFolder(std::string dir) : dir_(std::move(dir)) {}
  // Removes DIR when the run made it and nothing was committed.
  ~ReportFolder();
  ReportFolder(const ReportFolder&) = delete;
  ReportFolder& operator=(const ReportFolder&) = delete;

  // Makes DIR when it is missing and opens the page's fixed files; false
  // with the reason in `error`.
  bool Open(std::string* error);
  // Opens one more file of the folder (main thread): the stream to write it
  // to, null with the reason in `error`.
  std::FILE* Add(const std::string& name, std::string* error);
  // Writes the page, its script and style and the index.
  bool WritePage(const ReportInput& input, std::string* error);
  // Closes every file still open; false with the first reason.
  bool Close(std::string* error);
  // The same for the files added after the page's, so that a run of many
  // sizes can close a batch of parts before it opens the next.
  bool CloseParts(std::string* error);
  // Puts every file in place, then removes the earlier report's files
  // that this run did not write.
  bool Commit(std::string* error);
  const std::string& dir() const { return dir_; }

 private:
  static constexpr size_t kPageFiles = 4;  // the first of files_
  bool CloseFrom(size_t first, std::string* error);

  std::string dir_;
  bool made_ = false;
  bool committed_ = false;
  std::vector<std::unique_ptr<OutputFile>> files_;
  std::vector<std::string> names_;  // of files_
};

class Product;  // sheet/product.h
// The report as an output of the run, written to the folder `dir`
// (sheet/report/product.cpp).
std::unique_ptr<Product> MakeReport(const std::string& dir);

// The index's text: `window.GLYPHMERE_REPORT = {...};`.
std::string ReportData(const ReportInput& input);

// A string as a JavaScript string literal in double quotes, with every
// character outside printable ASCII escaped.
std::string JsString(const std::string& utf8);

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_REPORT_H
